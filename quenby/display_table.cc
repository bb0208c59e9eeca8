#include "quenby/display_table.h"

#include <array>
#include <iterator>

#include "zx81/spectrum_font.h"

namespace {

// Codes 0 to 63: the ZX81 character set.
// clang-format off
constexpr std::string_view kCharacters[] = {
    " ",
    // The graphics, as the Spectrum font draws them.
    zx81::SpectrumFontGraphicText(1), zx81::SpectrumFontGraphicText(2),
    zx81::SpectrumFontGraphicText(3), zx81::SpectrumFontGraphicText(4),
    zx81::SpectrumFontGraphicText(5), zx81::SpectrumFontGraphicText(6),
    zx81::SpectrumFontGraphicText(7), zx81::SpectrumFontGraphicText(8),
    zx81::SpectrumFontGraphicText(9), zx81::SpectrumFontGraphicText(10),
    "\"", "\xA3", "$",    ":",    "?",    "(",    ")",    ">",    "<",    "=",    "+",
    "-",  "*",    "/",    ";",    ",",    ".",    "0",    "1",    "2",    "3",    "4",
    "5",  "6",    "7",    "8",    "9",    "A",    "B",    "C",    "D",    "E",    "F",
    "G",  "H",    "I",    "J",    "K",    "L",    "M",    "N",    "O",    "P",    "Q",
    "R",  "S",    "T",    "U",    "V",    "W",    "X",    "Y",    "Z",
};
// clang-format on
static_assert(std::size(kCharacters) == 64);

// Codes 64 to 127: function tokens, extension keywords and unused codes.
constexpr std::string_view kExtensions[] = {
    "RND",        "INKEY$",    "PI",        "CALL ",     "ERR MSGS ",  "DPOKE ",   "ERROR ",
    "CHAR ",      " ",         "TRACE ",    "DRAW ",     "UNDRAW ",    "PROTECT ", "EDIT ",
    "AUTO ",      "DEF PROC ", "END PROC ", "",          "DELETE ",    "DO ",      "LOOP ",
    "EXIT ",      "UNTIL ",    "WHILE ",    "WHEN ",     "INDENT ",    "RESEQ ",   "OFF",
    "CURSOR ",    "DATA ",     "RESTORE ",  "READ ",     "NOSTALGIC ", "USER ",    "*",
    "ON",         "HOME ",     "BREAK ",    "DPEEK ",    "LINE ",      "POP ",     "PUSH ",
    "CLR STACK ", "DUP ",      "ELSE ",     "END WHEN ", "?",          "?",        "?",
    "?",          "?",         "?",         "?",         "?",          "?",        "?",
    "?",          "?",         "?",         "?",         "?",          "?",        "?",
    "?",
};
static_assert(std::size(kExtensions) == 64);

// Codes 192 to 255: keyword tokens.
constexpr std::string_view kKeywords[] = {
    "\"\"",   "AT ",     "TAB ",   "?",     "CODE ",   "VAL ",   "LEN ",    "SIN ",
    "COS ",   "TAN ",    "ASN ",   "ACS ",  "ATN ",    "LN ",    "EXP ",    "INT ",
    "SQR ",   "SGN ",    "ABS ",   "PEEK ", "USR ",    "STR$ ",  "CHR$ ",   "NOT ",
    "**",     " OR ",    " AND ",  "<=",    ">=",      "<>",     " THEN ",  " TO ",
    " STEP ", "LPRINT ", "LLIST ", "STOP ", "SLOW ",   "FAST ",  "NEW ",    "SCROLL ",
    "CONT ",  "DIM ",    "REM ",   "FOR ",  "GOTO ",   "GOSUB ", "INPUT ",  "LOAD ",
    "LIST ",  "LET ",    "PAUSE ", "NEXT ", "POKE ",   "PRINT ", "PLOT ",   "RUN ",
    "SAVE ",  "RAND ",   "IF ",    "CLS ",  "UNPLOT ", "CLEAR ", "RETURN ", "COPY ",
};
static_assert(std::size(kKeywords) == 64);

// The whole table, built at compile time: the ranges of the tables above,
// and for 128 and 139 to 191 the inverse form ESC "[7m", the text of
// code - 128, ESC "[0m", held in the table's own storage.
struct Table {
  std::string_view text[256];
  // One row for each code from 128 to 191; the rows of the block graphics, 1 to 10, stay zero. The
  // longest text takes 4 + 1 + 4 = 9 of the 12 bytes, and no terminator is needed because the view
  // carries the length.
  char inverse[64][12];

  constexpr Table() : text{}, inverse{} {
    for (int code = 0; code < 256; ++code) {
      if (code < 64) {
        text[code] = kCharacters[code];
      } else if (code < 128) {
        text[code] = kExtensions[code - 64];
      } else if (code >= 192) {
        text[code] = kKeywords[code - 192];
      } else if (code >= 129 && code <= 138) {
        text[code] = zx81::SpectrumFontGraphicText(static_cast<std::uint8_t>(code));
      } else {
        char* out = inverse[code - 128];
        std::size_t n = 0;
        for (char c : std::string_view("\x1B[7m"))
          out[n++] = c;
        for (char c : kCharacters[code - 128])
          out[n++] = c;
        for (char c : std::string_view("\x1B[0m"))
          out[n++] = c;
        text[code] = std::string_view(out, n);
      }
    }
  }
};

// Needs static storage, as its views refer to its own rows, and must come before kDisplayTable,
// which reads it during constant evaluation.
constexpr Table kTable;

constexpr listing::TextTable kDisplayTable([](std::uint8_t code) { return kTable.text[code]; });

}  // namespace

std::string_view Zx81DisplayText(std::uint8_t code) {
  return kDisplayTable[code];
}

const listing::TextTable& Zx81DisplayTable() {
  return kDisplayTable;
}

#include "quenby/display_table.h"

#include <array>
#include <iterator>
#include <string>

namespace {

// Codes 0 to 63: the ZX81 character set.
constexpr std::string_view kCharacters[] = {
    " ",  "\xB2", "\xB9", "\xB3", "\xB7", "\xBB", "\xAB", "\xB6", "\xA7", "\xF0", "\xD0",
    "\"", "\xA3", "$",    ":",    "?",    "(",    ")",    ">",    "<",    "=",    "+",
    "-",  "*",    "/",    ";",    ",",    ".",    "0",    "1",    "2",    "3",    "4",
    "5",  "6",    "7",    "8",    "9",    "A",    "B",    "C",    "D",    "E",    "F",
    "G",  "H",    "I",    "J",    "K",    "L",    "M",    "N",    "O",    "P",    "Q",
    "R",  "S",    "T",    "U",    "V",    "W",    "X",    "Y",    "Z",
};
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

// Codes 129 to 138: the inverse block graphics, single bytes.
constexpr std::string_view kInverseGraphics[] = {
    "\xA1", "\xB5", "\xF8", "\xBE", "\xBC", "\xBD", "\xB6", "\xE5", "\xDE", "\xAF",
};
static_assert(std::size(kInverseGraphics) == 10);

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

// The inverse forms of codes 128 and 139 to 191, built once: ESC "[7m", the
// text of code - 128, ESC "[0m".
struct InverseTexts {
  std::array<std::string, 64> text;
  InverseTexts() {
    for (int code = 128; code < 192; ++code) {
      if (code >= 129 && code <= 138)
        continue;
      text[code - 128] = "\x1B[7m" + std::string(kCharacters[code - 128]) + "\x1B[0m";
    }
  }
};

const InverseTexts& Inverse() {
  static const InverseTexts inverse;
  return inverse;
}

}  // namespace

std::string_view Zx81DisplayText(std::uint8_t code) {
  if (code < 64)
    return kCharacters[code];
  if (code < 128)
    return kExtensions[code - 64];
  if (code >= 192)
    return kKeywords[code - 192];
  if (code >= 129 && code <= 138)
    return kInverseGraphics[code - 129];
  return Inverse().text[code - 128];
}

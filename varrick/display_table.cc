/*
 * Builds the listing text of the 256 ZX80 codes at compile time. BuildTable composes the entries
 * from the character and keyword lists, and the display table is then made from views of those
 * entries. Both public functions answer from that one table, so a single lookup and the listing
 * output give the same text.
 */
#include "varrick/display_table.h"

#include <array>
#include <cstddef>
#include <iterator>

namespace {

// Codes 0 to 63: the ZX80 character set. Codes 2 to 11 are the block
// graphics, written as "#".
constexpr std::string_view kCharacters[] = {
    " ", "\"", "#", "#", "#", "#", "#", "#", "#", "#", "#", "#", "\xA3", "$", ":", "?",
    "(", ")",  "-", "+", "*", "/", "=", ">", "<", ";", ",", ".", "0",    "1", "2", "3",
    "4", "5",  "6", "7", "8", "9", "A", "B", "C", "D", "E", "F", "G",    "H", "I", "J",
    "K", "L",  "M", "N", "O", "P", "Q", "R", "S", "T", "U", "V", "W",    "X", "Y", "Z",
};
// A missing or extra text would shift the codes behind it, so the count is checked.
static_assert(std::size(kCharacters) == 64);

// Codes 212 to 255: operators and keywords (227 "=", 228 ">", 229 "<").
// Blanks are part of the text.
constexpr std::string_view kKeywords[] = {
    "\"\"",       " THEN ",    " TO ", ";",      ",",     ")",      "(",      " NOT ", "-",
    "+",          "*",         "/",    " AND ",  " OR ",  "**",     "=",      ">",     "<",
    "LIST ",      "RETURN ",   "CLS ", "DIM ",   "SAVE ", "FOR ",   "GO TO ", "POKE ", "INPUT ",
    "RANDOMISE ", "LET ",      "?",    "?",      "NEXT ", "PRINT ", "?",      "NEW ",  "RUN ",
    "STOP ",      "CONTINUE ", "IF ",  "GOSUB ", "LOAD ", "CLEAR ", "REM ",   "?",
};
static_assert(std::size(kKeywords) == 44);

constexpr std::string_view kInverseOn = "\x1B[7m";
constexpr std::string_view kInverseOff = "\x1B[0m";

// One entry of the table: the text's bytes and its length.
struct Entry {
  // 10 bytes hold the longest texts: "RANDOMISE " takes 10, an inverse character 4 + 1 + 4 = 9. No
  // terminator is stored; size gives the length.
  char bytes[10] = {};
  std::size_t size = 0;

  constexpr void Append(std::string_view text) {
    for (char c : text)
      bytes[size++] = c;
  }
};

constexpr std::array<Entry, 256> BuildTable() {
  std::array<Entry, 256> table{};
  for (int code = 0; code < 256; ++code) {
    Entry& entry = table[code];
    if (code < 64) {
      entry.Append(kCharacters[code]);
    } else if (code < 128) {
      entry.Append("?");
    } else if (code < 192) {
      // An inverse code shares the text of its plain form: 166 - 128 = 38, the letter A.
      const std::string_view plain = kCharacters[code - 128];
      if (code >= 130 && code <= 139) {
        entry.Append(plain);  // the inverse graphics print a plain "#"
      } else {
        entry.Append(kInverseOn);
        entry.Append(plain);
        entry.Append(kInverseOff);
      }
    } else if (code < 212) {
      entry.Append("?");
    } else {
      // Code 240 is index 28, "LET ".
      entry.Append(kKeywords[code - 212]);
    }
  }
  return table;
}

constexpr std::array<Entry, 256> kTable = BuildTable();

constexpr listing::TextTable kDisplayTable([](std::uint8_t code) {
  // The views point into kTable, which lives as long as the program.
  return std::string_view(kTable[code].bytes, kTable[code].size);
});

}  // namespace

std::string_view Zx80DisplayText(std::uint8_t code) {
  return kDisplayTable[code];
}

const listing::TextTable& Zx80DisplayTable() {
  return kDisplayTable;
}

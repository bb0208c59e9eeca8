#include "zx80/tokens.h"

#include <array>

namespace zx80 {

namespace {

// Codes 0..63.
constexpr std::string_view kCharacters =
    " \"##########\xC2\xA3$:?()-+*/=><;,.0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";

struct Keyword {
  std::uint8_t code;
  std::string_view text;
};

// In code order, 212 to 255; the missing codes have no keyword.
constexpr Keyword kKeywords[] = {
    {212, "\"\""},   {213, " THEN "}, {214, " TO "},       {215, ";"},      {216, ","},
    {217, ")"},      {218, "("},      {219, " NOT "},      {220, "-"},      {221, "+"},
    {222, "*"},      {223, "/"},      {224, " AND "},      {225, " OR "},   {226, "**"},
    {227, "="},      {228, ">"},      {229, "<"},          {230, "LIST "},  {231, "RETURN "},
    {232, "CLS "},   {233, "DIM "},   {234, "SAVE "},      {235, "FOR "},   {236, "GO TO "},
    {237, "POKE "},  {238, "INPUT "}, {239, "RANDOMISE "}, {240, "LET "},   {243, "NEXT "},
    {244, "PRINT "}, {246, "NEW "},   {247, "RUN "},       {248, "STOP "},  {249, "CONTINUE "},
    {250, "IF "},    {251, "GOSUB "}, {252, "LOAD "},      {253, "CLEAR "}, {254, "REM "},
};

// Spreads the sparse list over one slot per code, so lookup is a plain index. Slots without an
// entry stay empty, as slot 29 does for code 241. A code below 212 in the list would stop
// compilation.
constexpr std::array<std::string_view, 44> BuildKeywordTable() {
  std::array<std::string_view, 44> table{};
  for (const Keyword& keyword : kKeywords)
    table[keyword.code - 212] = keyword.text;
  return table;
}

constexpr std::array<std::string_view, 44> kKeywordTable = BuildKeywordTable();

}  // namespace

std::string_view Zx80CharacterUtf8(std::uint8_t code) {
  // Bit 6 is set in 64 to 127 and 192 to 255, the codes that are not characters.
  if ((code & 0x40) != 0)
    return {};
  const unsigned base = code & 0x3F;
  if (base < 12)
    return kCharacters.substr(base, 1);
  if (base == 12)
    return kCharacters.substr(12, 2);  // the pound sign, two bytes in UTF-8
  // The two-byte pound sign pushes later characters along by one: code 166 gives base 38, and
  // index 39 holds "A".
  return kCharacters.substr(base + 1, 1);
}

std::string_view Zx80KeywordText(std::uint8_t code) {
  if (code < 212)
    return {};
  return kKeywordTable[code - 212];
}

}  // namespace zx80

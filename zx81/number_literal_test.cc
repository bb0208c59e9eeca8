#include "zx81/number_literal.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

std::string Hex(const std::optional<zx81::Zx81Number>& number) {
  if (!number)
    return "none";
  std::string text;
  char byte[4];
  for (std::uint8_t b : *number) {
    std::snprintf(byte, sizeof byte, text.empty() ? "%02X" : " %02X", b);
    text += byte;
  }
  return text;
}

TEST(NumberLiteralTextLength, TakesWhatTheZx81TakesWhileALineIsTyped) {
  struct Case {
    std::string text;
    std::size_t length;
  };
  const std::vector<Case> cases = {
      {"1", 1},    {"12", 2},       {"1.5", 3},   {".5", 2},    {".", 1},
      {"1.", 2},   {"1E", 2},       {"1E+", 3},   {"1E-", 3},   {"1E5", 3},
      {"1E-5", 4}, {"1.5E+10X", 7}, {"1TO 9", 1}, {"1THEN", 1}, {"12)", 2},
      {"1..2", 2}, {"1E5E5", 3},    {"1e5", 1},   {"A1", 0},    {"E5", 0},
      {"", 0},     {"+1", 0},       {"1E+-2", 3}, {"..", 1},    {"007", 3},
  };
  for (const Case& c : cases)
    EXPECT_EQ(zx81::NumberLiteralTextLength(c.text), c.length) << c.text;
}

TEST(NumberLiteralLength, ReadsZx81Codes) {
  struct Case {
    std::vector<std::uint8_t> codes;
    std::size_t length;
  };
  // 29 "1", 27 ".", 42 "E", 21 "+", 22 "-", 33 "5", 57 "T", 126 the number mark.
  const std::vector<Case> cases = {
      {{29}, 1},         {{29, 126, 0x81}, 1},  {{27}, 1},     {{29, 42}, 2},
      {{29, 42, 21}, 3}, {{29, 42, 22, 33}, 4}, {{29, 57}, 1}, {{57}, 0},
      {{}, 0},           {{27, 33, 27}, 2},
  };
  for (const Case& c : cases)
    EXPECT_EQ(zx81::NumberLiteralLength(c.codes), c.length);
}

TEST(NumberLiteralValue, StoresTheZx81sHiddenBytes) {
  struct Case {
    std::string text;
    std::string bytes;
  };
  const std::vector<Case> cases = {
      {"1", "81 00 00 00 00"},
      {"1E", "81 00 00 00 00"},
      {"1E+", "81 00 00 00 00"},
      {"1E-", "81 00 00 00 00"},
      {".", "00 00 00 00 00"},
      {".E5", "00 00 00 00 00"},
      {"1.", "81 00 00 00 00"},
      {"10", "84 20 00 00 00"},
      {".5", "7F 7F FF FF FF"},
      {"1E1", "84 20 00 00 00"},
      {"0", "00 00 00 00 00"},
      {"1E39", "none"},
      {"1X", "none"},
      {"", "none"},
      {"1TO", "none"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Hex(zx81::NumberLiteralValue(c.text)), c.bytes) << c.text;
}

}  // namespace

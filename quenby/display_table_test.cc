/*
 * Checks the display table code by code, by the size of its texts and through whole BASIC lines.
 * Inverse builds the expected escape form separately from the table, and TextOf joins the texts of
 * a described line in the way a listing would show them.
 */
#include "quenby/display_table.h"

#include <gtest/gtest.h>

#include <string>

#include "testing/zx81_builder.h"

namespace {

std::string Inverse(const std::string& text) {
  return "\x1B[7m" + text + "\x1B[0m";
}

// The listing text of a line body given as a description.
std::string TextOf(const std::string& description) {
  std::string text;
  for (std::uint8_t code : zxtest::Zx81Codes(description))
    text += Zx81DisplayText(code);
  return text;
}

TEST(Zx81DisplayText, SingleCodes) {
  struct Case {
    // An int, so that a failure message prints the code as a number and not as a character.
    int code;
    std::string text;
  };
  // The cases sit mostly at the edges of the table's ranges, such as 63 and 64, 127 and 128, 138
  // and 139, or 191 and 192, where a wrong offset would show first.
  const Case cases[] = {
      {0, " "},
      {1, "\xB2"},
      {7, "\xB6"},
      {10, "\xD0"},
      {11, "\""},
      {12, "\xA3"},
      {13, "$"},
      {27, "."},
      {28, "0"},
      {37, "9"},
      {38, "A"},
      {63, "Z"},
      {64, "RND"},
      {65, "INKEY$"},
      {66, "PI"},
      {67, "CALL "},
      {72, " "},
      {81, ""},
      {91, "OFF"},
      {98, "*"},
      {99, "ON"},
      {106, "CLR STACK "},
      {109, "END WHEN "},
      {110, "?"},
      {118, "?"},
      {126, "?"},
      {127, "?"},
      {128, Inverse(" ")},
      {129, "\xA1"},
      {135, "\xB6"},
      {138, "\xAF"},
      {139, Inverse("\"")},
      {140, Inverse("\xA3")},
      {141, Inverse("$")},
      {155, Inverse(".")},
      {156, Inverse("0")},
      {191, Inverse("Z")},
      {192, "\"\""},
      {195, "?"},
      {216, "**"},
      {217, " OR "},
      {219, "<="},
      {221, "<>"},
      {222, " THEN "},
      {224, " STEP "},
      {234, "REM "},
      {255, "COPY "},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Zx81DisplayText(static_cast<std::uint8_t>(c.code)), c.text) << "code " << c.code;
  }
}

TEST(Zx81DisplayText, GraphicsAreSingleBytesAndOtherInverseCodesNineBytes) {
  for (int code = 1; code <= 10; ++code) {
    EXPECT_EQ(Zx81DisplayText(static_cast<std::uint8_t>(code)).size(), 1u) << code;
  }
  for (int code = 129; code <= 138; ++code) {
    EXPECT_EQ(Zx81DisplayText(static_cast<std::uint8_t>(code)).size(), 1u) << code;
  }
  // Compares with the normal character 128 codes lower: 139 must be the inverse of 11, the
  // quotation mark.
  for (int code = 139; code <= 191; ++code) {
    EXPECT_EQ(Zx81DisplayText(static_cast<std::uint8_t>(code)),
              Inverse(std::string(Zx81DisplayText(static_cast<std::uint8_t>(code - 128)))))
        << code;
  }
}

TEST(Zx81DisplayText, EveryTextFitsTenBytes) {
  // The counter is an int because a std::uint8_t would wrap from 255 to 0 and never end the loop.
  // "CLR STACK " and "NOSTALGIC " reach the limit of ten.
  for (int code = 0; code < 256; ++code) {
    EXPECT_LE(Zx81DisplayText(static_cast<std::uint8_t>(code)).size(), 10u) << code;
  }
}

// The spaces come from the tokens alone: " OR " followed by "NOT " leaves a single space between
// the words, while "<=" adds none.
TEST(Zx81DisplayText, KeywordSpacingInLines) {
  EXPECT_EQ(TextOf("{LET}A=1"), "LET A=1");
  EXPECT_EQ(TextOf("{IF}A{THEN}{PRINT}A"), "IF A THEN PRINT A");
  EXPECT_EQ(TextOf("{FOR}I=1{TO}9{STEP}2"), "FOR I=1 TO 9 STEP 2");
  EXPECT_EQ(TextOf("{IF}A{<=}B{OR}{NOT}C{THEN}{GOTO}9"), "IF A<=B OR NOT C THEN GOTO 9");
}

}  // namespace

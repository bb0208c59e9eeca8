/*
 * Checks the listing text of ZX80 codes in three ways: hand-written texts for single codes, rules
 * for whole ranges, and the joined texts of described lines. The last way goes through the ZX80
 * builder, so it also shows that token names and display texts agree on the codes.
 */
#include "varrick/display_table.h"

#include <gtest/gtest.h>

#include <string>

#include "testing/zx80_builder.h"

namespace {

// Spells out the escape sequences itself instead of sharing the table's constants, so that a
// change to those makes the tests fail.
std::string Inverse(const std::string& text) {
  return "\x1B[7m" + text + "\x1B[0m";
}

std::string Text(int code) {
  return std::string(Zx80DisplayText(static_cast<std::uint8_t>(code)));
}

// The listing text of a line body given as a description.
std::string TextOf(const std::string& description) {
  std::string text;
  for (std::uint8_t code : zxtest::Zx80Codes(description))
    text += Zx80DisplayText(code);
  return text;
}

TEST(Zx80DisplayText, SingleCodes) {
  struct Case {
    int code;
    std::string text;
  };
  // The rows include both sides of range borders, such as 63 and 64, 139 and 140, or 211 and 212,
  // where a wrong comparison in the table would show.
  const Case cases[] = {
      {0, " "},
      {1, "\""},
      {2, "#"},
      {11, "#"},
      {12, "\xA3"},
      {13, "$"},
      {14, ":"},
      {15, "?"},
      {16, "("},
      {17, ")"},
      {18, "-"},
      {19, "+"},
      {20, "*"},
      {21, "/"},
      {22, "="},
      {23, ">"},
      {24, "<"},
      {25, ";"},
      {26, ","},
      {27, "."},
      {28, "0"},
      {37, "9"},
      {38, "A"},
      {50, "M"},
      {63, "Z"},
      {64, "?"},
      {118, "?"},
      {126, "?"},
      {127, "?"},
      {128, Inverse(" ")},
      {129, Inverse("\"")},
      {130, "#"},
      {139, "#"},
      {140, "\x1B[7m\xA3\x1B[0m"},
      {141, Inverse("$")},
      {155, Inverse(".")},
      {156, Inverse("0")},
      {165, Inverse("9")},
      {166, Inverse("A")},
      {191, Inverse("Z")},
      {192, "?"},
      {211, "?"},
      {212, "\"\""},
      {213, " THEN "},
      {214, " TO "},
      {215, ";"},
      {216, ","},
      {217, ")"},
      {218, "("},
      {219, " NOT "},
      {220, "-"},
      {221, "+"},
      {222, "*"},
      {223, "/"},
      {224, " AND "},
      {225, " OR "},
      {226, "**"},
      {227, "="},
      {228, ">"},
      {229, "<"},
      {230, "LIST "},
      {231, "RETURN "},
      {232, "CLS "},
      {233, "DIM "},
      {234, "SAVE "},
      {235, "FOR "},
      {236, "GO TO "},
      {237, "POKE "},
      {238, "INPUT "},
      {239, "RANDOMISE "},
      {240, "LET "},
      {241, "?"},
      {242, "?"},
      {243, "NEXT "},
      {244, "PRINT "},
      {245, "?"},
      {246, "NEW "},
      {247, "RUN "},
      {248, "STOP "},
      {249, "CONTINUE "},
      {250, "IF "},
      {251, "GOSUB "},
      {252, "LOAD "},
      {253, "CLEAR "},
      {254, "REM "},
      {255, "?"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Text(c.code), c.text) << "code " << c.code;
  }
}

TEST(Zx80DisplayText, Ranges) {
  for (int code = 2; code <= 11; ++code)
    EXPECT_EQ(Text(code), "#") << code;
  // Code 31, for instance, must give '0' + 31 - 28, which is "3".
  for (int code = 28; code <= 37; ++code)
    EXPECT_EQ(Text(code), std::string(1, static_cast<char>('0' + code - 28))) << code;
  for (int code = 38; code <= 63; ++code)
    EXPECT_EQ(Text(code), std::string(1, static_cast<char>('A' + code - 38))) << code;
  for (int code = 64; code <= 127; ++code)
    EXPECT_EQ(Text(code), "?") << code;
  for (int code = 130; code <= 139; ++code)
    EXPECT_EQ(Text(code), "#") << code;
  for (int code = 128; code <= 191; ++code) {
    // The inverse graphics print without escape sequences, so the rule that ties a code to code -
    // 128 leaves them out.
    if (code < 130 || code > 139) {
      EXPECT_EQ(Text(code), Inverse(Text(code - 128))) << code;
    }
  }
  for (int code = 192; code <= 211; ++code)
    EXPECT_EQ(Text(code), "?") << code;
  for (int code = 0; code < 256; ++code) {
    const std::size_t size = Text(code).size();
    // An empty text would make a code vanish from a listing; 10 bytes is the room a table entry
    // has.
    EXPECT_GE(size, 1u) << code;
    EXPECT_LE(size, 10u) << code;
  }
}

TEST(Zx80DisplayText, KeywordSpacingInLines) {
  EXPECT_EQ(TextOf("{LET}A{=}1"), "LET A=1");
  // {AND} ends with a blank and {NOT} begins with one, so two blanks stand between them.
  EXPECT_EQ(TextOf("{IF}A{>}B{AND}{NOT}C{OR}D{THEN}{GO TO}9"),
            "IF A>B AND  NOT C OR D THEN GO TO 9");
  EXPECT_EQ(TextOf("{FOR}I{=}1{TO}9"), "FOR I=1 TO 9");
  // {""} is the single code 212 and prints two quotes, while a quote written without braces is
  // code 1 and prints one.
  EXPECT_EQ(TextOf("{PRINT}{\"\"}{;}A{**}2{,}\"#(12)\""), "PRINT \"\";A**2,\"\xA3\"");
  // The blank after the last keyword is kept at the end of the line.
  EXPECT_EQ(TextOf("{RANDOMISE}{CONTINUE}"), "RANDOMISE CONTINUE ");
}

}  // namespace

/*
 * Checks how character codes of the two machines become text: which codes show, how inverse video
 * is marked, and which bytes of a BASIC line stay out. The helpers wrap the appending functions so
 * that they start from an empty string and return it. An expectation can then compare the whole
 * output, escape sequences included.
 */
#include "zxinspect/text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/zx80_builder.h"
#include "testing/zx81_builder.h"

namespace zxinspect {
namespace {

std::string Text(Machine machine, const std::vector<std::uint8_t>& codes) {
  std::string out;
  AppendCodesText(machine, codes, out);
  return out;
}

std::string Line(Machine machine, const std::vector<std::uint8_t>& body) {
  std::string out;
  AppendLineText(machine, body, out);
  return out;
}

// Neighbouring inverse codes share one pair of escape sequences: 166 and 167 are 38 and 39 plus
// 128, and give AB between a single switch on and off.
TEST(AppendCodesText, CharactersKeywordsInverseAndCodesWithoutText) {
  const struct {
    Machine machine;
    std::vector<std::uint8_t> codes;
    const char* text;
  } cases[] = {
      {Machine::kZx81, {45, 42, 49, 49, 52}, "HELLO"},
      {Machine::kZx81, {38, 166, 167, 40}, "A\x1B[7mAB\x1B[0mC"},
      {Machine::kZx81, {128}, "\x1B[7m \x1B[0m"},
      // The inverse graphics have characters of their own: no inverse video.
      {Machine::kZx81, {1, 129}, "\u2598\u259F"},
      {Machine::kZx81, {12, 245, 64}, "\u00A3PRINT RND"},
      {Machine::kZx81, {67, 195, 127}, "???"},
      {Machine::kZx80, {1, 2, 12, 23, 24}, "\"#\u00A3><"},
      {Machine::kZx80, {130}, "\x1B[7m#\x1B[0m"},
      {Machine::kZx80, {244, 228, 229, 241}, "PRINT ><?"},
      {Machine::kZx80, {64, 192}, "??"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Text(c.machine, c.codes), c.text);
}

// Codes without text are the ones AppendCodesText shows as a question mark, such as 67 and 195 on
// the ZX81 or 64 on the ZX80.
TEST(HasText, CharactersAndKeywordsOnly) {
  EXPECT_TRUE(HasText(Machine::kZx81, 0));
  EXPECT_TRUE(HasText(Machine::kZx81, 64));
  EXPECT_FALSE(HasText(Machine::kZx81, 67));
  EXPECT_FALSE(HasText(Machine::kZx81, 118));
  EXPECT_FALSE(HasText(Machine::kZx81, 195));
  EXPECT_TRUE(HasText(Machine::kZx81, 255));
  EXPECT_FALSE(HasText(Machine::kZx80, 64));
  EXPECT_FALSE(HasText(Machine::kZx80, 211));
  EXPECT_TRUE(HasText(Machine::kZx80, 212));
  EXPECT_FALSE(HasText(Machine::kZx80, 245));
}

TEST(AppendLineText, HiddenNumbersLeftOutButNotInAZx81RemLine) {
  EXPECT_EQ(Line(Machine::kZx81, zxtest::Zx81Codes("{PRINT}[10]+[2]")), "PRINT 10+2");
  // A mark whose bytes hold 118 is left out whole.
  EXPECT_EQ(Line(Machine::kZx81, zxtest::Zx81Codes("{GOTO}1#(126)#(118)#(0)#(0)#(0)#(0)")),
            "GOTO 1");
  EXPECT_EQ(Line(Machine::kZx81, zxtest::Zx81Codes("{REM}A#(126)#(118)")), "REM A??");
  // A mark cut short by the end of the body takes what is left.
  EXPECT_EQ(Line(Machine::kZx81, zxtest::Zx81Codes("A#(126)#(1)")), "A");
  EXPECT_EQ(Line(Machine::kZx80, zxtest::Zx80Codes("{GO TO}[20]")), "GO TO 20");
  EXPECT_EQ(Line(Machine::kZx80, zxtest::Zx80Codes("{LET}A{=}[1]")), "LET A=1");
}

}  // namespace
}  // namespace zxinspect

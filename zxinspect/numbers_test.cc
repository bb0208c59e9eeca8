#include "zxinspect/numbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "testing/zx81_builder.h"

namespace zxinspect {
namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(NumberText, Zx81FloatsAsTheZx81PrintsThem) {
  // In a row such as 84 20 00 00 00 the exponent is 0x84 - 0x80 = 4 and the mantissa .625, its top
  // bit implied: .625 * 16 = 10. Bit 7 of the second byte is the sign, hence 81 80 for -1.
  const struct {
    Bytes bytes;
    const char* text;
    double value;
  } cases[] = {
      {{0x00, 0x00, 0x00, 0x00, 0x00}, "0", 0},
      {{0x81, 0x00, 0x00, 0x00, 0x00}, "1", 1},
      {{0x81, 0x80, 0x00, 0x00, 0x00}, "-1", -1},
      {{0x80, 0x00, 0x00, 0x00, 0x00}, ".5", 0.5},
      {{0x84, 0x20, 0x00, 0x00, 0x00}, "10", 10},
      {{0x82, 0xA0, 0x00, 0x00, 0x00}, "-2.5", -2.5},
      {{0xA2, 0x15, 0x02, 0xF9, 0x00}, "1E+10", 1e10},
      {{0x70, 0x27, 0xC5, 0xAC, 0x47}, "1E-5", 1e-5},
      {{0x9B, 0x3E, 0xBC, 0x20, 0x00}, "100000000", 1e8},
      {{0x90, 0x7F, 0xFF, 0x00, 0x00}, "65535", 65535},
      {{0x87, 0x76, 0xE9, 0x78, 0xD5}, "123.456", 123.456},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(NumberText(Machine::kZx81, c.bytes), c.text) << c.text;
    // The tolerance grows with the value: 1e-9 at 0, about 10 at 1E+10.
    EXPECT_NEAR(NumberValue(Machine::kZx81, c.bytes), c.value, 1e-9 * (1 + std::abs(c.value)))
        << c.text;
  }
}

TEST(NumberText, Zx80SignedIntegers) {
  const struct {
    Bytes bytes;
    const char* text;
  } cases[] = {
      {{0x00, 0x00}, "0"},     {{0x19, 0x00}, "25"},     {{0xDE, 0xFF}, "-34"},
      {{0xFF, 0x7F}, "32767"}, {{0x00, 0x80}, "-32768"}, {{0xE6, 0x07}, "2022"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(NumberText(Machine::kZx80, c.bytes), c.text);
    // Integers of 16 bits are exact in a double, so plain equality holds here.
    EXPECT_EQ(NumberValue(Machine::kZx80, c.bytes), std::stod(c.text));
  }
}

TEST(LiteralCharacters, DigitsPointExponentAndNothingElse) {
  // 1 . 5 E - 3
  EXPECT_EQ(LiteralCharacters(Bytes{29, 27, 33, 42, 22, 31}), "1.5E-3");
  // Only the codes are judged, not their order: "E+0" passes although it has no digits before the
  // E. Whether the text is a number is left to the parser.
  EXPECT_EQ(LiteralCharacters(Bytes{42, 21, 28}), "E+0");
  EXPECT_EQ(LiteralCharacters(Bytes{}), "");
  EXPECT_EQ(LiteralCharacters(Bytes{38}), std::nullopt);  // A
}

TEST(HiddenNumberDiffers, TheDigitsAgainstTheFiveBytes) {
  const struct {
    Bytes text;
    Bytes hidden;
    bool differs;
  } cases[] = {
      // "10" holding 10, 0 and 1000.
      {{29, 28}, {0x84, 0x20, 0x00, 0x00, 0x00}, false},
      {{29, 28}, {0x00, 0x00, 0x00, 0x00, 0x00}, true},
      {{29, 28}, {0x8A, 0x7A, 0x00, 0x00, 0x00}, true},
      // ".5" as the ZX81 stores it, and exactly.
      {{27, 33}, {0x7F, 0x7F, 0xFF, 0xFF, 0xFF}, false},
      {{27, 33}, {0x80, 0x00, 0x00, 0x00, 0x00}, false},
      // "0" holding 0 with garbage behind an exponent byte of 0.
      {{28}, {0x00, 0x12, 0x34, 0x56, 0x78}, false},
      // "1E10", "1.0" holding 1.
      {{29, 42, 29, 28}, {0xA2, 0x15, 0x02, 0xF9, 0x00}, false},
      {{29, 27, 28}, {0x81, 0x00, 0x00, 0x00, 0x00}, false},
      // What the ZX81 takes into a number as the line is typed: "1E",
      // "1E+" and "1E-" holding 1, "." holding 0; and "1E" holding 2.
      {{29, 42}, {0x81, 0x00, 0x00, 0x00, 0x00}, false},
      {{29, 42, 21}, {0x81, 0x00, 0x00, 0x00, 0x00}, false},
      {{29, 42, 22}, {0x81, 0x00, 0x00, 0x00, 0x00}, false},
      {{27}, {0x00, 0x00, 0x00, 0x00, 0x00}, false},
      {{29, 42}, {0x82, 0x00, 0x00, 0x00, 0x00}, true},
      // No digits at all, another number ("." holding 1), no number ("1.2.3").
      {{}, {0x81, 0x00, 0x00, 0x00, 0x00}, true},
      {{27}, {0x81, 0x00, 0x00, 0x00, 0x00}, true},
      {{29, 27, 30, 27, 31}, {0x81, 0x00, 0x00, 0x00, 0x00}, true},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(HiddenNumberDiffers(cases[i].text, cases[i].hidden), cases[i].differs)
        << "case " << i;
}

TEST(HiddenNumberDiffers, TheBuildersNumbersAgree) {
  for (const char* text : {"0", "1", "7", "255", "3.5", "123.456", "1E5"}) {
    const zxtest::Bytes codes = zxtest::Zx81Codes(std::string("[") + text + "]");
    // The bracketed number ends in the mark 126 and its five hidden bytes, so the mark is sixth
    // from the end and the digits are all that precedes it.
    const std::size_t mark = codes.size() - 6;
    ASSERT_EQ(codes[mark], 126);
    EXPECT_FALSE(HiddenNumberDiffers(std::span(codes).subspan(0, mark),
                                     std::span(codes).subspan(mark + 1, 5)))
        << text;
  }
}

}  // namespace
}  // namespace zxinspect

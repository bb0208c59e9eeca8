#include "zx81/number.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

std::string Hex(const zx81::Zx81Number& number) {
  std::string text;
  char byte[4];
  for (std::uint8_t b : number) {
    std::snprintf(byte, sizeof byte, text.empty() ? "%02X" : " %02X", b);
    text += byte;
  }
  return text;
}

std::string Hex(const std::optional<zx81::Zx81Number>& number) {
  return number ? Hex(*number) : "none";
}

TEST(Zx81NumberValue, IsTheExactValue) {
  struct Case {
    zx81::Zx81Number number;
    double value;
  };
  const Case cases[] = {
      {{0x00, 0x00, 0x00, 0x00, 0x00}, 0.0},
      {{0x00, 0x12, 0x34, 0x56, 0x78}, 0.0},  // exponent byte 0: zero
      {{0x81, 0x00, 0x00, 0x00, 0x00}, 1.0},
      {{0x80, 0x00, 0x00, 0x00, 0x00}, 0.5},
      {{0x81, 0x80, 0x00, 0x00, 0x00}, -1.0},
      {{0x84, 0x20, 0x00, 0x00, 0x00}, 10.0},
      {{0x90, 0x7F, 0xFF, 0x00, 0x00}, 65535.0},
      {{0x7F, 0x7F, 0xFF, 0xFF, 0xFF}, 0.4999999998835846781730651855},
      {{0xA0, 0xFF, 0xFF, 0xFF, 0xFF}, -4294967295.0},
      {{0xFF, 0x7F, 0xFF, 0xFF, 0xFF}, 170141183420855150474555134919112130560.0},
      {{0x01, 0x00, 0x00, 0x00, 0x00},
       2.938735877055718769921841343055614194546663891930218803771879265696043148636817932128906250e-39},
  };
  for (const Case& c : cases)
    EXPECT_EQ(zx81::Zx81NumberValue(c.number), c.value) << Hex(c.number);
}

// Literals and the bytes the ZX81 stores for them. The fractions are the
// forms real programs hold beside those digits.
TEST(ParseZx81Number, StoresTheBytesTheZx81Stores) {
  struct Case {
    const char* digits;
    const char* bytes;
  };
  const Case cases[] = {
      {"0", "00 00 00 00 00"},
      {"000", "00 00 00 00 00"},
      {"0.000", "00 00 00 00 00"},
      {"1", "81 00 00 00 00"},
      {"10", "84 20 00 00 00"},
      {"65535", "90 7F FF 00 00"},
      {"123456789", "9B 6B 79 A2 A0"},
      {"4294967295", "A0 7F FF FF FF"},  // 2^32 - 1, the largest exact in 32 bits
      {"4294967296", "A1 00 00 00 00"},
      {"1.", "81 00 00 00 00"},
      {"1.5", "81 40 00 00 00"},
      {"8.5", "84 08 00 00 00"},
      // Fractions: t = t / 10 truncated while t's mantissa is below 10's.
      {".1", "7D 4C CC CC CC"},
      {".2", "7E 4C CC CC CC"},
      {".5", "7F 7F FF FF FF"},
      {"0.5", "7F 7F FF FF FF"},
      {".8", "80 4C CC CC CC"},
      {".9", "80 66 66 66 66"},
      {".041", "7C 27 EF 9D B2"},
      {".049", "7C 48 B4 39 58"},
      {"0.099", "7D 4A C0 83 12"},
      {"0.47", "7F 70 A3 D7 09"},
      {"2.47", "82 1E 14 7A E2"},
      {"3.2", "82 4C CC CC CD"},
      {"1.345", "81 2C 28 F5 C2"},
      {"0.0145", "7A 6D 91 68 72"},
      {"0.0172", "7B 0C E7 03 B0"},
      {"0.03342", "7C 08 E3 68 F1"},
      {"0.3978", "7F 4B AC 71 0C"},
      {"0.9175", "80 6A E1 47 AE"},
      {"4.8771", "83 1C 11 34 05"},
      // Negative exponents.
      {".0001", "73 51 B7 17 58"},
      {".000001", "6D 06 37 BD 05"},
      {"1E-5", "70 27 C5 AC 46"},
      {"1E-20", "3E 3C E5 08 64"},
      {"1E-38", "02 59 C7 DC EC"},
      {"1E-39", "00 00 00 00 00"},  // below the smallest number
      {"1E-99999999999", "00 00 00 00 00"},
      // Positive exponents and the top of the range.
      {"1E4", "8E 1C 40 00 00"},
      {"4E4", "90 1C 40 00 00"},
      {"1E+4", "8E 1C 40 00 00"},
      {"1E38", "FF 16 76 99 51"},
      {"1.7E38", "FF 7F C9 9E 3C"},
      {"99999999999999999999999999999999999999", "FF 16 76 99 53"},
      {"0E99999", "00 00 00 00 00"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Hex(zx81::ParseZx81Number(c.digits)), c.bytes) << c.digits;
}

// The sum x * 10 + digit keeps 32 bits, half up: 2^32 + 1 lies halfway and
// goes up, 2^32 + 3 too.
TEST(ParseZx81Number, RoundsTheLastMantissaBitHalfUp) {
  struct Case {
    const char* digits;
    const char* bytes;
  };
  const Case cases[] = {
      {"4294967297", "A1 00 00 00 01"},
      {"4294967298", "A1 00 00 00 01"},
      {"4294967299", "A1 00 00 00 02"},
      {"12345678901", "A2 37 F7 07 0D"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Hex(zx81::ParseZx81Number(c.digits)), c.bytes) << c.digits;
}

TEST(ParseZx81Number, RefusesWhatIsNoLiteralOrTooLarge) {
  const char* const cases[] = {
      "",
      ".",
      "E5",
      "1E",
      "1E+",
      "1E-",
      "-1",
      "+1",
      "1.2.3",
      "1 2",
      "1e5",
      "1E5.5",
      "12A",
      "1EE5",
      ".E5",
      "1.7015E38",
      "1E39",
      "99999999999999999999999999999999999999999",
      "1E99999999999",
  };
  for (const char* digits : cases)
    EXPECT_EQ(zx81::ParseZx81Number(digits), std::nullopt) << digits;
}

TEST(FormatZx81Number, PrintsAsTheZx81Prints) {
  struct Case {
    zx81::Zx81Number number;
    const char* text;
  };
  const Case cases[] = {
      {{0x00, 0x00, 0x00, 0x00, 0x00}, "0"},
      {{0x00, 0x80, 0x00, 0x00, 0x01}, "0"},
      {{0x81, 0x00, 0x00, 0x00, 0x00}, "1"},
      {{0x81, 0x80, 0x00, 0x00, 0x00}, "-1"},
      {{0x84, 0x20, 0x00, 0x00, 0x00}, "10"},
      {{0x90, 0x7F, 0xFF, 0x00, 0x00}, "65535"},
      {{0x7F, 0x7F, 0xFF, 0xFF, 0xFF}, ".5"},
      {{0x80, 0x00, 0x00, 0x00, 0x00}, ".5"},
      {{0x7D, 0x4C, 0xCC, 0xCC, 0xCC}, ".1"},
      {{0x82, 0x4C, 0xCC, 0xCC, 0xCD}, "3.2"},
      {{0x7F, 0x2A, 0xAA, 0xAA, 0xAB}, ".33333333"},
      {{0x80, 0x2A, 0xAA, 0xAA, 0xAB}, ".66666667"},
      {{0x73, 0x51, 0xB7, 0x17, 0x58}, ".0001"},
      {{0x70, 0x27, 0xC5, 0xAC, 0x46}, "1E-5"},
      {{0x6A, 0xA1, 0x0F, 0xAF, 0xA0}, "-1.5E-7"},
      {{0x9B, 0x6B, 0x79, 0xA2, 0xA0}, "123456790"},  // 123456789
      {{0x9B, 0x3E, 0xBC, 0x20, 0x00}, "100000000"},  // 1E8
      // Exactly half way between two 8-digit texts: half up, never to even.
      {{0x9B, 0x6B, 0x79, 0xA2, 0x20}, "123456790"},  // 123456785
      {{0x95, 0x16, 0xB4, 0x3A, 0x00}, "1234567.3"},  // 1234567.25
      // Just below half way: 2.96449204999953..., whose 13 digits end in 50000.
      {{0x82, 0x3D, 0xBA, 0x3C, 0xDD}, "2.964492"},
      {{0x9B, 0x3E, 0xBC, 0x1F, 0xF0}, "100000000"},  // 99999999.5
      {{0x9E, 0x6E, 0x6B, 0x28, 0x00}, "1E+9"},
      {{0xA0, 0x7F, 0xFF, 0xFF, 0xFF}, "4.2949673E+9"},
      {{0xFF, 0x16, 0x76, 0x99, 0x51}, "1E+38"},
      {{0xFF, 0x7F, 0xFF, 0xFF, 0xFF}, "1.7014118E+38"},
      {{0x01, 0x00, 0x00, 0x00, 0x00}, "2.9387359E-39"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(zx81::FormatZx81Number(c.number), c.text) << Hex(c.number);
}

}  // namespace

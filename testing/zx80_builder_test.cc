/*
 * Checks the ZX80 image builder against byte values written out by hand, from the bottom up: the
 * codes of a description, then one line, then a whole image with its pointers. Tests that build
 * their inputs with these helpers rely on the bytes fixed here.
 */
#include "testing/zx80_builder.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using zxtest::Bytes;

TEST(Zx80Builder, DescriptionsGiveCodes) {
  struct Case {
    const char* description;
    Bytes codes;
  };
  const Case cases[] = {
      {"{LET}A{=}1", {240, 38, 227, 29}},
      {"A=B", {38, 22, 39}},
      {" \"$:?()-+*/=><;,.", {0, 1, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27}},
      {"09AZ", {28, 37, 38, 63}},
      {"%A%0% %\"", {166, 156, 128, 129}},
      {"#(12)#(2)#(255)", {12, 2, 255}},
      {"{\"\"}{THEN}{TO}{;}{,}{)}{(}{NOT}", {212, 213, 214, 215, 216, 217, 218, 219}},
      {"{-}{+}{*}{/}{AND}{OR}{**}{=}{>}{<}", {220, 221, 222, 223, 224, 225, 226, 227, 228, 229}},
      {"{LIST}{RETURN}{CLS}{DIM}{SAVE}{FOR}{GO TO}{POKE}{INPUT}{RANDOMISE}{LET}",
       {230, 231, 232, 233, 234, 235, 236, 237, 238, 239, 240}},
      {"{NEXT}{PRINT}{NEW}{RUN}{STOP}{CONTINUE}{IF}{GOSUB}{LOAD}{CLEAR}{REM}",
       {243, 244, 246, 247, 248, 249, 250, 251, 252, 253, 254}},
      {"[1]", {29, 126, 1, 0, 0}},
      {"[118]", {29, 29, 36, 126, 118, 0, 0}},
      {"[65536]", {34, 33, 33, 31, 34, 126, 0, 0, 1}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(zxtest::Zx80Codes(c.description), c.codes) << c.description;
  }
  // Each text breaks a rule: lower case has no code, a token name must match exactly ({GOTO} lacks
  // the blank of {GO TO}), braces and brackets must close, and a raw code ends at 255.
  for (const char* bad : {"a", "#", "{NOPE}", "{GOTO}", "{LET", "[1", "[X]", "%", "%#", "#(256)"}) {
    EXPECT_THROW(zxtest::Zx80Codes(bad), std::invalid_argument) << bad;
  }
}

TEST(Zx80Builder, LinesHaveNoLengthField) {
  EXPECT_EQ(zxtest::Zx80LineBytes(10, "{LET}A{=}1"), (Bytes{0, 10, 240, 38, 227, 29, 118}));
  // 9999 is 0x270F; an empty body leaves just the number and the end code.
  EXPECT_EQ(zxtest::Zx80LineBytes(9999, ""), (Bytes{0x27, 0x0F, 118}));
}

TEST(Zx80Builder, ImagesEndAtELineWithTheVariablesInOrder) {
  const Bytes image = zxtest::Zx80ProgramImage({{10, "A"}, {20, "{PRINT}B"}});
  auto word = [&](std::size_t offset) { return unsigned{image[offset]} | image[offset + 1] << 8; };
  ASSERT_EQ(image.size(), 40u + 4 + 5 + 1);
  const unsigned vars = word(8), e_line = word(10), d_file = word(12);
  EXPECT_EQ(vars, 16424u + 9);
  EXPECT_EQ(image[vars - 16384], 0x80);  // the variables' end marker
  EXPECT_EQ(image[vars - 16385], 118);   // the last line's end code
  EXPECT_EQ(e_line - 16384, image.size());
  EXPECT_LE(e_line, d_file);
  EXPECT_LE(d_file, word(14));
  EXPECT_LE(word(14), word(16));

  Bytes grown;
  zxtest::SetZx80Word(grown, 16400, 0x1234);
  // Address 16400 is offset 16 from 16384, so its word needs 18 bytes.
  EXPECT_EQ(grown.size(), 18u);
  EXPECT_EQ(grown[16], 0x34);
  EXPECT_EQ(grown[17], 0x12);
}

}  // namespace

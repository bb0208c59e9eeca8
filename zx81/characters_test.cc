#include "zx81/characters.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Zx81Characters, EveryCharacterCode) {
  // Codes 0..63 in order, then the inverse graphics 129..138.
  const std::string plain =
      " \u2598\u259D\u2580\u2596\u258C\u259E\u259B\u2592\U0001FB8F\U0001FB8E"
      "\"\u00A3$:?()><=+-*/;,.0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  std::string all;
  for (int code = 0; code < 64; ++code)
    all += zx81::Zx81CharacterUtf8(static_cast<std::uint8_t>(code));
  EXPECT_EQ(all, plain);
  std::string inverse_graphics;
  for (int code = 129; code <= 138; ++code)
    inverse_graphics += zx81::Zx81CharacterUtf8(static_cast<std::uint8_t>(code));
  EXPECT_EQ(inverse_graphics,
            "\u259F\u2599\u2584\u259C\u2590\u259A\u2597\U0001FB90\U0001FB91\U0001FB92");
}

TEST(Zx81Characters, InverseTextAndCodesWithoutCharacter) {
  const struct {
    int code;
    const char* text;
  } cases[] = {
      {128, " "}, {139, "\""}, {166, "A"}, {191, "Z"}, {64, ""},  {118, ""},
      {126, ""},  {127, ""},   {192, ""},  {234, ""},  {255, ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(zx81::Zx81CharacterUtf8(static_cast<std::uint8_t>(c.code)), c.text) << c.code;
}

TEST(Zx81Characters, GraphicShapes) {
  using enum zx81::Zx81Quadrant;
  const struct {
    int code;
    zx81::Zx81GraphicShape shape;
  } cases[] = {
      {1, {kInk, kPaper, kPaper, kPaper}},
      {7, {kInk, kInk, kInk, kPaper}},
      {8, {kGrey, kGrey, kGrey, kGrey}},
      {9, {kPaper, kPaper, kGrey, kGrey}},
      {129, {kPaper, kInk, kInk, kInk}},
      {135, {kPaper, kPaper, kPaper, kInk}},
      {136, {kInverseGrey, kInverseGrey, kInverseGrey, kInverseGrey}},
      {138, {kInverseGrey, kInverseGrey, kInk, kInk}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(zx81::Zx81GraphicQuadrants(static_cast<std::uint8_t>(c.code)), c.shape) << c.code;
  EXPECT_FALSE(zx81::IsZx81Graphic(0));
  EXPECT_FALSE(zx81::IsZx81Graphic(128));
  EXPECT_TRUE(zx81::IsZx81Graphic(10));
  EXPECT_TRUE(zx81::IsZx81Graphic(138));
  EXPECT_FALSE(zx81::IsZx81Graphic(139));
}

}  // namespace

#include "zx81/spectrum_font.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace zx81 {
namespace {

TEST(SpectrumFont, TheBytesOfTheTwentyGraphics) {
  std::string plain, inverse;
  for (int code = 1; code <= 10; ++code)
    plain += SpectrumFontGraphicText(static_cast<std::uint8_t>(code));
  for (int code = 129; code <= 138; ++code)
    inverse += SpectrumFontGraphicText(static_cast<std::uint8_t>(code));
  EXPECT_EQ(plain, "\xB2\xB9\xB3\xB7\xBB\xAB\xB6\xA7\xF0\xD0");
  EXPECT_EQ(inverse, "\xA1\xB5\xF8\xBE\xBC\xBD\xB6\xE5\xDE\xAF");
  for (int code : {0, 11, 128, 139, 255})
    EXPECT_TRUE(SpectrumFontGraphicText(static_cast<std::uint8_t>(code)).empty()) << code;
}

TEST(SpectrumFont, BackFromTheBytes) {
  const struct {
    std::uint8_t byte;
    std::uint8_t code;
  } cases[] = {{0xB2, 1},   {0xD0, 10}, {0xB6, 7}, {0xA1, 129}, {0xAF, 138},
               {0xE5, 136}, {0x41, 0},  {0xA3, 0}, {0x00, 0}};
  for (const auto& c : cases)
    EXPECT_EQ(SpectrumFontGraphic(c.byte), c.code) << int{c.byte};
  static_assert(SpectrumFontGraphic(0xB6) == 7);
}

}  // namespace
}  // namespace zx81

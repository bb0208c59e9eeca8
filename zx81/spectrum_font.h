// Where the Spectrum bitmap font draws the ZX81's block graphics: a listing
// meant to be viewed with that font writes each graphic as one ISO 8859-1
// byte, the font's glyph position of the graphic, and a viewer that shows
// the font turns those bytes back into the graphics. One table for both.
#ifndef ZX81_SPECTRUM_FONT_H_
#define ZX81_SPECTRUM_FONT_H_

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace zx81 {

// The bytes of the graphics, codes 1 to 10 then 129 to 138. 0xB6 stands
// for both code 7 and code 135.
inline constexpr char kSpectrumFontGraphicBytes[20] = {
    '\xB2', '\xB9', '\xB3', '\xB7', '\xBB', '\xAB', '\xB6', '\xA7', '\xF0', '\xD0',
    '\xA1', '\xB5', '\xF8', '\xBE', '\xBC', '\xBD', '\xB6', '\xE5', '\xDE', '\xAF',
};

// The byte of graphic `code` (1 to 10 or 129 to 138) as one character of
// text; empty for any other code.
constexpr std::string_view SpectrumFontGraphicText(std::uint8_t code) {
  if (code >= 1 && code <= 10)
    return std::string_view(&kSpectrumFontGraphicBytes[code - 1], 1);
  if (code >= 129 && code <= 138)
    return std::string_view(&kSpectrumFontGraphicBytes[code - 129 + 10], 1);
  return {};
}

// The graphic code the font draws at `byte`; 0 when it draws none there.
// The first match wins, so 0xB6 gives code 7 rather than 135.
constexpr std::uint8_t SpectrumFontGraphic(std::uint8_t byte) {
  for (std::size_t i = 0; i < sizeof kSpectrumFontGraphicBytes; ++i) {
    if (static_cast<std::uint8_t>(kSpectrumFontGraphicBytes[i]) == byte)
      return static_cast<std::uint8_t>(i < 10 ? i + 1 : i - 10 + 129);
  }
  return 0;
}

}  // namespace zx81

#endif  // ZX81_SPECTRUM_FONT_H_

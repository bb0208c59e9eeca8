// The suite's ZX81-style character set: an 8x8 glyph for every printable
// ISO 8859-1 character and for the ZX81's twenty block graphics, for every
// program that draws ZX81 text as pixels (the viewer's window, pictures of
// a ZX81 screen). The glyphs are drawn in font/charset.txt and compiled into
// the program: nothing is read at run time.
#ifndef FONT_GLYPHS_H_
#define FONT_GLYPHS_H_

#include <array>
#include <cstdint>
#include <optional>

namespace zxfont {

// A glyph's width and height in pixels.
inline constexpr int kGlyphSize = 8;

// One glyph: kGlyphSize rows, top first. Bit 7 of a row is its leftmost
// pixel; a set bit is ink, a clear one paper.
using Glyph = std::array<std::uint8_t, kGlyphSize>;

// Whether the pixel at column `x`, row `y` (each 0 to 7) is ink.
constexpr bool IsInk(const Glyph& glyph, int x, int y) {
  return ((glyph[static_cast<std::size_t>(y)] >> (kGlyphSize - 1 - x)) & 1) != 0;
}

// The glyph with ink and paper swapped: how a cell in inverse video looks.
constexpr Glyph Inverted(const Glyph& glyph) {
  Glyph inverted{};
  for (std::size_t row = 0; row < glyph.size(); ++row)
    inverted[row] = static_cast<std::uint8_t>(~glyph[row]);
  return inverted;
}

// The glyph of ISO 8859-1 character `character` (0x20 to 0x7E and 0xA0 to
// 0xFF), or nullptr for the control codes (0x00 to 0x1F, 0x7F to 0x9F),
// which have none.
const Glyph* Latin1Glyph(std::uint8_t character);

// The glyph of ZX81 block graphic `code` (1 to 10, or 129 to 138: each of
// those the graphic 128 below it with ink and paper swapped), or nullptr for
// every other code.
const Glyph* Zx81GraphicGlyph(std::uint8_t code);

// The cell as a ZX81 shows character code `code`: for 0 to 63 the glyph of
// the character (a block graphic, or the ISO 8859-1 character the code is:
// 12 is the pound sign, 38 the letter A); for 128 to 191 the same cell in
// inverse video (128, the inverse space, is all ink). Nothing for 64 to 127
// and 192 to 255, which are no characters.
std::optional<Glyph> Zx81CharacterGlyph(std::uint8_t code);

// The glyph drawn for a byte that stands for no character: a question mark
// cut out of a block.
const Glyph& ReplacementGlyph();

}  // namespace zxfont

#endif  // FONT_GLYPHS_H_

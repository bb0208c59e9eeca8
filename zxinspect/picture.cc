/*
 * Paints rows of character codes into a buffer of grey pixels. The buffer starts as paper, and
 * each code is turned into a glyph of which only the ink dots are drawn. Cells that a short row
 * lacks and codes without a glyph thus need no drawing.
 */
#include "zxinspect/picture.h"

#include "font/glyphs.h"

namespace zxinspect {
namespace {

constexpr std::uint8_t kInk = 0;
constexpr std::uint8_t kPaper = 255;

// The ISO 8859-1 character of a ZX80 code 0..63 (its graphics as '#').
constexpr char kZx80Latin1[] =
    " \"##########\xA3$:?()-+*/=><;,.0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";

// The cell of `code` on `machine`: its glyph, inverted for the inverse
// codes; paper for a code that is no character.
zxfont::Glyph Cell(Machine machine, std::uint8_t code) {
  if (machine == Machine::kZx81) {
    const std::optional<zxfont::Glyph> glyph = zxfont::Zx81CharacterGlyph(code);
    return glyph ? *glyph : zxfont::Glyph{};
  }
  // Codes with bit 6 set have no character here. With them gone, bits 0..5 index the table and bit
  // 7 asks for the inverse.
  if ((code & 0x40) != 0)
    return zxfont::Glyph{};
  const zxfont::Glyph* glyph =
      zxfont::Latin1Glyph(static_cast<std::uint8_t>(kZx80Latin1[code & 0x3F]));
  if (glyph == nullptr)
    return zxfont::Glyph{};
  return (code & 0x80) != 0 ? zxfont::Inverted(*glyph) : *glyph;
}

}  // namespace

// Expects a scale of at least 1 and rows of at most kScreenColumns codes: a longer row is not
// clipped and would run on into the next pixel line.
std::vector<std::uint8_t> DrawScreen(Machine machine, const Screen& screen, int scale) {
  const std::size_t width = static_cast<std::size_t>(kScreenWidth * scale);
  std::vector<std::uint8_t> pixels(width * static_cast<std::size_t>(kScreenHeight * scale), kPaper);
  for (int row = 0; row < kScreenRows; ++row) {
    const std::vector<std::uint8_t>& codes = screen.rows[static_cast<std::size_t>(row)];
    for (std::size_t column = 0; column < codes.size(); ++column) {
      const zxfont::Glyph glyph = Cell(machine, codes[column]);
      for (int y = 0; y < zxfont::kGlyphSize; ++y) {
        for (int x = 0; x < zxfont::kGlyphSize; ++x) {
          if (!zxfont::IsInk(glyph, x, y))
            continue;
          // At scale 2, dot y = 3 of row 1 starts at line (8 + 3) * 2 = 22, and dot x = 5 of
          // column 2 at (16 + 5) * 2 = 42.
          const std::size_t top = static_cast<std::size_t>((row * 8 + y) * scale);
          const std::size_t left =
              (column * 8 + static_cast<std::size_t>(x)) * static_cast<std::size_t>(scale);
          for (int dy = 0; dy < scale; ++dy) {
            std::uint8_t* line = &pixels[(top + static_cast<std::size_t>(dy)) * width + left];
            for (int dx = 0; dx < scale; ++dx)
              line[dx] = kInk;
          }
        }
      }
    }
  }
  return pixels;
}

}  // namespace zxinspect

#include "font/glyphs.h"

#include <cstddef>
#include <string_view>

#include "zx81/characters.h"

namespace zxfont {
namespace {

// A glyph with the code it is drawn for.
struct CodedGlyph {
  std::uint8_t code;
  Glyph glyph;
};

// kLatin1Glyphs, kGraphicGlyphs and kReplacement, from font/charset.txt.
#include "font/glyph_table.inc"

// 95 characters from 0x20 to 0x7E and 96 from 0xA0 to 0xFF; graphics 1 to 10.
static_assert(std::size(kLatin1Glyphs) == 95 + 96);
static_assert(std::size(kGraphicGlyphs) == 10);

// The ISO 8859-1 glyphs by code, with which codes have one.
struct Latin1Table {
  std::array<Glyph, 256> glyphs{};
  std::array<bool, 256> drawn{};
};

constexpr Latin1Table MakeLatin1Table() {
  Latin1Table table;
  for (const CodedGlyph& entry : kLatin1Glyphs) {
    table.glyphs[entry.code] = entry.glyph;
    table.drawn[entry.code] = true;
  }
  return table;
}

constexpr Latin1Table kLatin1 = MakeLatin1Table();

// The twenty graphics: codes 1 to 10, then 129 to 138.
constexpr std::array<Glyph, 20> MakeGraphicTable() {
  std::array<Glyph, 20> table{};
  for (const CodedGlyph& entry : kGraphicGlyphs) {
    table[entry.code - 1u] = entry.glyph;
    table[entry.code + 9u] = Inverted(entry.glyph);
  }
  return table;
}

constexpr std::array<Glyph, 20> kGraphics = MakeGraphicTable();

// The ISO 8859-1 code of a character given as UTF-8 of one or two bytes
// (U+0000 to U+00FF), or nothing for any other text.
std::optional<std::uint8_t> Latin1Of(std::string_view utf8) {
  if (utf8.size() == 1 && static_cast<std::uint8_t>(utf8[0]) < 0x80)
    return static_cast<std::uint8_t>(utf8[0]);
  if (utf8.size() == 2) {
    const auto lead = static_cast<std::uint8_t>(utf8[0]);
    const auto tail = static_cast<std::uint8_t>(utf8[1]);
    if ((lead == 0xC2 || lead == 0xC3) && (tail & 0xC0) == 0x80)
      return static_cast<std::uint8_t>(((lead & 0x03) << 6) | (tail & 0x3F));
  }
  return std::nullopt;
}

}  // namespace

const Glyph* Latin1Glyph(std::uint8_t character) {
  return kLatin1.drawn[character] ? &kLatin1.glyphs[character] : nullptr;
}

const Glyph* Zx81GraphicGlyph(std::uint8_t code) {
  if (!zx81::IsZx81Graphic(code))
    return nullptr;
  const std::uint8_t base = code & 0x7F;
  return &kGraphics[(code & zx81::ZX81_INVERSE_BIT) != 0 ? base + 9u : base - 1u];
}

std::optional<Glyph> Zx81CharacterGlyph(std::uint8_t code) {
  if (!zx81::IsZx81Character(code))
    return std::nullopt;
  if (const Glyph* graphic = Zx81GraphicGlyph(code))
    return *graphic;
  const auto character = Latin1Of(zx81::Zx81CharacterUtf8(code & ~zx81::ZX81_INVERSE_BIT));
  const Glyph* glyph = character ? Latin1Glyph(*character) : nullptr;
  if (glyph == nullptr)
    return std::nullopt;
  return (code & zx81::ZX81_INVERSE_BIT) != 0 ? Inverted(*glyph) : *glyph;
}

const Glyph& ReplacementGlyph() {
  return kReplacement;
}

}  // namespace zxfont

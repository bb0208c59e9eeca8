// The viewer's rendering core: any bytes as a listing file, laid out as
// cells for the window (each with its glyph) and turned into text for the
// terminal, with both fonts and both kinds of glyphs. The first byte also
// gives a terminal width and a font size.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_check.h"
#include "multiview/render.h"

namespace {

// Checks the terminal text: valid UTF-8; no control character reaches the
// terminal but the line feed and the two inverse switches; inverse is off at
// every line end and at the end.
void CheckTerminalText(const std::string& text) {
  bool inverse = false;
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == 0x1B) {
      const std::string_view sequence = std::string_view(text).substr(i, 4);
      FUZZ_CHECK(sequence == "\x1B[7m" || sequence == "\x1B[0m");
      inverse = sequence == "\x1B[7m";
      i += 4;
      continue;
    }
    if (c == '\n') {
      FUZZ_CHECK(!inverse);
      ++i;
      continue;
    }
    FUZZ_CHECK(c >= 0x20);
    std::size_t length = 1;
    char32_t code = c;
    if (c >= 0x80) {
      FUZZ_CHECK(c >= 0xC2 && c <= 0xF4);
      length = c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
      FUZZ_CHECK(i + length <= text.size());
      code = c & (0x3F >> (length - 1));
      for (std::size_t k = 1; k < length; ++k) {
        const unsigned char next = static_cast<unsigned char>(text[i + k]);
        FUZZ_CHECK((next & 0xC0) == 0x80);
        code = (code << 6) | (next & 0x3F);
      }
      // No C1 control either.
      FUZZ_CHECK(code >= 0xA0);
    }
    i += length;
  }
  FUZZ_CHECK(!inverse);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::size_t line_feeds = 0;
  for (char c : bytes)
    line_feeds += c == '\n';
  for (const multiview::ViewerFont font :
       {multiview::ViewerFont::kPlain, multiview::ViewerFont::kSpectrum}) {
    const multiview::ViewerListing listing = multiview::RenderListing(bytes, font);
    FUZZ_CHECK(listing.lines.size() <= line_feeds + 1);
    std::size_t widest = 0;
    for (const auto& line : listing.lines) {
      widest = line.size() > widest ? line.size() : widest;
      for (const multiview::ViewerCell& cell : line) {
        if (cell.graphic != 0)
          FUZZ_CHECK(font == multiview::ViewerFont::kSpectrum);
        // Every cell has a glyph; an inverse cell is its plain glyph inverted.
        multiview::ViewerCell plain = cell;
        plain.inverse = false;
        const zxfont::Glyph glyph = multiview::CellGlyph(cell);
        FUZZ_CHECK(cell.inverse ? glyph == zxfont::Inverted(multiview::CellGlyph(plain))
                                : glyph == multiview::CellGlyph(plain));
      }
    }
    FUZZ_CHECK(listing.width == widest);
    const std::size_t columns = size > 0 ? data[0] : 80;
    FUZZ_CHECK(multiview::TerminalRows(listing, columns) >= listing.lines.size());
    CheckTerminalText(multiview::TerminalText(bytes, font));
    // In the simple glyphs a listing (ISO 8859-1) holds no character past
    // U+FFFF (the grey halves are drawn without them); a UTF-8 text keeps
    // its own characters, whatever they are.
    const std::string simple =
        multiview::TerminalText(bytes, font, multiview::ViewerGlyphs::kSimple);
    CheckTerminalText(simple);
    if (!multiview::IsMultiByteUtf8(bytes)) {
      for (char c : simple)
        FUZZ_CHECK(static_cast<unsigned char>(c) < 0xF0);
    }
  }
  // The bytes as a FONTNAME: the Spectrum font for its two names only.
  std::string upper(bytes);
  for (char& c : upper)
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  FUZZ_CHECK((multiview::ViewerFontFor(bytes) == multiview::ViewerFont::kSpectrum) ==
             (upper == "SPECTRUM" || upper == "SPECTRUM.FONT"));
  if (size > 0) {
    const int font_size =
        multiview::VIEWER_MIN_FONT_SIZE +
        data[0] % (multiview::VIEWER_MAX_FONT_SIZE - multiview::VIEWER_MIN_FONT_SIZE + 1);
    const multiview::ViewerCellGeometry geometry = multiview::ViewerCellGeometryFor(font_size);
    // A glyph pixel is FONTSIZE / 4 screen pixels, rounded, at least 1.
    FUZZ_CHECK(geometry.scale >= 1 && 4 * geometry.scale - font_size <= 2 &&
               font_size - 4 * geometry.scale <= 2);
    FUZZ_CHECK(geometry.pixels() == zxfont::kGlyphSize * geometry.scale);
  }
  return 0;
}

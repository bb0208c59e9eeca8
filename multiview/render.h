// The listing viewer's rendering core: the bytes of a listing file turned into
// lines of character cells, the same for the window and the terminal.
//
// A listing is ISO 8859-1 text, one cell per byte, lines ended by a line feed.
// The ANSI sequences ESC "[7m" and ESC "[0m" switch inverse video on and off.
// Shown with the Spectrum font, the twenty bytes at which that font draws the
// ZX81 block graphics become those graphics. A text that is well-formed UTF-8
// and holds at least one character of more than one byte (as zxbasic writes
// BASIC) is read as UTF-8 instead: one cell per character, the characters
// of the ZX81 block graphics as those graphics, whatever the font.
#ifndef MULTIVIEW_RENDER_H_
#define MULTIVIEW_RENDER_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "font/glyphs.h"

namespace multiview {

// How bytes are shown: as the Spectrum bitmap font draws them (its block
// graphics as ZX81 graphics, every other byte as ISO 8859-1), or as plain
// ISO 8859-1 text, as with any other font.
enum class ViewerFont { kPlain, kSpectrum };

// The font for a FONTNAME argument: kSpectrum for "Spectrum" or
// "Spectrum.font" in any case, kPlain for every other name.
ViewerFont ViewerFontFor(std::string_view font_name);

// The ZX81 graphic code (1 to 10, 129 to 138) that the Spectrum font draws
// at the byte `byte`, or 0 when the byte is an ordinary character there. The
// display table writes codes 1 to 10 as 0xB2 0xB9 0xB3 0xB7 0xBB 0xAB 0xB6
// 0xA7 0xF0 0xD0 and codes 129 to 138 as 0xA1 0xB5 0xF8 0xBE 0xBC 0xBD 0xB6
// 0xE5 0xDE 0xAF; the byte 0xB6 stands for two codes (7 and 135) and is
// drawn as code 7.
std::uint8_t SpectrumFontGraphic(std::uint8_t byte);

// The character shown for a byte that stands for no printable character (C0
// and C1 controls other than the line end and the tab, and an ESC that starts
// no inverse switch): never passed raw to a terminal.
inline constexpr char32_t VIEWER_REPLACEMENT_CHARACTER = U'\uFFFD';

// Tab stops lie every 8 columns.
inline constexpr std::size_t VIEWER_TAB_WIDTH = 8;

// One character cell: a character, or the ZX81 graphic of code `graphic`
// when that is not 0; `inverse` swaps ink and paper.
struct ViewerCell {
  std::uint8_t graphic = 0;
  char32_t character = U' ';
  bool inverse = false;

  friend bool operator==(const ViewerCell&, const ViewerCell&) = default;
};

// One step through a listing.
struct ViewerToken {
  enum class Kind { kCell, kLineEnd, kInverseOn, kInverseOff };
  Kind kind;
  ViewerCell cell;  // for kCell
};

// True when `bytes` are well-formed UTF-8 (no stray or cut sequence, no
// overlong form, no surrogate, nothing beyond U+10FFFF) and hold at least one
// character of two to four bytes: such a text is shown as UTF-8.
bool IsMultiByteUtf8(std::string_view bytes);

// Reads a listing from front to back, one token at a time. A tab becomes
// blank cells up to the next tab stop; a carriage return right before a line
// feed is dropped; ESC "[7m" switches inverse on, ESC "[0m" and ESC "[m"
// switch it off; inverse stays on across line ends until switched off.
class ViewerScanner {
 public:
  // The whole text is looked at once: UTF-8 (IsMultiByteUtf8) or ISO 8859-1.
  ViewerScanner(std::string_view bytes, ViewerFont font)
      : bytes_(bytes), font_(font), utf8_(IsMultiByteUtf8(bytes)) {}

  // The next token, or nothing at the end of the bytes.
  std::optional<ViewerToken> Next();

 private:
  std::string_view bytes_;
  ViewerFont font_;
  bool utf8_;
  std::size_t position_ = 0;
  std::size_t column_ = 0;
  std::size_t pending_blanks_ = 0;
  bool inverse_ = false;
};

// A whole listing laid out as lines of cells. A final line feed ends the last
// line and starts no new one; an empty input has no lines.
struct ViewerListing {
  std::vector<std::vector<ViewerCell>> lines;
  // The length of the longest line, in cells.
  std::size_t width = 0;
};

ViewerListing RenderListing(std::string_view bytes, ViewerFont font);

// How the terminal shows the grey half blocks of the graphics 9, 10, 136,
// 137 and 138: as their own characters U+1FB8E to U+1FB92 (kExact), which
// few fonts hold, or (kSimple) as the closest of the characters every font
// has: a grey half as a solid half (U+1FB8F as U+2584, U+1FB8E as U+2580,
// U+1FB91 as U+2580, U+1FB92 as U+2584) and the inverse grey U+1FB90 as the
// grey U+2592.
enum class ViewerGlyphs { kExact, kSimple };

// The UTF-8 text with which the terminal shows ZX81 graphic `code` (1 to 10,
// 129 to 138).
std::string_view TerminalGraphic(std::uint8_t code, ViewerGlyphs glyphs);

// The listing as UTF-8 text for a terminal: characters and graphics in UTF-8,
// the inverse switches passed through as ESC "[7m" and ESC "[0m", line feeds
// kept. Inverse that is still on at a line end is switched off before the
// line feed and on again after it, and switched off at the end of the text,
// so no line and no later output is left inverse.
std::string TerminalText(std::string_view bytes, ViewerFont font,
                         ViewerGlyphs glyphs = ViewerGlyphs::kExact);

// Appends the UTF-8 form of `character` to `out`.
void AppendUtf8(char32_t character, std::string& out);

// The cell grid of the window. A cell is one glyph of the suite's character
// set, zxfont::kGlyphSize pixels square, each glyph pixel drawn as a square
// of `scale` screen pixels: FONTSIZE / 4 rounded to the nearest whole number
// (halves up), at least 1. So FONTSIZE 8 gives cells of 16 screen pixels,
// 16 gives 32 and 4 gives 8.
inline constexpr int VIEWER_DEFAULT_FONT_SIZE = 8;
inline constexpr int VIEWER_MIN_FONT_SIZE = 4;
inline constexpr int VIEWER_MAX_FONT_SIZE = 64;

struct ViewerCellGeometry {
  int scale;  // screen pixels per glyph pixel
  int pixels() const { return zxfont::kGlyphSize * scale; }
};

// The geometry for a font size from VIEWER_MIN_FONT_SIZE to
// VIEWER_MAX_FONT_SIZE (sizes outside are taken as the nearest of those).
ViewerCellGeometry ViewerCellGeometryFor(int font_size);

// The glyph a cell shows, inverse video applied: the graphic's, the
// character's, or the replacement glyph for a character the set does not
// draw.
zxfont::Glyph CellGlyph(const ViewerCell& cell);

// How many rows the listing takes in a terminal `columns` wide, long lines
// wrapping onto further rows.
std::size_t TerminalRows(const ViewerListing& listing, std::size_t columns);

}  // namespace multiview

#endif  // MULTIVIEW_RENDER_H_

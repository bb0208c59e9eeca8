// The listing viewer's rendering core: the bytes of a listing file turned into
// lines of character cells, the same for the window and the terminal.
//
// A listing is ISO 8859-1 text, one cell per byte, lines ended by a line feed.
// The ANSI sequences ESC "[7m" and ESC "[0m" switch inverse video on and off.
// Shown with the Spectrum font, the twenty bytes at which that font draws the
// ZX81 block graphics become those graphics.
#ifndef MULTIVIEW_RENDER_H_
#define MULTIVIEW_RENDER_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace multiview {

// How bytes are shown: as the Spectrum bitmap font draws them (its block
// graphics as ZX81 graphics, every other byte as ISO 8859-1), or as plain
// ISO 8859-1 text, as with any other font.
enum class ViewerFont { kPlain, kSpectrum };

// The font for a FONTNAME argument: kSpectrum for "Spectrum" or
// "Spectrum.font" in any case, kPlain for every other name.
ViewerFont ViewerFontFor(std::string_view font_name);

// What one quarter (2x2 split) of a ZX81 graphic cell shows: paper, ink, the
// grey chequer (ink where the listing pixel's column plus row is even) or the
// inverse grey chequer (ink where it is odd).
enum class QuadrantFill : std::uint8_t { kPaper, kInk, kGrey, kInverseGrey };

// One of the twenty ZX81 block graphics.
struct Zx81Graphic {
  // The ZX81 character code: 1 to 10, or 129 to 138 (the inverse graphics).
  std::uint8_t code;
  // The quarters in the order top left, top right, bottom left, bottom right.
  std::array<QuadrantFill, 4> quadrants;
  // The Unicode character that shows the graphic in a terminal.
  char32_t terminal_character;
};

// The graphic of ZX81 code `code`, or nothing when the code is not one of the
// twenty graphics codes (1 to 10, 129 to 138).
const Zx81Graphic* Zx81GraphicForCode(std::uint8_t code);

// The graphic that the Spectrum font draws at the byte `byte`, or nothing
// when the byte is an ordinary character there. The display table writes
// codes 1 to 10 as 0xB2 0xB9 0xB3 0xB7 0xBB 0xAB 0xB6 0xA7 0xF0 0xD0 and codes
// 129 to 138 as 0xA1 0xB5 0xF8 0xBE 0xBC 0xBD 0xB6 0xE5 0xDE 0xAF; the byte
// 0xB6 stands for two codes (7 and 135) and is drawn as code 7.
const Zx81Graphic* SpectrumFontGraphic(std::uint8_t byte);

// The character shown for a byte that stands for no printable character (C0
// and C1 controls other than the line end and the tab, and an ESC that starts
// no inverse switch): never passed raw to a terminal.
inline constexpr char32_t VIEWER_REPLACEMENT_CHARACTER = U'\uFFFD';

// Tab stops lie every 8 columns.
inline constexpr std::size_t VIEWER_TAB_WIDTH = 8;

// One character cell: a character, or a ZX81 graphic when `graphic` is set;
// `inverse` swaps ink and paper.
struct ViewerCell {
  const Zx81Graphic* graphic = nullptr;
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

// Reads a listing from front to back, one token at a time. A tab becomes
// blank cells up to the next tab stop; a carriage return right before a line
// feed is dropped; ESC "[7m" switches inverse on, ESC "[0m" and ESC "[m"
// switch it off; inverse stays on across line ends until switched off.
class ViewerScanner {
 public:
  ViewerScanner(std::string_view bytes, ViewerFont font) : bytes_(bytes), font_(font) {}

  // The next token, or nothing at the end of the bytes.
  std::optional<ViewerToken> Next();

 private:
  std::string_view bytes_;
  ViewerFont font_;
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

// The listing as UTF-8 text for a terminal: characters and graphics in UTF-8,
// the inverse switches passed through as ESC "[7m" and ESC "[0m", line feeds
// kept. Inverse that is still on at a line end is switched off before the
// line feed and on again after it, and switched off at the end of the text,
// so no line and no later output is left inverse.
std::string TerminalText(std::string_view bytes, ViewerFont font);

// Appends the UTF-8 form of `character` to `out`.
void AppendUtf8(char32_t character, std::string& out);

// The cell grid of the window. FONTSIZE gives a cell's height in listing
// pixels (cells are square, as the Spectrum font's 8x8 glyphs); each listing
// pixel is drawn as a square of `scale` screen pixels, the smallest whole
// factor that makes a cell at least VIEWER_MIN_CELL_PIXELS high, so that size
// 8 is readable on today's screens.
inline constexpr int VIEWER_DEFAULT_FONT_SIZE = 8;
inline constexpr int VIEWER_MIN_FONT_SIZE = 4;
inline constexpr int VIEWER_MAX_FONT_SIZE = 64;
inline constexpr int VIEWER_MIN_CELL_PIXELS = 16;

struct ViewerCellGeometry {
  int listing_pixels;  // a cell's width and height in listing pixels
  int scale;           // screen pixels per listing pixel
  int pixels() const { return listing_pixels * scale; }
};

// The geometry for a font size from VIEWER_MIN_FONT_SIZE to
// VIEWER_MAX_FONT_SIZE.
ViewerCellGeometry ViewerCellGeometryFor(int font_size);

// Whether the listing pixel at column `x`, row `y` of a cell `size` listing
// pixels square shows ink for `graphic`. The quarters split the cell at
// size / 2 both ways; the grey chequer puts ink where x + y is even, its
// inverse where it is odd.
bool GraphicInkAt(const Zx81Graphic& graphic, int x, int y, int size);

// How many rows the listing takes in a terminal `columns` wide, long lines
// wrapping onto further rows.
std::size_t TerminalRows(const ViewerListing& listing, std::size_t columns);

}  // namespace multiview

#endif  // MULTIVIEW_RENDER_H_

#include "multiview/render.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace multiview {
namespace {

// The listing as one string: lines joined by "|", a graphic as "{code}", an
// inverse cell preceded by "~", characters in UTF-8.
std::string Describe(const ViewerListing& listing) {
  std::string out;
  for (std::size_t i = 0; i < listing.lines.size(); ++i) {
    if (i > 0)
      out += '|';
    for (const ViewerCell& cell : listing.lines[i]) {
      if (cell.inverse)
        out += '~';
      if (cell.graphic != nullptr)
        out += "{" + std::to_string(cell.graphic->code) + "}";
      else
        AppendUtf8(cell.character, out);
    }
  }
  return out;
}

std::string Utf8(char32_t c) {
  std::string out;
  AppendUtf8(c, out);
  return out;
}

TEST(MultiviewFontTest, SpectrumInAnyCaseWithOrWithoutTheFontSuffix) {
  for (const char* name : {"Spectrum", "SPECTRUM", "spectrum", "Spectrum.font", "SPECTRUM.FONT"})
    EXPECT_EQ(ViewerFontFor(name), ViewerFont::kSpectrum) << name;
  for (const char* name : {"", "Topaz", "Spectru", "Spectrum8", "Spectrum.fon", " Spectrum"})
    EXPECT_EQ(ViewerFontFor(name), ViewerFont::kPlain) << name;
}

// The display table's graphics bytes, the codes they stand for and the
// terminal characters of those codes.
struct GraphicCase {
  std::uint8_t byte;
  std::uint8_t code;
  char32_t terminal;
};
constexpr GraphicCase kGraphicCases[] = {
    {0xB2, 1, U'\u2598'},       {0xB9, 2, U'\u259D'},       {0xB3, 3, U'\u2580'},
    {0xB7, 4, U'\u2596'},       {0xBB, 5, U'\u258C'},       {0xAB, 6, U'\u259E'},
    {0xB6, 7, U'\u259B'},       {0xA7, 8, U'\u2592'},       {0xF0, 9, U'\U0001FB8F'},
    {0xD0, 10, U'\U0001FB8E'},  {0xA1, 129, U'\u259F'},     {0xB5, 130, U'\u2599'},
    {0xF8, 131, U'\u2584'},     {0xBE, 132, U'\u259C'},     {0xBC, 133, U'\u2590'},
    {0xBD, 134, U'\u259A'},     {0xE5, 136, U'\U0001FB90'}, {0xDE, 137, U'\U0001FB91'},
    {0xAF, 138, U'\U0001FB92'},
};

TEST(MultiviewSpectrumFontTest, TheDisplayTableBytesAndNoOthers) {
  int graphics = 0;
  for (int byte = 0; byte < 256; ++byte) {
    const Zx81Graphic* graphic = SpectrumFontGraphic(static_cast<std::uint8_t>(byte));
    const GraphicCase* expected = nullptr;
    for (const GraphicCase& c : kGraphicCases) {
      if (c.byte == byte)
        expected = &c;
    }
    if (expected == nullptr) {
      EXPECT_EQ(graphic, nullptr) << "byte " << byte;
      continue;
    }
    ++graphics;
    ASSERT_NE(graphic, nullptr) << "byte " << byte;
    EXPECT_EQ(graphic->code, expected->code) << "byte " << byte;
    EXPECT_EQ(graphic->terminal_character, expected->terminal) << "byte " << byte;
  }
  EXPECT_EQ(graphics, 19);  // twenty codes, 7 and 135 sharing 0xB6
}

TEST(MultiviewGraphicsTest, TwentyCodesWithTheirTerminalCharacters) {
  for (const GraphicCase& c : kGraphicCases) {
    ASSERT_NE(Zx81GraphicForCode(c.code), nullptr);
    EXPECT_EQ(Zx81GraphicForCode(c.code)->terminal_character, c.terminal);
  }
  // Code 135, never shown from a listing (its byte is drawn as code 7).
  ASSERT_NE(Zx81GraphicForCode(135), nullptr);
  EXPECT_EQ(Zx81GraphicForCode(135)->terminal_character, U'\u2597');
  for (int code : {0, 11, 63, 118, 128, 139, 255})
    EXPECT_EQ(Zx81GraphicForCode(static_cast<std::uint8_t>(code)), nullptr) << code;
}

// A graphic's 8x8 bitmap, one string a row, "#" for ink.
std::vector<std::string> Bitmap(std::uint8_t code) {
  const Zx81Graphic* graphic = Zx81GraphicForCode(code);
  std::vector<std::string> rows;
  for (int y = 0; y < 8; ++y) {
    std::string row;
    for (int x = 0; x < 8; ++x)
      row += GraphicInkAt(*graphic, x, y, 8) ? '#' : '.';
    rows.push_back(row);
  }
  return rows;
}

TEST(MultiviewGraphicInkTest, QuartersAndGreyChequers) {
  using Rows = std::vector<std::string>;
  EXPECT_EQ(Bitmap(1), (Rows{"####....", "####....", "####....", "####....", "........", "........",
                             "........", "........"}));
  EXPECT_EQ(Bitmap(6), (Rows{"....####", "....####", "....####", "....####", "####....", "####....",
                             "####....", "####...."}));
  EXPECT_EQ(Bitmap(8), (Rows{"#.#.#.#.", ".#.#.#.#", "#.#.#.#.", ".#.#.#.#", "#.#.#.#.", ".#.#.#.#",
                             "#.#.#.#.", ".#.#.#.#"}));
  EXPECT_EQ(Bitmap(9), (Rows{"........", "........", "........", "........", "#.#.#.#.", ".#.#.#.#",
                             "#.#.#.#.", ".#.#.#.#"}));
  EXPECT_EQ(Bitmap(10), (Rows{"#.#.#.#.", ".#.#.#.#", "#.#.#.#.", ".#.#.#.#", "........",
                              "........", "........", "........"}));
  EXPECT_EQ(Bitmap(137), (Rows{"########", "########", "########", "########", ".#.#.#.#",
                               "#.#.#.#.", ".#.#.#.#", "#.#.#.#."}));
}

TEST(MultiviewGraphicInkTest, EachInverseGraphicIsItsPartnerWithInkAndPaperSwapped) {
  for (int code = 1; code <= 10; ++code) {
    const Zx81Graphic& plain = *Zx81GraphicForCode(static_cast<std::uint8_t>(code));
    const Zx81Graphic& inverse = *Zx81GraphicForCode(static_cast<std::uint8_t>(code + 128));
    for (int size : {4, 7, 8, 16}) {
      for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
          ASSERT_NE(GraphicInkAt(plain, x, y, size), GraphicInkAt(inverse, x, y, size))
              << "code " << code << " size " << size << " at " << x << "," << y;
        }
      }
    }
  }
}

TEST(MultiviewGeometryTest, SmallSizesScaleToAReadableCell) {
  struct Case {
    int font_size, listing_pixels, scale;
  };
  for (const Case& c : {Case{8, 8, 2}, Case{4, 4, 4}, Case{5, 5, 4}, Case{15, 15, 2},
                        Case{16, 16, 1}, Case{64, 64, 1}, Case{1, 4, 4}, Case{99, 64, 1}}) {
    const ViewerCellGeometry g = ViewerCellGeometryFor(c.font_size);
    EXPECT_EQ(g.listing_pixels, c.listing_pixels) << c.font_size;
    EXPECT_EQ(g.scale, c.scale) << c.font_size;
    EXPECT_GE(g.pixels(), VIEWER_MIN_CELL_PIXELS);
  }
}

TEST(MultiviewRenderTest, BytesToCells) {
  const std::string r = Utf8(VIEWER_REPLACEMENT_CHARACTER);
  struct Case {
    std::string bytes;
    ViewerFont font;
    std::string cells;
    std::size_t lines;
    std::size_t width;
  };
  const ViewerFont s = ViewerFont::kSpectrum;
  const ViewerFont p = ViewerFont::kPlain;
  const Case cases[] = {
      {"", s, "", 0, 0},
      {"\n", s, "", 1, 0},
      {"A\nBC", s, "A|BC", 2, 2},
      {"A\n\n", s, "A|", 2, 1},
      {"\nQuenby\n", s, "|Quenby", 2, 6},
      // Inverse on and off, the short off form, inverse across a line end.
      {"\x1B[7mF\x1B[0m\x1B[7mR\x1B[0mO", s, "~F~RO", 1, 3},
      {"\x1B[7m \x1B[0m", s, "~ ", 1, 1},
      {"\x1B[7mA\nB\x1B[mC", s, "~A|~BC", 2, 2},
      {"\x1B[7m\n", s, "", 1, 0},
      {"A\n\x1B[0m", s, "A", 1, 1},
      // The graphics bytes with the Spectrum font, and as ISO 8859-1 without.
      {"\xB2\xB9\xB3\xB7\xBB\xAB\xB6\xA7\xF0\xD0", s, "{1}{2}{3}{4}{5}{6}{7}{8}{9}{10}", 1, 10},
      {"\xA1\xB5\xF8\xBE\xBC\xBD\xB6\xE5\xDE\xAF", s,
       "{129}{130}{131}{132}{133}{134}{7}{136}{137}{138}", 1, 10},
      {"\xB2\xB6\xDE", p, "\xC2\xB2\xC2\xB6\xC3\x9E", 1, 3},
      {"\x1B[7m\xB2\x1B[0m", s, "~{1}", 1, 1},
      // Other ISO 8859-1 characters are the same in both fonts.
      {"\xA3\xA9\xFF", s, "\xC2\xA3\xC2\xA9\xC3\xBF", 1, 3},
      // Tabs to the next stop of 8.
      {"\t|", s, "        |", 1, 9},
      {"ab\tc", s, "ab      c", 1, 9},
      {"abcdefgh\tX", s, "abcdefgh        X", 1, 17},
      // A carriage return before a line feed is dropped; others and every
      // other control character are shown as the replacement character.
      {"a\r\nb", s, "a|b", 2, 1},
      {"a\rb", s, "a" + r + "b", 1, 3},
      {std::string("\x00\x07\x7F\x85\x9F", 5), s, r + r + r + r + r, 1, 5},
      // An ESC that starts no inverse switch is shown, and what follows it
      // is text.
      {"\x1B[1mX", s, r + "[1mX", 1, 5},
      {"\x1B[7", s, r + "[7", 1, 3},
      {"\x1B", s, r, 1, 1},
  };
  for (const Case& c : cases) {
    const ViewerListing listing = RenderListing(c.bytes, c.font);
    EXPECT_EQ(Describe(listing), c.cells) << testing::PrintToString(c.bytes);
    EXPECT_EQ(listing.lines.size(), c.lines) << testing::PrintToString(c.bytes);
    EXPECT_EQ(listing.width, c.width) << testing::PrintToString(c.bytes);
  }
}

TEST(MultiviewTerminalTextTest, Utf8WithTheInverseSequencesPassedThrough) {
  struct Case {
    std::string bytes;
    ViewerFont font;
    std::string text;
  };
  const ViewerFont s = ViewerFont::kSpectrum;
  const Case cases[] = {
      {"", s, ""},
      {"\nLET A=1\n", s, "\nLET A=1\n"},
      {"no line end", s, "no line end"},
      // The listing's line 40 and 50 of the example: every graphic.
      {"PRINT \"\xB2\xB9\xB3\xB7\xBB\xAB\xB6\xA7\xF0\xD0\"", s,
       "PRINT \"\u2598\u259D\u2580\u2596\u258C\u259E\u259B\u2592\U0001FB8F\U0001FB8E\""},
      {"PRINT \"\xA1\xB5\xF8\xBE\xBC\xBD\xB6\xE5\xDE\xAF\"", s,
       "PRINT \"\u259F\u2599\u2584\u259C\u2590\u259A\u259B\U0001FB90\U0001FB91\U0001FB92\""},
      {"\xB2\xA3\xA9", ViewerFont::kPlain, "\u00B2\u00A3\u00A9"},
      // Inverse passed through as written, the inverse space 128 included.
      {"\x1B[7mF\x1B[0m\x1B[7mR\x1B[0m", s, "\x1B[7mF\x1B[0m\x1B[7mR\x1B[0m"},
      {"\x1B[7m \x1B[0m", s, "\x1B[7m \x1B[0m"},
      {"\x1B[mX", s, "\x1B[0mX"},
      // No line and no later output is left inverse.
      {"\x1B[7mA\nB\x1B[0m", s, "\x1B[7mA\x1B[0m\n\x1B[7mB\x1B[0m"},
      {"\x1B[7mA", s, "\x1B[7mA\x1B[0m"},
      // Nothing reaches the terminal raw that could steer it.
      {"\x1B]0;title\x07", s, "\uFFFD]0;title\uFFFD"},
      {"\x9B"
       "2J",
       s,
       "\uFFFD"
       "2J"},
      {"a\tb\r\n", s, "a       b\n"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(TerminalText(c.bytes, c.font), c.text) << testing::PrintToString(c.bytes);
}

TEST(MultiviewTerminalRowsTest, LongLinesWrap) {
  const std::string bytes = "\n" + std::string(5, 'a') + "\n" + std::string(80, 'b') + "\n" +
                            std::string(81, 'c') + "\n" + std::string(240, 'd');
  const ViewerListing listing = RenderListing(bytes, ViewerFont::kPlain);
  EXPECT_EQ(TerminalRows(listing, 80), 1u + 1 + 1 + 2 + 3);
  EXPECT_EQ(TerminalRows(listing, 0), 1u + 5 + 80 + 81 + 240);
  EXPECT_EQ(TerminalRows(RenderListing("", ViewerFont::kPlain), 80), 0u);
}

}  // namespace
}  // namespace multiview

#include "multiview/render.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace multiview {
namespace {

// The listing as one string: lines joined by "|", a graphic as "{code}", an
// inverse cell preceded by "~", characters in UTF-8.
std::string Describe(const ViewerListing& listing) {
  // No lines at all and one blank line both give an empty string, so a test that must tell them
  // apart also compares the line count.
  std::string out;
  for (std::size_t i = 0; i < listing.lines.size(); ++i) {
    // The separator goes before every line but the first, so a blank last line shows as a trailing
    // "|": "A\n\n" gives "A|".
    if (i > 0)
      out += '|';
    for (const ViewerCell& cell : listing.lines[i]) {
      // The mark is repeated for each inverse cell, so "~F~RO" is two inverse letters and a normal
      // one.
      if (cell.inverse)
        out += '~';
      // A non-zero graphic wins over the character, which is then left out of the text.
      if (cell.graphic != 0)
        out += "{" + std::to_string(cell.graphic) + "}";
      else
        AppendUtf8(cell.character, out);
    }
  }
  return out;
}

std::string Utf8(char32_t c) {
  // AppendUtf8 adds to a string it is given, so this wraps it for use inside an expression.
  std::string out;
  AppendUtf8(c, out);
  return out;
}

// The whole name has to match, with case ignored and ".font" optional; anything else falls back to
// the plain font without an error.
TEST(MultiviewFontTest, SpectrumInAnyCaseWithOrWithoutTheFontSuffix) {
  for (const char* name : {"Spectrum", "SPECTRUM", "spectrum", "Spectrum.font", "SPECTRUM.FONT"})
    EXPECT_EQ(ViewerFontFor(name), ViewerFont::kSpectrum) << name;
  // Near misses: one letter short, one character too many, a suffix cut short and a leading space.
  for (const char* name : {"", "Topaz", "Spectru", "Spectrum8", "Spectrum.fon", " Spectrum"})
    EXPECT_EQ(ViewerFontFor(name), ViewerFont::kPlain) << name;
}

// The display table's graphics bytes and the codes they stand for.
struct GraphicByte {
  std::uint8_t byte;
  std::uint8_t code;
};
// 0xB6 stands here as code 7 only, because a byte can give just one code. Code 135 looks the same
// in this font and so never comes out of a byte.
constexpr GraphicByte kGraphicBytes[] = {
    {0xB2, 1},   {0xB9, 2},   {0xB3, 3},   {0xB7, 4},   {0xBB, 5},   {0xAB, 6},   {0xB6, 7},
    {0xA7, 8},   {0xF0, 9},   {0xD0, 10},  {0xA1, 129}, {0xB5, 130}, {0xF8, 131}, {0xBE, 132},
    {0xBC, 133}, {0xBD, 134}, {0xE5, 136}, {0xDE, 137}, {0xAF, 138},
};

TEST(MultiviewSpectrumFontTest, TheDisplayTableBytesAndNoOthers) {
  int graphics = 0;
  // The counter is an int because a std::uint8_t would wrap from 255 to 0 and the loop would not
  // end.
  for (int byte = 0; byte < 256; ++byte) {
    // Zero means no graphic, which is what each byte outside the table has to give.
    std::uint8_t expected = 0;
    for (const GraphicByte& g : kGraphicBytes) {
      if (g.byte == byte)
        expected = g.code;
    }
    EXPECT_EQ(SpectrumFontGraphic(static_cast<std::uint8_t>(byte)), expected) << "byte " << byte;
    // Adds one for each byte that has a graphic, so a byte entered twice in the table would make
    // the total fall short of 19.
    graphics += expected != 0;
  }
  EXPECT_EQ(graphics, 19);  // twenty codes, 7 and 135 sharing 0xB6
}

// The two styles differ only for codes 9, 10, 136, 137 and 138, the grey halves. Code 135 is
// tested here although no byte produces it.
TEST(MultiviewTerminalGraphicTest, ExactAndSimpleCharacters) {
  struct Case {
    std::uint8_t code;
    const char* exact;
    const char* simple;
  };
  // The simple style loses information: codes 9, 131 and 138 all become U+2584, so such text
  // cannot be turned back into codes.
  const Case cases[] = {
      {1, "\u2598", "\u2598"},       {2, "\u259D", "\u259D"},       {3, "\u2580", "\u2580"},
      {4, "\u2596", "\u2596"},       {5, "\u258C", "\u258C"},       {6, "\u259E", "\u259E"},
      {7, "\u259B", "\u259B"},       {8, "\u2592", "\u2592"},       {9, "\U0001FB8F", "\u2584"},
      {10, "\U0001FB8E", "\u2580"},  {129, "\u259F", "\u259F"},     {130, "\u2599", "\u2599"},
      {131, "\u2584", "\u2584"},     {132, "\u259C", "\u259C"},     {133, "\u2590", "\u2590"},
      {134, "\u259A", "\u259A"},     {135, "\u2597", "\u2597"},     {136, "\U0001FB90", "\u2592"},
      {137, "\U0001FB91", "\u2580"}, {138, "\U0001FB92", "\u2584"},
  };
  for (const Case& c : cases) {
    // The code is widened to int because a std::uint8_t would be printed as a character.
    EXPECT_EQ(TerminalGraphic(c.code, ViewerGlyphs::kExact), c.exact) << int{c.code};
    EXPECT_EQ(TerminalGraphic(c.code, ViewerGlyphs::kSimple), c.simple) << int{c.code};
  }
}

// A glyph as eight rows of '#' (ink) and '.' (paper).
std::vector<std::string> GlyphRows(const zxfont::Glyph& glyph) {
  std::vector<std::string> rows;
  // Rows run from top to bottom and columns from left to right, so a failed comparison prints the
  // glyph in its own shape.
  for (int y = 0; y < zxfont::kGlyphSize; ++y) {
    std::string row;
    for (int x = 0; x < zxfont::kGlyphSize; ++x)
      row += zxfont::IsInk(glyph, x, y) ? '#' : '.';
    rows.push_back(row);
  }
  return rows;
}

// Inverse swaps ink and paper over all 64 pixels, border included, for characters and graphics
// alike. Graphic 3 inks the upper four rows, and its inverse inks the lower four.
TEST(MultiviewCellGlyphTest, CharactersGraphicsInverseAndReplacement) {
  using Rows = std::vector<std::string>;
  struct Case {
    ViewerCell cell;
    Rows rows;
  };
  // The last two cases expect equal rows: U+0085 has no glyph of its own and is drawn as the
  // replacement character.
  const Case cases[] = {
      {{0, U'A', false},
       {"........", "..####..", ".#....#.", ".#....#.", ".######.", ".#....#.", ".#....#.",
        "........"}},
      {{0, U'A', true},
       {"########", "##....##", "#.####.#", "#.####.#", "#......#", "#.####.#", "#.####.#",
        "########"}},
      {{0, U'_', false},
       {"........", "........", "........", "........", "........", "........", "........",
        ".######."}},
      {{0, U' ', true},
       {"########", "########", "########", "########", "########", "########", "########",
        "########"}},
      {{3, U' ', false},
       {"########", "########", "########", "########", "........", "........", "........",
        "........"}},
      {{3, U' ', true},
       {"........", "........", "........", "........", "########", "########", "########",
        "########"}},
      {{133, U' ', false},
       {"....####", "....####", "....####", "....####", "....####", "....####", "....####",
        "....####"}},
      {{0, VIEWER_REPLACEMENT_CHARACTER, false},
       {"........", ".#....#.", "..####..", ".###..#.", ".##.###.", ".######.", ".##.###.",
        "........"}},
      {{0, U'\x85', false},
       {"........", ".#....#.", "..####..", ".###..#.", ".##.###.", ".######.", ".##.###.",
        "........"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GlyphRows(CellGlyph(c.cell)), c.rows)
        << int{c.cell.graphic} << " " << static_cast<unsigned>(c.cell.character) << " "
        << c.cell.inverse;
  }
}

// The scale is the size divided by 4, with halves rounded up, then held within 1 to 16. Size 6
// gives 1.5 and so 2, size 9 gives 2.25 and so 2, and size 10 gives 2.5 and so 3. Size 1 is raised
// to 1 and size 99 is cut to 16.
TEST(MultiviewGeometryTest, FontSizeOverFourRoundedGlyphPixels) {
  struct Case {
    int font_size, scale, pixels;
  };
  for (const Case& c :
       {Case{4, 1, 8}, Case{5, 1, 8}, Case{6, 2, 16}, Case{7, 2, 16}, Case{8, 2, 16},
        Case{9, 2, 16}, Case{10, 3, 24}, Case{15, 4, 32}, Case{16, 4, 32}, Case{17, 4, 32},
        Case{18, 5, 40}, Case{64, 16, 128}, Case{1, 1, 8}, Case{99, 16, 128}}) {
    const ViewerCellGeometry g = ViewerCellGeometryFor(c.font_size);
    // Both values are checked because a cell is always 8 glyph pixels wide, so the pixels must
    // come out as 8 times the scale.
    EXPECT_EQ(g.scale, c.scale) << c.font_size;
    EXPECT_EQ(g.pixels(), c.pixels) << c.font_size;
  }
}

TEST(MultiviewRenderTest, BytesToCells) {
  const std::string r = Utf8(VIEWER_REPLACEMENT_CHARACTER);
  // The width is that of the longest line, counted in cells after tabs are expanded and inverse
  // switches removed.
  struct Case {
    std::string bytes;
    ViewerFont font;
    std::string cells;
    std::size_t lines;
    std::size_t width;
  };
  const ViewerFont s = ViewerFont::kSpectrum;
  const ViewerFont p = ViewerFont::kPlain;
  // A line feed ends a line and does not open another, so "A\n" followed by a switch is still one
  // line. A tab at a stop moves on a full 8 cells: after "abcdefgh" it fills columns 8 to 15 and X
  // is the 17th cell. The control bytes are given with their length because the first is NUL,
  // which would otherwise end the string.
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
    // PrintToString escapes control bytes, so a failure message does not itself switch the
    // terminal to inverse.
    EXPECT_EQ(Describe(listing), c.cells) << testing::PrintToString(c.bytes);
    EXPECT_EQ(listing.lines.size(), c.lines) << testing::PrintToString(c.bytes);
    EXPECT_EQ(listing.width, c.width) << testing::PrintToString(c.bytes);
  }
}

// Switches are kept as written, even an off followed at once by an on, but the short off form
// comes out as the full one. An inverse run that crosses a line end is closed before the line feed
// and opened again after it.
TEST(MultiviewTerminalTextTest, Utf8WithTheInverseSequencesPassedThrough) {
  struct Case {
    std::string bytes;
    ViewerFont font;
    std::string text;
  };
  const ViewerFont s = ViewerFont::kSpectrum;
  // The literal with "\x9B" is split in two because a hex escape takes in every hex digit that
  // follows, and the 2 would become part of it.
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

TEST(MultiviewTerminalTextTest, SimpleGlyphsForTheGreyHalves) {
  struct Case {
    std::string bytes;
    ViewerFont font;
    std::string text;
  };
  // 0xF0 is code 9 and turns into U+2584 here, where the exact style gives U+1FB8F. The inverse
  // switches around it stay in place.
  const Case cases[] = {
      // Line 40 and 50 of the example: only the grey halves change.
      {"\xB2\xB9\xB3\xB7\xBB\xAB\xB6\xA7\xF0\xD0", ViewerFont::kSpectrum,
       "\u2598\u259D\u2580\u2596\u258C\u259E\u259B\u2592\u2584\u2580"},
      {"\xA1\xB5\xF8\xBE\xBC\xBD\xB6\xE5\xDE\xAF", ViewerFont::kSpectrum,
       "\u259F\u2599\u2584\u259C\u2590\u259A\u259B\u2592\u2580\u2584"},
      {"\x1B[7m\xF0\x1B[0m\n", ViewerFont::kSpectrum, "\x1B[7m\u2584\x1B[0m\n"},
      // Without the Spectrum font the bytes are characters, as with EXACT.
      {"\xF0\xD0\xE5", ViewerFont::kPlain, "\u00F0\u00D0\u00E5"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TerminalText(c.bytes, c.font, ViewerGlyphs::kSimple), c.text)
        << testing::PrintToString(c.bytes);
  }
}

// Which texts are read as UTF-8: well-formed, with one character of more
// than one byte at least. The suite's listings (ISO 8859-1 with the
// Spectrum font's bytes) are not.
TEST(MultiviewUtf8Test, WhichTextsAreUtf8) {
  struct Case {
    std::string bytes;
    bool utf8;
  };
  const Case cases[] = {
      {"", false},
      {"10 PRINT \"HOP\"\n", false},
      {"\xC2\xA3", true},
      {"30 PRINT \"\xE2\x96\x98\"\n", true},
      {"\xF0\x9F\xAE\x8F", true},
      {"\xF4\x8F\xBF\xBF", true},
      // A listing: the copyright sign and graphics bytes alone.
      {"   \xA9 1999 Ardley\n", false},
      {"PRINT \"\xB2\xB9\xB3\"", false},
      // Well-formed UTF-8 with a stray byte somewhere is not UTF-8 text.
      {"\xC2\xA3 and \xA3", false},
      {"\x80", false},
      {"\xC3", false},
      {"\xE2\x96", false},
      {"\xC0\xAF", false},
      {"\xC1\xBF", false},
      {"\xE0\x80\xAF", false},
      {"\xF0\x80\x80\xAF", false},
      {"\xED\xA0\x80", false},
      {"\xF4\x90\x80\x80", false},
      {"\xF5\x80\x80\x80", false},
      {"\xFF", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(IsMultiByteUtf8(c.bytes), c.utf8) << testing::PrintToString(c.bytes);
}

// A UTF-8 text (zxbasic's) is one cell per character, in the window and in
// the terminal: the ZX81 graphics' characters as those graphics, other
// characters as themselves, controls as the replacement character; the
// Spectrum font's bytes mean nothing in it.
TEST(MultiviewUtf8Test, OneCellPerCharacter) {
  const std::string r = Utf8(VIEWER_REPLACEMENT_CHARACTER);
  struct Case {
    std::string bytes;
    std::string cells;
    std::string terminal;
  };
  const Case cases[] = {
      {"70 PRINT \"\xC2\xA3\"\n", "70 PRINT \"\xC2\xA3\"", "70 PRINT \"\xC2\xA3\"\n"},
      // zxbasic's line 40 and 50 of the example: every graphic.
      {"40 PRINT \"\u2598\u259D\u2580\u2596\u258C\u259E\u259B\u2592\U0001FB8F\U0001FB8E\"",
       "40 PRINT \"{1}{2}{3}{4}{5}{6}{7}{8}{9}{10}\"",
       "40 PRINT \"\u2598\u259D\u2580\u2596\u258C\u259E\u259B\u2592\U0001FB8F\U0001FB8E\""},
      {"\u259F\u2599\u2584\u259C\u2590\u259A\u2597\U0001FB90\U0001FB91\U0001FB92",
       "{129}{130}{131}{132}{133}{134}{135}{136}{137}{138}",
       "\u259F\u2599\u2584\u259C\u2590\u259A\u2597\U0001FB90\U0001FB91\U0001FB92"},
      // The superscript two is a character here, not the byte of graphic 1.
      {"\xC2\xB2 \xC3\xA9", "\xC2\xB2 \xC3\xA9", "\xC2\xB2 \xC3\xA9"},
      // Tabs, line ends and the inverse switches as in a listing.
      {"\xC2\xA3\tX\r\n\x1B[7m\xC3\xA9\x1B[0m", "\xC2\xA3       X|~\xC3\xA9",
       "\xC2\xA3       X\n\x1B[7m\xC3\xA9\x1B[0m"},
      // C1 controls written in UTF-8 never reach a terminal raw.
      {"\xC2\x9B"
       "2J\xC2\xA3",
       r + "2J\xC2\xA3", r + "2J\xC2\xA3"},
  };
  for (const Case& c : cases) {
    for (const ViewerFont font : {ViewerFont::kSpectrum, ViewerFont::kPlain}) {
      EXPECT_EQ(Describe(RenderListing(c.bytes, font)), c.cells) << testing::PrintToString(c.bytes);
      EXPECT_EQ(TerminalText(c.bytes, font), c.terminal) << testing::PrintToString(c.bytes);
    }
  }
  // The terminal's simple glyphs stand in for the grey halves of UTF-8 text
  // too.
  EXPECT_EQ(TerminalText("\U0001FB8F\U0001FB8E", ViewerFont::kPlain, ViewerGlyphs::kSimple),
            "\u2584\u2580");
  // The window draws a UTF-8 pound sign with the pound sign's glyph.
  const ViewerListing pound = RenderListing("\xC2\xA3", ViewerFont::kSpectrum);
  ASSERT_EQ(pound.lines.size(), 1u);
  ASSERT_EQ(pound.lines[0].size(), 1u);
  EXPECT_EQ(CellGlyph(pound.lines[0][0]), *zxfont::Latin1Glyph(0xA3));
}

// A line takes its width divided by the terminal's, rounded up, and at least one row. At 80
// columns, 80 characters fit one row, 81 need two and 240 exactly three. A width of 0 counts as
// one column, which also keeps the division valid.
TEST(MultiviewTerminalRowsTest, LongLinesWrap) {
  // The last line has no line feed and still has to be counted.
  const std::string bytes = "\n" + std::string(5, 'a') + "\n" + std::string(80, 'b') + "\n" +
                            std::string(81, 'c') + "\n" + std::string(240, 'd');
  const ViewerListing listing = RenderListing(bytes, ViewerFont::kPlain);
  EXPECT_EQ(TerminalRows(listing, 80), 1u + 1 + 1 + 2 + 3);
  EXPECT_EQ(TerminalRows(listing, 0), 1u + 5 + 80 + 81 + 240);
  EXPECT_EQ(TerminalRows(RenderListing("", ViewerFont::kPlain), 80), 0u);
}

}  // namespace
}  // namespace multiview

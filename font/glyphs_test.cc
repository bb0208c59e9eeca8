#include "font/glyphs.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "testing/test_files.h"
#include "zx81/characters.h"

namespace zxfont {
namespace {

// A glyph as eight rows of '#' (ink) and '.' (paper).
std::vector<std::string> Rows(const Glyph& glyph) {
  // Rows of text make a failed comparison print both pictures instead of eight numbers.
  std::vector<std::string> rows;
  for (int y = 0; y < kGlyphSize; ++y) {
    std::string row;
    for (int x = 0; x < kGlyphSize; ++x)
      row += IsInk(glyph, x, y) ? '#' : '.';
    rows.push_back(row);
  }
  return rows;
}

using RowList = std::vector<std::string>;

// There is no upper bound, so the code must be at most 255; 0x7F to 0x9F fall between the two
// ranges.
bool Printable(int code) {
  return (code >= 0x20 && code <= 0x7E) || code >= 0xA0;
}

TEST(FontFileTest, EveryGlyphIsEightRowsOfEight) {
  const auto text = zxtest::ReadFile(ZX_SOURCE_DIR "/font/charset.txt");
  ASSERT_TRUE(text.has_value());
  std::istringstream lines(*text);
  std::string line;
  int headers = 0;
  int number = 0;
  // Blank lines and comments are skipped only between glyphs. The eight lines after a header are
  // taken as they come, so a glyph one row short swallows the line after it and fails the size or
  // character check, and a ninth row fails as a bad header.
  while (std::getline(lines, line)) {
    ++number;
    if (line.empty() || line.starts_with("//"))
      continue;
    ASSERT_TRUE(line.starts_with("0x") || line.starts_with("ZX81 0x") || line.starts_with("U+FFFD"))
        << "line " << number << ": " << line;
    ++headers;
    for (int row = 0; row < kGlyphSize; ++row) {
      // This must be an assertion that ends the test: after a failed read there is no row to
      // check.
      ASSERT_TRUE(std::getline(lines, line)) << "the file ends inside " << headers;
      ++number;
      EXPECT_EQ(line.size(), 8u) << "line " << number;
      EXPECT_EQ(line.find_first_not_of("#."), std::string::npos) << "line " << number;
    }
  }
  // 95 + 96 printable characters, 10 graphics, the replacement.
  EXPECT_EQ(headers, 95 + 96 + 10 + 1);
}

TEST(FontGlyphTest, EveryPrintableCharacterHasOneAndNoControlCode) {
  for (int code = 0; code < 256; ++code)
    EXPECT_EQ(Latin1Glyph(static_cast<std::uint8_t>(code)) != nullptr, Printable(code)) << code;
}

TEST(FontGlyphTest, NoTwoGlyphsAlikeButTheTwoSpaces) {
  // Each glyph is kept with a label, which names the pair in a failure and also picks out the one
  // pair allowed to match.
  std::vector<std::pair<std::string, Glyph>> glyphs;
  for (int code = 0; code < 256; ++code) {
    if (const Glyph* glyph = Latin1Glyph(static_cast<std::uint8_t>(code)))
      glyphs.emplace_back("character " + std::to_string(code), *glyph);
    if (const Glyph* glyph = Zx81GraphicGlyph(static_cast<std::uint8_t>(code)))
      glyphs.emplace_back("graphic " + std::to_string(code), *glyph);
  }
  glyphs.emplace_back("replacement", ReplacementGlyph());
  // 191 printable characters, the twenty graphics including the inverse ones, and the replacement
  // make 212.
  ASSERT_EQ(glyphs.size(), 191u + 20 + 1);
  for (std::size_t i = 0; i < glyphs.size(); ++i) {
    for (std::size_t j = i + 1; j < glyphs.size(); ++j) {
      // Codes were added in rising order and j is always above i, so character 32 can only be the
      // first of the pair and 160 the second.
      const bool spaces = glyphs[i].first == "character 32" && glyphs[j].first == "character 160";
      EXPECT_EQ(glyphs[i].second == glyphs[j].second, spaces)
          << glyphs[i].first << " and " << glyphs[j].first;
    }
  }
  // A value-initialised glyph is all zero bits, hence all paper. As the loop found the two spaces
  // equal, this covers character 160 too.
  EXPECT_EQ(*Latin1Glyph(' '), Glyph{});
}

TEST(FontGlyphTest, KnownGlyphs) {
  struct Case {
    std::uint8_t code;
    RowList rows;
  };
  const Case cases[] = {
      {'A',
       {"........", "..####..", ".#....#.", ".#....#.", ".######.", ".#....#.", ".#....#.",
        "........"}},
      {'_',
       {"........", "........", "........", "........", "........", "........", "........",
        ".######."}},
      {'g',
       {"........", "........", "........", "..#####.", ".#....#.", "..#####.", "......#.",
        "..####.."}},
      {0xA3,
       {"........", "...###..", "..#...#.", ".####...", "..#.....", "..#.....", ".######.",
        "........"}},
      {0xC9,
       {"....#...", "...#....", ".######.", ".#......", ".#####..", ".#......", ".######.",
        "........"}},
  };
  // The lookup is dereferenced without a check, so a row added to the table must use a printable
  // code.
  for (const Case& c : cases)
    EXPECT_EQ(Rows(*Latin1Glyph(c.code)), c.rows) << int{c.code};
  EXPECT_EQ(Rows(ReplacementGlyph()), (RowList{"........", ".#....#.", "..####..", ".###..#.",
                                               ".##.###.", ".######.", ".##.###.", "........"}));
}

// The ZX81 look: a blank column at both edges of every character but T and
// Y, whose arms the machine draws into column 0; a blank top row but over
// the accented capitals, the ring of the small a and the rings of the
// copyright and registered signs; a blank bottom row but under the
// descenders and the dollar sign's stroke; and no stroke wider than two
// pixels.
TEST(FontGlyphTest, BlankEdgesAndThinStrokes) {
  const std::set<int> top_row = {0xA9, 0xAE, 0xC0, 0xC1, 0xC2, 0xC3, 0xC4, 0xC5, 0xC8, 0xC9,
                                 0xCA, 0xCB, 0xCC, 0xCD, 0xCE, 0xCF, 0xD1, 0xD2, 0xD3, 0xD4,
                                 0xD5, 0xD6, 0xD9, 0xDA, 0xDB, 0xDC, 0xDD, 0xE5};
  const std::set<int> bottom_row = {'$',  ',',  ';',  '_',  'g',  'j',  'p',  'q', 'y',
                                    0xA7, 0xB5, 0xB8, 0xC7, 0xE7, 0xFD, 0xFE, 0xFF};
  const std::set<int> left_column = {'T', 'Y'};
  for (int code = 0; code < 256; ++code) {
    const Glyph* glyph = Latin1Glyph(static_cast<std::uint8_t>(code));
    if (glyph == nullptr)
      continue;
    const RowList rows = Rows(*glyph);
    for (const std::string& row : rows) {
      if (!left_column.contains(code)) {
        EXPECT_EQ(row.front(), '.') << code;
      }
      EXPECT_EQ(row.back(), '.') << code;
    }
    if (left_column.contains(code)) {
      EXPECT_EQ(rows[1].front(), '#') << code;
    }
    EXPECT_EQ(rows.front() != "........", top_row.contains(code)) << code;
    EXPECT_EQ(rows.back() != "........", bottom_row.contains(code)) << code;
    for (int y = 0; y + 3 <= kGlyphSize; ++y) {
      for (int x = 0; x + 3 <= kGlyphSize; ++x) {
        bool solid = true;
        for (int dy = 0; dy < 3; ++dy)
          for (int dx = 0; dx < 3; ++dx)
            solid = solid && IsInk(*glyph, x + dx, y + dy);
        EXPECT_FALSE(solid) << code << ": a 3x3 blot at " << x << "," << y;
      }
    }
  }
}

// A few of the ZX81's own glyphs, written out: the zero's diagonal, the
// one-pixel stems of 1, I and T (T's arm from column 0), and signs whose
// shapes are the machine's.
TEST(FontZx81LookTest, GlyphsAsTheMachineDrawsThem) {
  struct Case {
    std::uint8_t code;
    RowList rows;
  };
  const Case cases[] = {
      {'0',
       {"........", "..####..", ".#...##.", ".#..#.#.", ".#.#..#.", ".##...#.", "..####..",
        "........"}},
      {'1',
       {"........", "...##...", "..#.#...", "....#...", "....#...", "....#...", "..#####.",
        "........"}},
      {'I',
       {"........", "..#####.", "....#...", "....#...", "....#...", "....#...", "..#####.",
        "........"}},
      {'T',
       {"........", "#######.", "...#....", "...#....", "...#....", "...#....", "...#....",
        "........"}},
      {'$',
       {"........", "....#...", "..#####.", "..#.#...", "..#####.", "....#.#.", "..#####.",
        "....#..."}},
      {'+',
       {"........", "........", "....#...", "....#...", "..#####.", "....#...", "....#...",
        "........"}},
      {':',
       {"........", "........", "........", "...#....", "........", "........", "...#....",
        "........"}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Rows(*Latin1Glyph(c.code)), c.rows) << c.code;
}

// The glyph sheet of the machine, when it lies beside the project: per code
// 0 to 63 a header "code N 0xNN  'c' U+XXXX NAME" and eight rows. Every
// code's cell, and its inverse 128 above, is the sheet's glyph.
TEST(FontZx81LookTest, EveryCodeMatchesTheMachinesSheet) {
  const auto sheet = zxtest::ReadFile(ZX_GLYPH_SHEET);
  if (!sheet.has_value())
    GTEST_SKIP() << "no glyph sheet at " << ZX_GLYPH_SHEET;
  std::istringstream lines(*sheet);
  std::string line;
  std::set<int> seen;
  while (std::getline(lines, line)) {
    if (!line.starts_with("code "))
      continue;
    const int code = std::stoi(line.substr(5));
    ASSERT_TRUE(code >= 0 && code < 64) << line;
    RowList rows;
    for (int row = 0; row < kGlyphSize && std::getline(lines, line); ++row)
      rows.push_back(line);
    ASSERT_EQ(rows.size(), 8u) << "the sheet ends inside code " << code;
    const auto cell = Zx81CharacterGlyph(static_cast<std::uint8_t>(code));
    ASSERT_TRUE(cell.has_value()) << code;
    EXPECT_EQ(Rows(*cell), rows) << "code " << code;
    const auto inverse = Zx81CharacterGlyph(static_cast<std::uint8_t>(code + 128));
    ASSERT_TRUE(inverse.has_value()) << code + 128;
    EXPECT_EQ(*inverse, Inverted(*cell)) << "code " << code + 128;
    seen.insert(code);
  }
  EXPECT_EQ(seen.size(), 64u);
}

TEST(FontGraphicTest, QuartersAndGreyChequers) {
  struct Case {
    std::uint8_t code;
    RowList rows;
  };
  // Code 1 is ink in the top left quarter only. Codes 136 and 137 are 8 and 9 with every pixel
  // swapped, so the chequer starts with paper and the empty half of 9 becomes solid.
  const Case cases[] = {
      {1,
       {"####....", "####....", "####....", "####....", "........", "........", "........",
        "........"}},
      {6,
       {"....####", "....####", "....####", "....####", "####....", "####....", "####....",
        "####...."}},
      {8,
       {"#.#.#.#.", ".#.#.#.#", "#.#.#.#.", ".#.#.#.#", "#.#.#.#.", ".#.#.#.#", "#.#.#.#.",
        ".#.#.#.#"}},
      {9,
       {"........", "........", "........", "........", "#.#.#.#.", ".#.#.#.#", "#.#.#.#.",
        ".#.#.#.#"}},
      {10,
       {"#.#.#.#.", ".#.#.#.#", "#.#.#.#.", ".#.#.#.#", "........", "........", "........",
        "........"}},
      {135,
       {"........", "........", "........", "........", "....####", "....####", "....####",
        "....####"}},
      {136,
       {".#.#.#.#", "#.#.#.#.", ".#.#.#.#", "#.#.#.#.", ".#.#.#.#", "#.#.#.#.", ".#.#.#.#",
        "#.#.#.#."}},
      {137,
       {"########", "########", "########", "########", ".#.#.#.#", "#.#.#.#.", ".#.#.#.#",
        "#.#.#.#."}},
  };
  for (const Case& c : cases) {
    ASSERT_NE(Zx81GraphicGlyph(c.code), nullptr) << int{c.code};
    EXPECT_EQ(Rows(*Zx81GraphicGlyph(c.code)), c.rows) << int{c.code};
  }
  // The codes just outside both ranges, 0 and 11, 128 and 139, are included; 0 and 128 are the
  // space and its inverse, which are characters but not graphics.
  for (int code : {0, 11, 12, 63, 128, 139, 255})
    EXPECT_EQ(Zx81GraphicGlyph(static_cast<std::uint8_t>(code)), nullptr) << code;
}

// The drawn graphics agree with the shapes the ZX81 character set gives.
TEST(FontGraphicTest, EveryGraphicHasTheShapeOfItsCode) {
  for (int code = 0; code < 256; ++code) {
    if (!zx81::IsZx81Graphic(static_cast<std::uint8_t>(code)))
      continue;
    const Glyph& glyph = *Zx81GraphicGlyph(static_cast<std::uint8_t>(code));
    const zx81::Zx81GraphicShape shape =
        zx81::Zx81GraphicQuadrants(static_cast<std::uint8_t>(code));
    for (int y = 0; y < kGlyphSize; ++y) {
      for (int x = 0; x < kGlyphSize; ++x) {
        const bool even = (x + y) % 2 == 0;
        bool ink = false;
        switch (shape[(y < 4 ? 0 : 2) + (x < 4 ? 0 : 1)]) {
          case zx81::Zx81Quadrant::kPaper:
            ink = false;
            break;
          case zx81::Zx81Quadrant::kInk:
            ink = true;
            break;
          case zx81::Zx81Quadrant::kGrey:
            ink = even;
            break;
          case zx81::Zx81Quadrant::kInverseGrey:
            ink = !even;
            break;
        }
        ASSERT_EQ(IsInk(glyph, x, y), ink) << "code " << code << " at " << x << "," << y;
      }
    }
  }
}

TEST(FontZx81CharacterTest, CodesToCells) {
  struct Case {
    std::uint8_t code;
    std::optional<Glyph> cell;
  };
  const Glyph a = *Latin1Glyph('A');
  // Code 166 is 38 + 128, the inverse A: its second row ..####.. is 0x3C, which inverts to 0xC3.
  // The empty results sample both ranges without characters, 64 to 127 and 192 to 255, including
  // their edges at 64, 127, 192 and 255.
  const Case cases[] = {
      {0, *Latin1Glyph(' ')},
      {1, *Zx81GraphicGlyph(1)},
      {11, *Latin1Glyph('"')},
      {12, *Latin1Glyph(0xA3)},
      {27, *Latin1Glyph('.')},
      {28, *Latin1Glyph('0')},
      {38, a},
      {63, *Latin1Glyph('Z')},
      {128, Glyph{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
      {129, *Zx81GraphicGlyph(129)},
      {166, Glyph{0xFF, 0xC3, 0xBD, 0xBD, 0x81, 0xBD, 0xBD, 0xFF}},
      {64, std::nullopt},
      {118, std::nullopt},
      {127, std::nullopt},
      {192, std::nullopt},
      {255, std::nullopt},
  };
  // Comparing optionals covers both kinds of row: an empty one equals only another empty one, so a
  // glyph returned for code 64 fails just as a missing one for 38 does.
  for (const Case& c : cases)
    EXPECT_EQ(Zx81CharacterGlyph(c.code), c.cell) << int{c.code};
  // The same bytes as for code 166, so a fault in Inverted itself shows apart from one in the code
  // lookup.
  EXPECT_EQ(Inverted(a), (Glyph{0xFF, 0xC3, 0xBD, 0xBD, 0x81, 0xBD, 0xBD, 0xFF}));
}

}  // namespace
}  // namespace zxfont

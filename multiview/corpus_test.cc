// Every listing quenby writes of the real-program corpus, and every BASIC
// text zxbasic writes of it, laid out as cells in both fonts and shown by
// the program in the terminal: what each rendering must hold.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "multiview/render.h"
#include "testing/run_program.h"
#include "testing/test_files.h"

namespace multiview {
namespace {

// The bytes at which the Spectrum font draws the graphics, and their codes.
std::uint8_t GraphicOfByte(std::uint8_t byte) {
  switch (byte) {
    case 0xB2:
      return 1;
    case 0xB9:
      return 2;
    case 0xB3:
      return 3;
    case 0xB7:
      return 4;
    case 0xBB:
      return 5;
    case 0xAB:
      return 6;
    case 0xB6:
      return 7;
    case 0xA7:
      return 8;
    case 0xF0:
      return 9;
    case 0xD0:
      return 10;
    case 0xA1:
      return 129;
    case 0xB5:
      return 130;
    case 0xF8:
      return 131;
    case 0xBE:
      return 132;
    case 0xBC:
      return 133;
    case 0xBD:
      return 134;
    case 0xE5:
      return 136;
    case 0xDE:
      return 137;
    case 0xAF:
      return 138;
    default:
      return 0;
  }
}

// One line of a listing as the lister wrote it, the inverse switches taken
// out: its bytes, and for each byte whether it lies inside ESC "[7m" ...
// ESC "[0m". (A quenby listing holds no tab, no carriage return and no other
// control byte, so each byte is one cell.)
struct PlainLine {
  std::string bytes;
  std::vector<bool> inverse;
};

std::vector<PlainLine> SplitListing(const std::string& listing) {
  std::vector<PlainLine> lines(1);
  bool inverse = false;
  for (std::size_t i = 0; i < listing.size(); ++i) {
    if (listing.compare(i, 4, "\x1B[7m") == 0 || listing.compare(i, 4, "\x1B[0m") == 0) {
      inverse = listing[i + 2] == '7';
      i += 3;
    } else if (listing[i] == '\n') {
      lines.emplace_back();
    } else {
      lines.back().bytes += listing[i];
      lines.back().inverse.push_back(inverse);
    }
  }
  if (lines.back().bytes.empty())
    lines.pop_back();  // the final line feed starts no line
  return lines;
}

std::string CellText(const std::vector<ViewerCell>& line) {
  std::string text;
  for (const ViewerCell& cell : line)
    text += static_cast<char>(cell.character);
  return text;
}

TEST(MultiviewCorpusTest, EveryQuenbyListingRendersWhatItHolds) {
  const std::vector<std::string> programs = zxtest::CorpusFiles("zx81");
  if (programs.empty())
    GTEST_SKIP() << "no corpus at " << ZX_CORPUS_DIR;
  zxtest::TempDir dir;
  const std::string listing = dir.Path("listing.txt");
  std::size_t graphics = 0;
  std::size_t inverse_cells = 0;
  std::size_t listed = 0;
  for (const std::string& program : programs) {
    SCOPED_TRACE(program);
    std::remove(listing.c_str());
    const zxtest::Run quenby = zxtest::RunProgram("quenby", {program, listing});
    const auto bytes = zxtest::ReadFile(listing);
    if (quenby.code != 0 || !bytes) {
      EXPECT_NE(quenby.code, 0) << "listed, but no listing file";
      continue;
    }
    ++listed;
    const std::vector<PlainLine> expected = SplitListing(*bytes);
    ASSERT_GE(expected.size(), 3u);
    EXPECT_EQ(expected[1].bytes, "Quenby 2.2 by Ardley");
    EXPECT_EQ(expected.back().bytes, "----- END OF LISTING -----");

    for (ViewerFont font : {ViewerFont::kPlain, ViewerFont::kSpectrum}) {
      const ViewerListing cells = RenderListing(*bytes, font);
      ASSERT_EQ(cells.lines.size(), expected.size());
      for (std::size_t row = 0; row < expected.size(); ++row) {
        const auto& line = cells.lines[row];
        const PlainLine& want = expected[row];
        ASSERT_EQ(line.size(), want.bytes.size()) << "line " << row;
        for (std::size_t column = 0; column < line.size(); ++column) {
          const auto byte = static_cast<std::uint8_t>(want.bytes[column]);
          const std::uint8_t graphic = font == ViewerFont::kSpectrum ? GraphicOfByte(byte) : 0;
          ASSERT_EQ(line[column].graphic, graphic) << "line " << row << " column " << column;
          ASSERT_EQ(line[column].character, static_cast<char32_t>(byte))
              << "line " << row << " column " << column;
          ASSERT_EQ(line[column].inverse, want.inverse[column])
              << "line " << row << " column " << column;
          graphics += graphic != 0;
          inverse_cells += line[column].inverse;
        }
      }
      EXPECT_EQ(CellText(cells.lines.back()), "----- END OF LISTING -----");
    }

    // The program shows it in the terminal as the rendering core writes it,
    // ending with the end marker, nothing on its error stream.
    zxtest::RunOptions options;
    options.env = {"DISPLAY"};
    const zxtest::Run shown = zxtest::RunProgram(
        "multiview", {listing, "FONTNAME", "Spectrum", "FONTSIZE", "8"}, options);
    EXPECT_EQ(shown.code, 0);
    EXPECT_EQ(shown.err, "");
    EXPECT_EQ(shown.out, TerminalText(*bytes, ViewerFont::kSpectrum));
    EXPECT_TRUE(shown.out.ends_with("\n----- END OF LISTING -----\n"));
  }
  EXPECT_GT(listed, 100u);
  // The corpus has block graphics and inverse text.
  EXPECT_GT(graphics, 0u);
  EXPECT_GT(inverse_cells, 0u);
}

// Every BASIC text zxbasic writes of the corpus that holds a character of
// more than one byte is shown as the UTF-8 it is: in the terminal the same
// text again, laid out with no replacement character.
TEST(MultiviewCorpusTest, EveryZxbasicTextShowsAsItsUtf8) {
  const std::vector<std::string> programs = zxtest::CorpusFiles("zx81");
  if (programs.empty())
    GTEST_SKIP() << "no corpus at " << ZX_CORPUS_DIR;
  zxtest::TempDir dir;
  const std::string text_file = dir.Path("program.bas");
  std::size_t shown_texts = 0;
  for (const std::string& program : programs) {
    SCOPED_TRACE(program);
    std::remove(text_file.c_str());
    const zxtest::Run list = zxtest::RunProgram("zxbasic", {"list", program, "-o", text_file});
    const auto text = zxtest::ReadFile(text_file);
    if (list.code != 0 || !text || !IsMultiByteUtf8(*text))
      continue;
    ++shown_texts;
    for (ViewerFont font : {ViewerFont::kPlain, ViewerFont::kSpectrum}) {
      for (const auto& line : RenderListing(*text, font).lines) {
        for (const ViewerCell& cell : line)
          ASSERT_NE(cell.character, VIEWER_REPLACEMENT_CHARACTER);
      }
    }
    zxtest::RunOptions options;
    options.env = {"DISPLAY"};
    const zxtest::Run shown =
        zxtest::RunProgram("multiview", {text_file, "FONTNAME", "Spectrum"}, options);
    EXPECT_EQ(shown.code, 0);
    EXPECT_EQ(shown.err, "");
    EXPECT_EQ(shown.out, *text);
  }
  // Most of the corpus draws with block graphics or the pound sign.
  EXPECT_GT(shown_texts, 50u);
}

}  // namespace
}  // namespace multiview

#include "zxinspect/png.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <string>
#include <vector>

#include "testing/test_files.h"
#include "zxinspect/picture.h"

namespace zxinspect {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Takes at most as many rows as Screen holds; rows not given keep their default.
Screen ScreenOf(std::vector<Bytes> rows) {
  Screen screen;
  for (std::size_t i = 0; i < rows.size(); ++i)
    screen.rows[i] = rows[i];
  return screen;
}

// The pixel at x, y of a picture `width` wide.
std::uint8_t At(const Bytes& pixels, int width, int x, int y) {
  return pixels[static_cast<std::size_t>(y * width + x)];
}

TEST(DrawScreen, SizeScaleAndInverseCells) {
  // Row 0: space, inverse space; row 23, column 31: inverse space.
  std::vector<Bytes> rows(24);
  rows[0] = {0, 128};
  rows[23] = Bytes(32, 0);
  // Row 23 needs all 32 codes so that the last one lands in the last cell, at x = 31 * 8 = 248 and
  // y = 23 * 8 = 184 before scaling.
  rows[23][31] = 128;
  for (const int scale : {1, 2, 3}) {
    const Bytes pixels = DrawScreen(Machine::kZx81, ScreenOf(rows), scale);
    const int width = 256 * scale;
    ASSERT_EQ(pixels.size(), static_cast<std::size_t>(width * 192 * scale));
    for (int y = 0; y < 8 * scale; ++y) {
      for (int x = 0; x < 8 * scale; ++x) {
        EXPECT_EQ(At(pixels, width, x, y), 255);            // the space: paper
        EXPECT_EQ(At(pixels, width, 8 * scale + x, y), 0);  // the inverse space: ink
        EXPECT_EQ(At(pixels, width, 248 * scale + x, 184 * scale + y), 0);  // the last cell
      }
    }
    EXPECT_EQ(At(pixels, width, 16 * scale, 0), 255);  // a cell the row does not hold
  }
}

TEST(DrawScreen, GraphicsAndTheirInverse) {
  // Code 3 (top half ink) and 131 (bottom half ink), at scale 1.
  std::vector<Bytes> rows(24);
  rows[0] = {3, 131};
  const Bytes pixels = DrawScreen(Machine::kZx81, ScreenOf(rows), 1);
  EXPECT_EQ(At(pixels, 256, 0, 0), 0);
  EXPECT_EQ(At(pixels, 256, 7, 3), 0);
  EXPECT_EQ(At(pixels, 256, 0, 4), 255);
  EXPECT_EQ(At(pixels, 256, 8, 0), 255);
  EXPECT_EQ(At(pixels, 256, 15, 7), 0);
}

TEST(DrawScreen, LettersHaveInkAndPaper) {
  std::vector<Bytes> rows(24);
  rows[0] = {38};        // A
  rows[1] = {38 + 128};  // inverse A
  // Code 38 is A on both machines, so one screen serves both ways of finding a glyph.
  for (const Machine machine : {Machine::kZx81, Machine::kZx80}) {
    const Bytes pixels = DrawScreen(machine, ScreenOf(rows), 1);
    int ink = 0;
    int inverse_ink = 0;
    for (int y = 0; y < 8; ++y) {
      for (int x = 0; x < 8; ++x) {
        ink += At(pixels, 256, x, y) == 0;
        inverse_ink += At(pixels, 256, x, 8 + y) == 0;
      }
    }
    // The bounds are loose on purpose of the check: some ink and some paper, whatever the letter's
    // exact shape.
    EXPECT_GT(ink, 8);
    EXPECT_LT(ink, 56);
    // Each of the 64 dots is ink in exactly one of the two cells.
    EXPECT_EQ(ink + inverse_ink, 64);
  }
}

TEST(WritePng, WritesAPngThatLibpngReadsBack) {
  zxtest::TempDir dir;
  const std::string path = dir.Path("s.png");
  const int width = 16;
  const int height = 3;
  Bytes pixels(width * height, 255);
  // One dark pixel in the first row and one at index 47, the very last, so that a wrong row order
  // or width would show.
  pixels[5] = 0;
  pixels[width * 2 + 15] = 0;
  std::FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  std::string error;
  EXPECT_TRUE(WritePng(file, width, height, pixels, error)) << error;
  std::fclose(file);

  png_image image{};
  // libpng's simplified reader refuses an image whose version is not set.
  image.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_file(&image, path.c_str()));
  EXPECT_EQ(image.width, 16u);
  EXPECT_EQ(image.height, 3u);
  // Set between the two read calls, so that libpng delivers one byte a pixel and the result
  // compares directly with `pixels`.
  image.format = PNG_FORMAT_GRAY;
  Bytes back(PNG_IMAGE_SIZE(image));
  ASSERT_TRUE(png_image_finish_read(&image, nullptr, back.data(), 0, nullptr));
  EXPECT_EQ(back, pixels);
}

TEST(WritePng, AFileThatCannotBeWrittenFails) {
  // This Linux device opens normally but fails each write for lack of space.
  std::FILE* full = std::fopen("/dev/full", "wb");
  ASSERT_NE(full, nullptr);
  // 256 * 192 * 4 bytes are the 512 x 384 pixels written below. Being all alike they compress to
  // very little, so the failure may come only at the flush.
  const Bytes pixels(256 * 192 * 4, 255);
  std::string error;
  EXPECT_FALSE(WritePng(full, 512, 384, pixels, error));
  EXPECT_FALSE(error.empty());
  std::fclose(full);
}

// A picture larger than the stream's buffer fails inside libpng's writes,
// not at the last flush: the error is still the system's reason.
TEST(WritePng, AFailedWriteNamesTheSystemsReason) {
  const struct {
    int width;
    int height;
  } sizes[] = {{16, 3}, {512, 384}, {4096, 3072}};
  for (const auto& size : sizes) {
    std::FILE* full = std::fopen("/dev/full", "wb");
    ASSERT_NE(full, nullptr);
    const Bytes pixels(static_cast<std::size_t>(size.width) * static_cast<std::size_t>(size.height),
                       255);
    std::string error;
    EXPECT_FALSE(WritePng(full, size.width, size.height, pixels, error));
    EXPECT_EQ(error, "No space left on device") << size.width;
    std::fclose(full);
  }
}

}  // namespace
}  // namespace zxinspect

/*
 * Compares the bundled examples byte for byte with freshly built images, then pins the ZX81
 * builder's output for descriptions, numbers, lines and whole images.
 */
#include "testing/examples.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "testing/test_files.h"
#include "testing/zx81_builder.h"

namespace {

using zxtest::Bytes;

// The files in examples/ are the ones make_examples writes.
TEST(Examples, CommittedFilesAreUpToDate) {
  for (const zxtest::ExampleFile& example : zxtest::ExampleFiles()) {
    const auto path = std::filesystem::path(ZX_SOURCE_DIR) / "examples" / example.name;
    // ReadFile returns an empty optional for a file it cannot open, so a missing example fails
    // here too.
    EXPECT_EQ(zxtest::ReadFile(path.string()), zxtest::ToText(example.bytes))
        << path << " is out of date: run build/tools/make_examples examples";
  }
}

TEST(Zx81Builder, DescriptionsGiveCodes) {
  EXPECT_EQ(zxtest::Zx81Codes("{LET}A=1"), (Bytes{241, 38, 20, 29}));
  EXPECT_EQ(zxtest::Zx81Codes("%A%0 \"$"), (Bytes{166, 156, 0, 11, 13}));
  EXPECT_EQ(zxtest::Zx81Codes("#(7)#(255){\"\"}"), (Bytes{7, 255, 192}));
  EXPECT_EQ(zxtest::Zx81Codes("[1]"), (Bytes{29, 126, 0x81, 0, 0, 0, 0}));
  EXPECT_THROW(zxtest::Zx81Codes("a"), std::invalid_argument);
  EXPECT_THROW(zxtest::Zx81Codes("{NOPE}"), std::invalid_argument);
}

TEST(Zx81Builder, FloatingPointForms) {
  EXPECT_EQ(zxtest::Zx81Number(0), (Bytes{0, 0, 0, 0, 0}));
  EXPECT_EQ(zxtest::Zx81Number(1), (Bytes{0x81, 0, 0, 0, 0}));
  // 10 is 0.625 times 2 to the power 4, so the exponent byte is 128 + 4 = 0x84. The mantissa 0xA0
  // loses its leading 1 to the sign bit, leaving 0x20.
  EXPECT_EQ(zxtest::Zx81Number(10), (Bytes{0x84, 0x20, 0, 0, 0}));
  EXPECT_EQ(zxtest::Zx81Number(-0.5), (Bytes{0x80, 0x80, 0, 0, 0}));
}

TEST(Zx81Builder, LinesAndImages) {
  // The length 9 counts the codes from 245 through 118 and is stored low byte first, unlike the
  // line number.
  EXPECT_EQ(zxtest::Zx81LineBytes(10, "{PRINT}[1]"),
            (Bytes{0, 10, 9, 0, 245, 29, 126, 0x81, 0, 0, 0, 0, 118}));
  const Bytes image = zxtest::Zx81ProgramImage({{10, "A"}});
  ASSERT_EQ(image.size(), 116u + 6 + 25 + 1);
  // The image starts at address 16393, so offset 3 is 16396 and offset 11 is 16404.
  const unsigned d_file = image[3] | image[4] << 8;
  const unsigned e_line = image[11] | image[12] << 8;
  EXPECT_EQ(d_file, 16509u + 6);
  EXPECT_EQ(e_line - 16393, image.size());  // the file ends at E_LINE
}

}  // namespace

#include "zx/bytes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

TEST(WordLowFirst, LowByteFirstAndMissingBytesAsZero) {
  const std::vector<std::uint8_t> bytes = {0x34, 0x12, 0xFF, 0xFF, 0x7D};
  struct Case {
    std::size_t size, offset;
    unsigned word;
  };
  const Case cases[] = {
      {5, 0, 0x1234}, {5, 1, 0xFF12}, {5, 2, 0xFFFF}, {5, 4, 0x007D},  // the high byte is missing
      {5, 5, 0},                                                       // both are
      {1, 0, 0x0034}, {0, 0, 0},      {2, 1, 0x0012},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(zx::WordLowFirst(std::span(bytes.data(), c.size), c.offset), c.word)
        << c.size << " " << c.offset;
  }
}

TEST(WordHighFirst, HighByteFirst) {
  const std::uint8_t n9999[] = {0x27, 0x0F};
  const std::uint8_t n10[] = {0x00, 0x0A};
  const std::uint8_t n65535[] = {0xFF, 0xFF};
  const std::uint8_t n256[] = {0x01, 0x00};
  EXPECT_EQ(zx::WordHighFirst(n9999), 9999);
  EXPECT_EQ(zx::WordHighFirst(n10), 10);
  EXPECT_EQ(zx::WordHighFirst(n65535), 65535);
  EXPECT_EQ(zx::WordHighFirst(n256), 256);
}

}  // namespace

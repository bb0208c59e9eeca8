#include "zx80/number.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace zx80 {
namespace {

TEST(Zx80Integer, LowByteFirstAndSigned) {
  const struct {
    std::vector<std::uint8_t> bytes;
    int value;
  } cases[] = {
      {{0x00, 0x00}, 0},       {{0x05, 0x00}, 5},  {{0x39, 0x30}, 12345}, {{0xFF, 0x7F}, 32767},
      {{0x00, 0x80}, -32768},  {{0xFF, 0xFF}, -1}, {{0x05}, 0},           {{}, 0},
      {{0x01, 0x00, 0x99}, 1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Zx80IntegerValue(c.bytes), c.value);
}

}  // namespace
}  // namespace zx80

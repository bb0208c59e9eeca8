#include "zx81/saved_program.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace zx81 {
namespace {

using Bytes = std::vector<std::uint8_t>;

unsigned WordAt(const Bytes& image, unsigned address) {
  return image[address - 16393] | image[address - 16393 + 1] << 8;
}

// 10 REM: the number high byte first, the length 2 low byte first, REM,
// NEWLINE.
const Bytes kLine = {0, 10, 2, 0, 234, 118};

TEST(SavedProgram, OneLineWaitingForACommand) {
  const Bytes image = SavedProgramImage(kLine);
  // 116 bytes of system variables, the line, 25 NEWLINEs, the end marker.
  ASSERT_EQ(image.size(), 148u);
  const struct {
    unsigned address;
    unsigned value;
  } words[] = {
      {16394, 0},      {16396, 16515},  {16398, 16516},  {16400, 16540},  {16402, 0},
      {16404, 16541},  {16406, 16545},  {16408, 0},      {16410, 16546},  {16412, 16546},
      {16415, 16477},  {16419, 0},      {16421, 0xFFFF}, {16425, 16515},  {16427, 0},
      {16430, 0},      {16432, 0x0C8D}, {16434, 0},      {16436, 0xFFFF}, {16438, 0},
      {16441, 0x1821},
  };
  for (const auto& w : words)
    EXPECT_EQ(WordAt(image, w.address), w.value) << w.address;
  const struct {
    unsigned address;
    std::uint8_t value;
  } bytes[] = {
      {16393, 0},    {16414, 0},    {16417, 0}, {16418, 2}, {16423, 0xFF}, {16424, 55}, {16429, 0},
      {16440, 0xBC}, {16443, 0x40}, {16444, 0}, {16475, 0}, {16476, 118},  {16477, 0},  {16508, 0},
  };
  for (const auto& b : bytes)
    EXPECT_EQ(image[b.address - 16393], b.value) << b.address;
  EXPECT_EQ(Bytes(image.begin() + 116, image.begin() + 122), kLine);
  EXPECT_EQ(Bytes(image.begin() + 122, image.end() - 1), Bytes(25, 118));
  EXPECT_EQ(image.back(), 0x80);
}

TEST(SavedProgram, AutorunAndCurrentLine) {
  const auto block = SavedSystemVariables(kLine.size(), {16509, 10});
  EXPECT_EQ(block[16425 - 16393] | block[16426 - 16393] << 8, 16509);  // NXTLIN
  EXPECT_EQ(block[16394 - 16393] | block[16395 - 16393] << 8, 10);     // E_PPC
}

TEST(SavedProgram, EmptyProgram) {
  const Bytes image = SavedProgramImage({});
  ASSERT_EQ(image.size(), 142u);
  EXPECT_EQ(WordAt(image, 16396), 16509u);  // D_FILE at the program's start
  EXPECT_EQ(WordAt(image, 16425), 16509u);  // NXTLIN: D_FILE
  EXPECT_EQ(WordAt(image, 16404), 16535u);  // E_LINE: the image's end
}

}  // namespace
}  // namespace zx81

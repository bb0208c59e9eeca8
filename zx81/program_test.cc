#include "zx81/program.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A 116-byte block with the five values placed at their offsets.
std::vector<std::uint8_t> Block(unsigned d_file, unsigned vars, unsigned e_line, unsigned stkbot,
                                unsigned stkend) {
  std::vector<std::uint8_t> block(zx81::ZX81_SYSVARS_SIZE, 0xEE);
  auto put = [&](std::size_t offset, unsigned value) {
    block[offset] = static_cast<std::uint8_t>(value & 0xFF);
    block[offset + 1] = static_cast<std::uint8_t>(value >> 8);
  };
  put(3, d_file);
  put(7, vars);
  put(11, e_line);
  put(17, stkbot);
  put(19, stkend);
  return block;
}

TEST(ReadZx81SystemVariables, TakesTheFiveWordsLowByteFirst) {
  const auto block = Block(16522, 17000, 17001, 17006, 65535);
  const zx81::Zx81SystemVariables vars = zx81::ReadZx81SystemVariables(block.data(), block.size());
  EXPECT_EQ(vars, (zx81::Zx81SystemVariables{16522, 17000, 17001, 17006, 65535}));
}

TEST(ReadZx81SystemVariables, MissingBytesCountAsZero) {
  const auto block = Block(0x1234, 0x5678, 0x9ABC, 0xDEF0, 0x1111);
  EXPECT_EQ(zx81::ReadZx81SystemVariables(nullptr, 0), zx81::Zx81SystemVariables{});
  // Nine bytes: D_FILE whole, VARS' low byte only (offset 7; 8 is missing).
  const zx81::Zx81SystemVariables cut = zx81::ReadZx81SystemVariables(block.data(), 8);
  EXPECT_EQ(cut.D_FILE, 0x1234);
  EXPECT_EQ(cut.VARS, 0x78);
  EXPECT_EQ(cut.E_LINE, 0);
  EXPECT_EQ(cut.STKEND, 0);
}

TEST(IsValidZx81Program, AcceptsExactlyTheOrderedChains) {
  struct Case {
    zx81::Zx81SystemVariables vars;
    bool valid;
  };
  const Case cases[] = {
      {{0, 0, 0, 0, 0}, true},                      // empty file
      {{500, 500, 500, 500, 500}, true},            // all equal
      {{16522, 16547, 16548, 16553, 16553}, true},  // a real chain
      {{500, 499, 600, 700, 800}, false},           // VARS one below D_FILE
      {{100, 300, 200, 400, 500}, false},           // VARS above E_LINE
      {{100, 200, 400, 300, 500}, false},           // E_LINE above STKBOT
      {{100, 200, 300, 501, 500}, false},           // only STKBOT above STKEND
      {{65535, 65535, 65535, 65535, 65535}, true},
      {{0, 65535, 0, 0, 0}, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(zx81::IsValidZx81Program(c.vars), c.valid)
        << c.vars.D_FILE << " " << c.vars.VARS << " " << c.vars.E_LINE << " " << c.vars.STKBOT
        << " " << c.vars.STKEND;
  }
}

TEST(ReadZx81LineHeader, NumberHighByteFirstLengthLowByteFirst) {
  const std::uint8_t line10[4] = {0x00, 0x0A, 0x07, 0x00};
  const std::uint8_t line9999[4] = {0x27, 0x0F, 0x00, 0x01};
  const std::uint8_t top[4] = {0xFF, 0xFF, 0xFF, 0xFF};
  EXPECT_EQ(zx81::ReadZx81LineHeader(line10), (zx81::Zx81LineHeader{10, 7}));
  EXPECT_EQ(zx81::ReadZx81LineHeader(line9999), (zx81::Zx81LineHeader{9999, 256}));
  EXPECT_EQ(zx81::ReadZx81LineHeader(top), (zx81::Zx81LineHeader{65535, 65535}));
}

}  // namespace

#include "zx80/program.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

zx80::Zx80SystemVariables Vars(unsigned vars, unsigned e_line, unsigned d_file, unsigned df_ea,
                               unsigned df_end) {
  zx80::Zx80SystemVariables v;
  v.VARS = static_cast<std::uint16_t>(vars);
  v.E_LINE = static_cast<std::uint16_t>(e_line);
  v.D_FILE = static_cast<std::uint16_t>(d_file);
  v.DF_EA = static_cast<std::uint16_t>(df_ea);
  v.DF_END = static_cast<std::uint16_t>(df_end);
  return v;
}

TEST(ReadZx80SystemVariables, FiveWordsLowByteFirstAtOffsets8To17) {
  std::vector<std::uint8_t> block(40, 0xEE);
  const std::uint8_t words[] = {0x01, 0x40, 0x02, 0x41, 0x03, 0x42, 0x04, 0x43, 0xFF, 0xFF};
  std::copy(std::begin(words), std::end(words), block.begin() + 8);
  EXPECT_EQ(zx80::ReadZx80SystemVariables(block.data(), block.size()),
            Vars(0x4001, 0x4102, 0x4203, 0x4304, 0xFFFF));
}

TEST(ReadZx80SystemVariables, MissingBytesCountAsZero) {
  std::vector<std::uint8_t> block(64, 0x11);
  EXPECT_EQ(zx80::ReadZx80SystemVariables(block.data(), 0), Vars(0, 0, 0, 0, 0));
  EXPECT_EQ(zx80::ReadZx80SystemVariables(block.data(), 9), Vars(0x11, 0, 0, 0, 0));
  EXPECT_EQ(zx80::ReadZx80SystemVariables(block.data(), 17),
            Vars(0x1111, 0x1111, 0x1111, 0x1111, 0x11));
  // Bytes beyond the block are never part of it.
  EXPECT_EQ(zx80::ReadZx80SystemVariables(block.data(), 64),
            Vars(0x1111, 0x1111, 0x1111, 0x1111, 0x1111));
}

TEST(IsValidZx80Program, TheVariablesMustRiseOrStayEqual) {
  struct Case {
    zx80::Zx80SystemVariables vars;
    bool valid;
  };
  const Case cases[] = {
      {Vars(0, 0, 0, 0, 0), true},
      {Vars(16500, 16500, 16500, 16500, 16500), true},
      {Vars(16444, 16445, 16447, 16448, 16448), true},
      {Vars(16501, 16500, 16600, 16700, 16800), false},
      {Vars(16400, 16500, 16499, 16700, 16800), false},
      {Vars(16400, 16500, 16600, 16599, 16800), false},
      {Vars(16400, 16500, 16600, 16700, 16699), false},  // only DF_EA > DF_END
      {Vars(0x7FFF, 0x8000, 0x8000, 0xFFFF, 0xFFFF), true},
      {Vars(0x8000, 0x7FFF, 0x8000, 0xFFFF, 0xFFFF), false},  // unsigned, not signed
      {Vars(0, 0, 0, 0xFFFF, 0), false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(zx80::IsValidZx80Program(c.vars), c.valid)
        << c.vars.VARS << " " << c.vars.E_LINE << " " << c.vars.D_FILE << " " << c.vars.DF_EA << " "
        << c.vars.DF_END;
  }
}

TEST(ReadZx80LineNumber, HighByteFirst) {
  const std::uint8_t n9999[] = {0x27, 0x0F};
  const std::uint8_t n10[] = {0x00, 0x0A};
  const std::uint8_t n65535[] = {0xFF, 0xFF};
  const std::uint8_t n256[] = {0x01, 0x00};
  EXPECT_EQ(zx80::ReadZx80LineNumber(n9999), 9999);
  EXPECT_EQ(zx80::ReadZx80LineNumber(n10), 10);
  EXPECT_EQ(zx80::ReadZx80LineNumber(n65535), 65535);
  EXPECT_EQ(zx80::ReadZx80LineNumber(n256), 256);
}

}  // namespace

#include "tape/programs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/zx80_builder.h"
#include "testing/zx81_builder.h"

namespace tape {
namespace {

using Bytes = std::vector<std::uint8_t>;

// T A P E, the last with bit 7.
const Bytes kName = {57, 38, 53, 42 + 128};

// 170 bytes, E_LINE 16563, D_FILE 16537, VARS 16562.
Bytes Zx81Image() {
  return zxtest::Zx81ProgramImage({{10, "{PRINT} \"TAPE\""}, {20, "{GOTO} [10]"}});
}
// 52 bytes, E_LINE 16436, VARS 16435.
Bytes Zx80Image() {
  return zxtest::Zx80ProgramImage({{10, "{PRINT} \"TAPE\""}});
}

DecodedBlock Block(const Bytes& bytes) {
  DecodedBlock block;
  block.bytes = bytes;
  block.uncertain.assign(bytes.size(), false);
  return block;
}

TEST(TapeBytes, NameThenMemoryUpToELine) {
  Bytes image = Zx81Image();
  ASSERT_EQ(image.size(), 170u);
  Bytes with_trailer = image;
  with_trailer.push_back(0x00);  // a trailer byte the ROM would not send
  Bytes bytes = TapeBytes(zx::Machine::kZx81, kName, with_trailer);
  ASSERT_EQ(bytes.size(), 174u);
  EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 4), kName);
  EXPECT_EQ(Bytes(bytes.begin() + 4, bytes.end()), image);

  Bytes zx80 = Zx80Image();
  ASSERT_EQ(zx80.size(), 52u);
  EXPECT_EQ(TapeBytes(zx::Machine::kZx80, {}, zx80), zx80);
}

TEST(TapeBytes, RefusesWhatASaveCouldNotSend) {
  Bytes image = Zx81Image();
  Bytes short_image(image.begin(), image.begin() + 50);
  Bytes low_e_line = image;
  low_e_line[11] = 0x0A;  // E_LINE 16394 + 0x4000 high byte: 16394
  low_e_line[12] = 0x40;
  const struct {
    const char* what;
    zx::Machine machine;
    Bytes name;
    Bytes image;
    const char* message;
  } cases[] = {
      {"no name",
       zx::Machine::kZx81,
       {},
       image,
       "the tape name is not 1 to 127 ZX81 codes ended by one with bit 7 set"},
      {"name never ends",
       zx::Machine::kZx81,
       {57, 38},
       image,
       "the tape name is not 1 to 127 ZX81 codes ended by one with bit 7 set"},
      {"name ends early",
       zx::Machine::kZx81,
       {57 + 128, 38 + 128},
       image,
       "the tape name is not 1 to 127 ZX81 codes ended by one with bit 7 set"},
      {"image short", zx::Machine::kZx81, kName, short_image,
       "the image ends 120 bytes before E_LINE (16563)"},
      {"no E_LINE", zx::Machine::kZx80, {}, Bytes(11, 0), "the image ends before E_LINE"},
      {"E_LINE too low", zx::Machine::kZx81, kName, low_e_line,
       "E_LINE (16394) lies outside the memory a program can fill"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      TapeBytes(c.machine, c.name, c.image);
      ADD_FAILURE() << "no error";
    } catch (const zx::FormatError& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
}

TEST(TapeCheckBlock, TellsTheMachineAndWhatIsWrong) {
  Bytes zx81 = TapeBytes(zx::Machine::kZx81, kName, Zx81Image());
  Bytes zx80 = Zx80Image();
  Bytes zx81_short(zx81.begin(), zx81.end() - 120);
  Bytes zx81_marker = zx81;
  zx81_marker.at(173) = 0x76;
  // Real programs saved with no variables area: VARS at E_LINE, the last
  // byte the display file's end, and no end marker to look for.
  Bytes zx81_no_vars = zx81;
  zx81_no_vars[4 + 7] = zx81_no_vars[4 + 11];
  zx81_no_vars[4 + 8] = zx81_no_vars[4 + 12];
  zx81_no_vars.at(173) = 0x76;
  Bytes zx81_nonsense = zx81;
  zx81_nonsense[4 + 3] = 0;  // D_FILE 16384 + ... low byte 0: 16384 - below the program
  zx81_nonsense[4 + 4] = 0x40;
  const struct {
    const char* what;
    Bytes bytes;
    zx::Machine machine;
    std::size_t name_length;
    std::size_t image_length;
    bool whole;
    std::vector<std::string> problems;
  } cases[] = {
      {"ZX81", zx81, zx::Machine::kZx81, 4, 170, true, {}},
      {"ZX80", zx80, zx::Machine::kZx80, 0, 52, true, {}},
      {"ZX81 short",
       zx81_short,
       zx::Machine::kZx81,
       4,
       50,
       false,
       {"ends 120 bytes before E_LINE (16563)"}},
      {"end marker",
       zx81_marker,
       zx::Machine::kZx81,
       4,
       170,
       false,
       {"the byte before E_LINE is 118, not 128 (the end of the variables)"}},
      {"no variables area", zx81_no_vars, zx::Machine::kZx81, 4, 170, true, {}},
      {"nonsense",
       zx81_nonsense,
       zx::Machine::kZx81,
       4,
       170,
       false,
       {"the system variables do not make sense"}},
      {"empty",
       {},
       zx::Machine::kZx80,
       0,
       0,
       false,
       {"the block is empty", "the system variables do not make sense",
        "the block ends before E_LINE"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TapeProgram program = CheckBlock(Block(c.bytes));
    EXPECT_EQ(program.machine, c.machine);
    EXPECT_EQ(program.name.size(), c.name_length);
    EXPECT_EQ(program.image.size(), c.image_length);
    EXPECT_EQ(program.whole, c.whole);
    EXPECT_EQ(program.problems, c.problems);
    EXPECT_TRUE(program.uncertain_addresses.empty());
  }
}

TEST(TapeCheckBlock, UncertainBytesByAddressAndCutShort) {
  Bytes zx81 = TapeBytes(zx::Machine::kZx81, kName, Zx81Image());
  DecodedBlock block = Block(zx81);
  block.uncertain[4 + 100] = true;  // address 16493
  block.uncertain[4 + 101] = true;
  block.start_sample = 7;
  block.end_sample = 99;
  TapeProgram program = CheckBlock(block);
  EXPECT_FALSE(program.whole);
  EXPECT_EQ(program.uncertain_addresses, (std::vector<long>{16493, 16494}));
  EXPECT_EQ(program.problems, std::vector<std::string>{
                                  "2 bytes not read with confidence, the first at address 16493"});
  EXPECT_EQ(program.start_sample, 7u);
  EXPECT_EQ(program.end_sample, 99u);

  // The signal broke off, E_LINE itself in doubt.
  Bytes zx80 = Zx80Image();
  DecodedBlock cut = Block(Bytes(zx80.begin(), zx80.begin() + 30));
  cut.uncertain[10] = true;
  cut.cut_short = true;
  TapeProgram cut_program = CheckBlock(cut);
  EXPECT_EQ(cut_program.machine, zx::Machine::kZx80);
  EXPECT_FALSE(cut_program.whole);
  EXPECT_EQ(cut_program.problems, (std::vector<std::string>{
                                      "ends 22 bytes before E_LINE (16436)",
                                      "E_LINE itself was not read with confidence",
                                      "1 byte not read with confidence, at address 16394",
                                      "the signal broke off inside the block",
                                  }));
  EXPECT_EQ(cut_program.image.size(), 30u);
}

TEST(TapeCheckBlock, BytesPastELineAreLeftOut) {
  Bytes zx81 = TapeBytes(zx::Machine::kZx81, kName, Zx81Image());
  zx81.push_back(0xFF);
  DecodedBlock block = Block(zx81);
  block.uncertain.back() = true;
  TapeProgram program = CheckBlock(block);
  EXPECT_TRUE(program.whole);
  EXPECT_EQ(program.image, Zx81Image());
}

TEST(TapeMergeReadings, SureBytesWinThenTheMajority) {
  auto reading = [](Bytes bytes, std::vector<bool> uncertain, bool cut_short = false) {
    DecodedBlock block;
    block.bytes = std::move(bytes);
    block.uncertain = std::move(uncertain);
    block.cut_short = cut_short;
    return block;
  };
  std::vector<DecodedBlock> readings = {
      reading({1, 9, 3, 7, 5}, {false, true, false, true, false}),
      reading({1, 2, 8, 7, 5}, {false, false, true, true, false}),
      reading({1, 2, 8, 6, 5, 6}, {false, true, true, true, false, false}, true),
  };
  DecodedBlock merged = MergeReadings(readings);
  // Byte 1: the one sure 2; byte 2: the one sure 3 over two unsure 8s;
  // byte 3: the unsure majority 7, still unsure; the length of the readings
  // that were not cut short.
  EXPECT_EQ(merged.bytes, (Bytes{1, 2, 3, 7, 5}));
  EXPECT_EQ(merged.uncertain, (std::vector<bool>{false, false, false, true, false}));
  EXPECT_FALSE(merged.cut_short);

  // Sure readings that disagree leave the byte in doubt.
  std::vector<DecodedBlock> disagree = {reading({4}, {false}), reading({5}, {false}),
                                        reading({5}, {false})};
  DecodedBlock split = MergeReadings(disagree);
  EXPECT_EQ(split.bytes, Bytes{5});
  EXPECT_EQ(split.uncertain, std::vector<bool>{true});

  EXPECT_TRUE(MergeReadings({}).bytes.empty());
}

}  // namespace
}  // namespace tape

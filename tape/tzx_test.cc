#include "tape/tzx.h"

#include <dirent.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "testing/test_files.h"
#include "zx/format_error.h"

namespace tape {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The two symbol tables of every ZX81 ID 19 block, as the facts sheet's
// example shows them.
const Bytes kSymbols = {
    0x03, 0x12, 0x02, 0x08, 0x02, 0x12, 0x02, 0x08, 0x02, 0x12, 0x02, 0x08, 0x02,
    0x12, 0x02, 0x51, 0x12, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // symbol 0
    0x03, 0x12, 0x02, 0x08, 0x02, 0x12, 0x02, 0x08, 0x02, 0x12, 0x02, 0x08, 0x02,
    0x12, 0x02, 0x08, 0x02, 0x12, 0x02, 0x08, 0x02, 0x12, 0x02, 0x08, 0x02, 0x12,
    0x02, 0x08, 0x02, 0x12, 0x02, 0x08, 0x02, 0x12, 0x02, 0x51, 0x12,  // symbol 1
};

Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& p : parts)
    all.insert(all.end(), p.begin(), p.end());
  return all;
}

TEST(TzxWrite, LaysOutHeaderTextHardwareAndOneBlockPerProgram) {
  const std::vector<Bytes> programs = {{0xB8, 0x00, 0x80}, {0x80}};
  TzxWriteOptions options;
  options.pause_ms = 3000;
  options.creator = "Hi";
  options.machines = {zx::Machine::kZx81, zx::Machine::kZx81};
  const Bytes expected = Cat({
      {0x5A, 0x58, 0x54, 0x61, 0x70, 0x65, 0x21, 0x1A, 0x01, 0x14},
      {0x30, 0x02, 'H', 'i'},
      {0x33, 0x01, 0x00, 0x0D, 0x00},
      {0x19, 0x5B, 0x00, 0x00, 0x00, 0xB8, 0x0B, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x18, 0x00,
       0x00, 0x00, 0x12, 0x02},
      kSymbols,
      {0xB8, 0x00, 0x80},
      {0x19, 0x59, 0x00, 0x00, 0x00, 0xB8, 0x0B, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x08, 0x00,
       0x00, 0x00, 0x12, 0x02},
      kSymbols,
      {0x80},
  });
  EXPECT_EQ(WriteTzx(programs, options), expected);
}

TEST(TzxWrite, NamesTheZx80AndLeavesOutWhatIsNotAsked) {
  const std::vector<Bytes> programs = {{0x01}};
  TzxWriteOptions options;
  options.pause_ms = 0;
  options.creator = "";
  options.machines = {zx::Machine::kZx80};
  const Bytes file = WriteTzx(programs, options);
  const Bytes start = {0x5A, 0x58, 0x54, 0x61, 0x70, 0x65, 0x21, 0x1A, 0x01, 0x14, 0x33,
                       0x01, 0x00, 0x0C, 0x00, 0x19, 0x59, 0x00, 0x00, 0x00, 0x00, 0x00};
  ASSERT_GE(file.size(), start.size());
  EXPECT_EQ(Bytes(file.begin(), file.begin() + static_cast<long>(start.size())), start);
  EXPECT_THROW(TzxProgramBlock({}, 0), zx::FormatError);
}

TEST(TzxRead, ReadsBackWhatWasWritten) {
  const std::vector<Bytes> programs = {{0xB8, 0x00, 0x80}, {0x12, 0x34}};
  TzxWriteOptions options;
  options.pause_ms = 1234;
  options.machines = {zx::Machine::kZx81};
  const TzxContents c = ReadTzx(WriteTzx(programs, options));
  EXPECT_EQ(c.major, 1);
  EXPECT_EQ(c.minor, 20);
  ASSERT_EQ(c.blocks.size(), 4u);
  EXPECT_EQ(c.blocks[0].description, "text \"Created with zxtape\"");
  EXPECT_EQ(c.blocks[0].offset, 10u);
  EXPECT_EQ(c.blocks[0].length, 21u);
  EXPECT_EQ(c.blocks[1].description, "hardware: ZX81");
  EXPECT_EQ(c.blocks[2].description, "ZX81/ZX80 program, 3 bytes (4 and 9 pulses), pause 1234 ms");
  ASSERT_EQ(c.programs.size(), 2u);
  EXPECT_EQ(c.programs[0].bytes, programs[0]);
  EXPECT_EQ(c.programs[0].block_index, 2u);
  EXPECT_EQ(c.programs[0].pause_ms, 1234);
  EXPECT_EQ(c.programs[1].bytes, programs[1]);
  EXPECT_EQ(c.programs[1].block_index, 3u);
  EXPECT_TRUE(c.notes.empty());
}

// A draft-layout block: flags 1, pilot 0/0, no sync, 16 pulses of 2
// symbols without flag bytes, 8 bits in the last byte, pause 5000, data.
Bytes DraftBlock(const Bytes& data) {
  Bytes table;
  const std::uint16_t zero[16] = {530, 520, 530, 520, 530, 520, 530, 4689};
  const std::uint16_t one[16] = {530, 520, 530, 520, 530, 520, 530, 520,
                                 530, 520, 530, 520, 530, 520, 530, 4689};
  for (const std::uint16_t* s : {zero, one}) {
    for (int i = 0; i < 16; ++i) {
      table.push_back(static_cast<std::uint8_t>(s[i]));
      table.push_back(static_cast<std::uint8_t>(s[i] >> 8));
    }
  }
  Bytes body =
      Cat({{0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x02}, table, {0x08, 0x88, 0x13}, data});
  const auto n = static_cast<std::uint32_t>(body.size());
  return Cat({{0x19, static_cast<std::uint8_t>(n), static_cast<std::uint8_t>(n >> 8), 0, 0}, body});
}

const Bytes kHeader = {0x5A, 0x58, 0x54, 0x61, 0x70, 0x65, 0x21, 0x1A, 0x01, 0x14};

TEST(TzxRead, ReadsTheDraftLayoutWithItsEightPulseOne) {
  const TzxContents c = ReadTzx(Cat({kHeader, DraftBlock({0xB8, 0x00, 0x80})}));
  ASSERT_EQ(c.programs.size(), 1u);
  EXPECT_EQ(c.programs[0].bytes, (Bytes{0xB8, 0x00, 0x80}));
  EXPECT_EQ(c.programs[0].pause_ms, 5000);
  EXPECT_EQ(c.blocks[0].description,
            "ZX81/ZX80 program (draft layout), 3 bytes (4 and 8 pulses), pause 5000 ms");
  EXPECT_EQ(c.notes,
            std::vector<std::string>{"the ID 19 block at offset 10 has the older draft layout"});
}

TEST(TzxRead, PassesOverOtherBlocksAndSaysSo) {
  const Bytes file = Cat({kHeader,
                          {0x10, 0xE8, 0x03, 0x02, 0x00, 0xAA, 0xBB},  // standard speed, 2 bytes
                          {0x20, 0x00, 0x00},                          // stop the tape
                          {0x21, 0x02, 'G', '1', 0x22},                // group
                          {0x32, 0x05, 0x00, 0x01, 0x00, 0x02, 'T', 'X'},
                          {0x5A, 1, 2, 3, 4, 5, 6, 7, 8, 9},
                          {0x7F, 0x01, 0x00, 0x00, 0x00, 0xEE}});  // unknown ID
  const TzxContents c = ReadTzx(file);
  ASSERT_EQ(c.blocks.size(), 7u);
  const std::vector<std::string> described = {"standard speed data, passed over",
                                              "stop the tape",
                                              "group \"G1\"",
                                              "group end",
                                              "archive info: 00h \"TX\"",
                                              "glue",
                                              "unknown block, passed over"};
  for (std::size_t i = 0; i < described.size(); ++i)
    EXPECT_EQ(c.blocks[i].description, described[i]);
  EXPECT_TRUE(c.programs.empty());
  EXPECT_EQ(
      c.notes,
      (std::vector<std::string>{
          "the standard speed data block (10h) at offset 10 is no ZX81/ZX80 signal; passed over",
          "the block with the unknown ID 7Fh at offset 43 is passed over"}));
}

TEST(TzxRead, RefusesWhatDoesNotAddUp) {
  struct Case {
    const char* what;
    Bytes file;
    std::string message;
  };
  Bytes bad_fields = Cat({kHeader, {0x19, 0x0E, 0, 0, 0}, Bytes(14, 0)});
  bad_fields[kHeader.size() + 5 + 8] = 1;  // TOTD 1 with no table behind it
  const std::vector<Case> cases = {
      {"empty", {}, "no TZX signature (\"ZXTape!\" 1Ah) at offset 0"},
      {"not a TZX",
       {'R', 'I', 'F', 'F', 0, 0, 0, 0, 0, 0},
       "no TZX signature (\"ZXTape!\" 1Ah) at offset 0"},
      {"header cut short",
       {0x5A, 0x58, 0x54, 0x61, 0x70, 0x65, 0x21, 0x1A, 0x01},
       "the TZX header at offset 9 needs 1 bytes; the file has 0"},
      {"version 2",
       {0x5A, 0x58, 0x54, 0x61, 0x70, 0x65, 0x21, 0x1A, 0x02, 0x00},
       "TZX version 2.0 at offset 8 is not 1.x"},
      {"length field cut short", Cat({kHeader, {0x19, 0x10, 0x00}}),
       "block 19h at offset 11 needs 4 bytes; the file has 2"},
      {"huge block length", Cat({kHeader, {0x19, 0xFF, 0xFF, 0xFF, 0xFF, 0x00}}),
       "block 19h at offset 10 says it holds 4294967299 bytes; the file has 5 after its ID"},
      {"text past the end", Cat({kHeader, {0x30, 0x09, 'a'}}),
       "block 30h at offset 10 says it holds 10 bytes; the file has 2 after its ID"},
      {"ID 19 neither layout", bad_fields,
       "the ID 19 block at offset 10 of 14 bytes: its fields add up to neither layout"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      ReadTzx(c.file);
      ADD_FAILURE() << "no error";
    } catch (const zx::FormatError& e) {
      EXPECT_EQ(e.what(), c.message);
    }
  }
}

// The corpus's TZX files and what each carries.
std::vector<std::string> CorpusTzx() {
  std::vector<std::string> names;
  const std::string dir = std::string(ZX_CORPUS_DIR) + "/tape/tzx";
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d)) {
      const std::string n = e->d_name;
      if (n.size() > 4 && n.substr(n.size() - 4) == ".tzx")
        names.push_back(n.substr(0, n.size() - 4));
    }
    closedir(d);
  }
  std::sort(names.begin(), names.end());
  return names;
}

TEST(TzxCorpus, EveryFileReadsToItsProgramAndWritesTheSameBlock) {
  const std::vector<std::string> stems = CorpusTzx();
  if (stems.empty())
    GTEST_SKIP() << "no corpus TZX files in " << ZX_CORPUS_DIR;
  int rewritten = 0, remade = 0;
  for (const std::string& stem : stems) {
    SCOPED_TRACE(stem);
    const std::string base = std::string(ZX_CORPUS_DIR) + "/tape/";
    const Bytes file = zxtest::ToBytes(*zxtest::ReadFile(base + "tzx/" + stem + ".tzx"));
    const Bytes expected =
        zxtest::ToBytes(*zxtest::ReadFile(base + "expected/" + stem + ".00.p81"));
    const TzxContents c = ReadTzx(file);
    ASSERT_EQ(c.programs.size(), 1u);
    EXPECT_EQ(c.programs[0].bytes, expected);
    const TzxBlockInfo& block = c.blocks[c.programs[0].block_index];
    const Bytes original(file.begin() + static_cast<long>(block.offset),
                         file.begin() + static_cast<long>(block.offset + block.length));
    const bool draft = std::find(c.notes.begin(), c.notes.end(),
                                 "the ID 19 block at offset " + std::to_string(block.offset) +
                                     " has the older draft layout") != c.notes.end();
    if (!draft) {
      EXPECT_EQ(TzxProgramBlock(expected, c.programs[0].pause_ms), original);
      ++rewritten;
    }
    // A file of one text block and the program is made again whole.
    if (!draft && c.blocks.size() == 2 && c.blocks[0].id == kTzxText) {
      TzxWriteOptions options;
      options.pause_ms = c.programs[0].pause_ms;
      options.creator = std::string(file.begin() + 12, file.begin() + 12 + file[11]);
      EXPECT_TRUE(WriteTzx(std::vector<Bytes>{expected}, options) == file);
      ++remade;
    }
  }
  EXPECT_EQ(rewritten, 13);
  EXPECT_EQ(remade, 7);
}

}  // namespace
}  // namespace tape

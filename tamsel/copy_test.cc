/*
 * Drives CopyBytes with FakeEnds, an in-memory input and output whose kernel copy, reads and
 * writes can be made to fail at chosen positions. Each table case runs on fresh ends with a buffer
 * of two or three bytes, so that even short inputs need several rounds of the loop. The checks
 * cover the result, the output, the counts taken and written, and whether the kernel copy was
 * called at all. The last test puts InputOnly around the same ends to probe an input without
 * writing.
 */
#include "tamsel/copy.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tamsel/testing.h"

namespace {

using tamsel_testing::FakeEnds;
using tamsel_testing::Kernel;
using tamsel_testing::kNever;

// Whichever way the bytes travel, the outcome must be the same. A kernel copy that stops early is
// not taken as the end: the buffer carries on from the position reached, without repeating or
// losing a byte.
TEST(CopyBytes, EveryWayGivesTheSameBytes) {
  struct Case {
    const char* name;
    FakeEnds ends;
    std::uint64_t count;
    std::string output;
    std::uint64_t taken;
  };
  const std::string abc = "abcdefghijklm";  // 13 bytes
  const Case cases[] = {
      {"kernel copy to the end", {abc}, COPY_TO_END, abc, 13},
      {"kernel copy refused", {abc, Kernel::kRefused}, COPY_TO_END, abc, 13},
      {"kernel copy stops early", {abc, Kernel::kStopsEarly, 4, 6}, COPY_TO_END, abc, 13},
      {"kernel copy fails part-way", {abc, Kernel::kFailsAfter, 4, 5}, COPY_TO_END, abc, 13},
      {"a count", {abc}, 7, "abcdefg", 7},
      {"a count, kernel copy refused", {abc, Kernel::kRefused}, 7, "abcdefg", 7},
      {"a count of all", {abc}, 13, abc, 13},
      {"a count of none", {abc}, 0, "", 0},
      {"an empty input", {""}, COPY_TO_END, "", 0},
  };
  for (const Case& c : cases) {
    // The table is const, and a copy changes the position and output of its ends, so each case
    // works on its own copy.
    FakeEnds ends = c.ends;
    // Refused kernel copies need reads of 3, 3, 3, 3 and 1 bytes for the 13. With a count of 7 the
    // last read is limited to 1 byte, which keeps the input position equal to the count.
    std::vector<std::uint8_t> buffer(3);
    const CopyOutcome outcome = CopyBytes(ends, c.count, false, buffer);
    EXPECT_EQ(outcome.result, CopyResult::kDone) << c.name;
    EXPECT_EQ(ends.output, c.output) << c.name;
    EXPECT_EQ(outcome.taken, c.taken) << c.name;
    EXPECT_EQ(outcome.written, c.taken) << c.name;
    // Nothing is taken past the count.
    EXPECT_EQ(ends.at, c.taken) << c.name;
  }
}

TEST(CopyBytes, TheChecksumFoldsExactlyTheBytesWritten) {
  struct Case {
    std::string input;
    std::uint64_t count;
    std::uint8_t checksum;
  };
  // The values are plain XOR: 01 ^ 02 ^ 04 = 07, and 10 ^ FF ^ 20 = CF. With a buffer of 2 the
  // first pair and the last byte are folded in separate rounds. For the count of 3, the second
  // read may ask for only 1 byte; filling the buffer would fold in 0B and give C4.
  const Case cases[] = {
      {"\x01\x02\x04", COPY_TO_END, 0x07},
      {"\x01\x02\x03", COPY_TO_END, 0x00},
      {"\x10\xFF\x20", COPY_TO_END, 0xCF},
      {"\x10\xFF\x20\x0B\x0B", 3, 0xCF},
      {"", COPY_TO_END, 0x00},
  };
  for (const Case& c : cases) {
    FakeEnds ends{c.input};
    std::vector<std::uint8_t> buffer(2);
    const CopyOutcome outcome = CopyBytes(ends, c.count, true, buffer);
    EXPECT_EQ(outcome.result, CopyResult::kDone);
    EXPECT_EQ(outcome.checksum, c.checksum) << c.input;
    EXPECT_EQ(ends.kernel_calls, 0) << "the bytes must pass through the checksum";
  }
}

TEST(CopyBytes, ErrorsStopTheCopy) {
  struct Case {
    const char* name;
    FakeEnds ends;
    std::uint64_t count;
    bool checksum;
    CopyResult result;
    std::string output;
  };
  const std::string abc = "abcdefghijklm";
  // After a write error, taken can exceed written. With room for 10 bytes, the kernel moves 4 and
  // 4, its next call fails, and then 3 bytes are read but refused: 11 taken, 8 written. A failing
  // read loses nothing: with an error at 5, the buffer delivers 3 and then 2 bytes first.
  const Case cases[] = {
      {"the input ends before the count", {"abcde"}, 7, false, CopyResult::kReadError, "abcde"},
      {"... with the kernel copy refused",
       {"abcde", Kernel::kRefused},
       7,
       false,
       CopyResult::kReadError,
       "abcde"},
      {"a read fails",
       {abc, Kernel::kRefused, 4, kNever, 5},
       COPY_TO_END,
       false,
       CopyResult::kReadError,
       "abcde"},
      {"a read fails after the kernel copy stopped",
       {abc, Kernel::kStopsEarly, 4, 4, 8},
       COPY_TO_END,
       false,
       CopyResult::kReadError,
       "abcdefgh"},
      {"a read fails with the checksum",
       {abc, Kernel::kCopies, 4, kNever, 4},
       COPY_TO_END,
       true,
       CopyResult::kReadError,
       "abcd"},
      {"a write fails",
       {abc, Kernel::kRefused, 4, kNever, kNever, 5},
       COPY_TO_END,
       false,
       CopyResult::kWriteError,
       "abc"},
      {"the kernel copy fails on a full output, then the write",
       {abc, Kernel::kCopies, 4, kNever, kNever, 10},
       COPY_TO_END,
       false,
       CopyResult::kWriteError,
       "abcdefgh"},
      {"a write fails with the checksum",
       {abc, Kernel::kCopies, 4, kNever, kNever, 0},
       5,
       true,
       CopyResult::kWriteError,
       ""},
  };
  for (const Case& c : cases) {
    FakeEnds ends = c.ends;
    std::vector<std::uint8_t> buffer(3);
    const CopyOutcome outcome = CopyBytes(ends, c.count, c.checksum, buffer);
    EXPECT_EQ(outcome.result, c.result) << c.name;
    EXPECT_EQ(ends.output, c.output) << c.name;
    EXPECT_EQ(outcome.written, c.output.size()) << c.name;
    EXPECT_GE(outcome.taken, outcome.written) << c.name;
  }
  // Without a buffer only the kernel copy can move bytes.
  FakeEnds refused{"abc", Kernel::kRefused};
  EXPECT_EQ(CopyBytes(refused, COPY_TO_END, false, {}).result, CopyResult::kReadError);
  // The count of 3 is reached by the kernel copy alone, so no read is needed. With COPY_TO_END the
  // end would have to be confirmed through the buffer, and an empty one makes that a read error.
  FakeEnds copies{"abc"};
  EXPECT_EQ(CopyBytes(copies, 3, false, {}).result, CopyResult::kDone);
  EXPECT_EQ(copies.output, "abc");
}

TEST(InputOnly, TellsWhetherTheInputHoldsACount) {
  struct Case {
    std::string input;
    std::size_t read_fails_at;
    std::uint64_t count;
    CopyResult result;
  };
  // An error at 5 matters only if the count goes beyond it: 7 fails, while 5 is satisfied before
  // the bad position is touched.
  const Case cases[] = {
      {"abcdefg", kNever, 7, CopyResult::kDone},      {"abcdefg", kNever, 3, CopyResult::kDone},
      {"abcdefg", kNever, 8, CopyResult::kReadError}, {"abcdefg", 5, 7, CopyResult::kReadError},
      {"abcdefg", 5, 5, CopyResult::kDone},
  };
  for (const Case& c : cases) {
    FakeEnds ends(c.input, Kernel::kCopies, 4, kNever, c.read_fails_at);
    InputOnly<FakeEnds> input(ends);
    std::vector<std::uint8_t> buffer(2);
    // The probe consumes the input it reads, yet the wrapped ends see neither a write nor a kernel
    // call, because InputOnly answers both itself.
    EXPECT_EQ(CopyBytes(input, c.count, false, buffer).result, c.result) << c.count;
    EXPECT_EQ(ends.output, "");
    EXPECT_EQ(ends.kernel_calls, 0);
  }
}

}  // namespace

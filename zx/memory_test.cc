#include "zx/memory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "zx/format_error.h"

namespace zx {
namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(Memory, ReadsOnlyTheBytesPresent) {
  const Bytes bytes = {1, 2, 3};
  const Memory memory(bytes, 100);
  EXPECT_EQ(memory.end(), 103);
  EXPECT_TRUE(memory.Has(100, 3));
  EXPECT_FALSE(memory.Has(101, 3));
  EXPECT_FALSE(memory.Has(99));
  EXPECT_TRUE(memory.Has(103, 0));
  EXPECT_FALSE(memory.Has(101, -1));
  EXPECT_EQ(memory.Word(101), 0x0302);
  EXPECT_EQ(memory.Span(102, 10).size(), 1u);
  EXPECT_EQ(memory.Span(98, 4).size(), 2u);
  EXPECT_TRUE(memory.Span(200, 4).empty());
}

TEST(Memory, NamesWhatLiesAtItsEnd) {
  const Bytes bytes = {1};
  EXPECT_EQ(Memory(bytes, 16393).EndName(), "the end of the file");
  EXPECT_EQ(Memory(bytes, 16393, false).EndName(), "the top of memory (65535)");
}

TEST(ByteReader, ReadsInOrderAndStopsAtItsEnd) {
  const Bytes bytes = {0x00, 0x0A, 0x34, 0x12, 7, 8, 9};
  const Memory memory(bytes, 16509);
  ByteReader reader(memory, 16509, 16515);
  EXPECT_EQ(reader.left(), 6);
  EXPECT_EQ(reader.WordHighFirst("a line number"), 10);
  EXPECT_EQ(reader.WordLowFirst("a length"), 0x1234);
  EXPECT_EQ(reader.Byte("a code"), 7);
  EXPECT_EQ(reader.address(), 16514);
  EXPECT_EQ(reader.Bytes(1, "a code").front(), 8);
  EXPECT_TRUE(reader.AtEnd());
  // Byte 9 lies behind the reader's end.
  try {
    reader.Byte("a code");
    ADD_FAILURE() << "no error";
  } catch (const FormatError& error) {
    EXPECT_STREQ(error.what(), "a code at 16515 wants 1 byte, 0 left");
    EXPECT_EQ(error.address(), 16515);
  }
  EXPECT_EQ(reader.address(), 16515);
}

TEST(ByteReader, ClipsToTheMemoryAndRefusesShortReads) {
  const Bytes bytes = {1, 2, 3};
  const Memory memory(bytes, 100);
  const struct {
    long from, to, count;
    const char* error;
  } cases[] = {
      {100, 200, 4, "a block at 100 wants 4 bytes, 3 left"},
      {102, 103, 2, "a block at 102 wants 2 bytes, 1 left"},
      {99, 103, 1, "a block at 99 wants 1 byte, 4 left"},
      {104, 110, 1, "a block at 104 wants 1 byte, 0 left"},
      {100, 103, -1, "a block at 100 wants -1 bytes, 3 left"},
  };
  for (const auto& c : cases) {
    ByteReader reader(memory, c.from, c.to);
    try {
      reader.Bytes(c.count, "a block");
      ADD_FAILURE() << c.error;
    } catch (const FormatError& error) {
      EXPECT_STREQ(error.what(), c.error);
      EXPECT_EQ(reader.address(), c.from);
    }
  }
}

}  // namespace
}  // namespace zx

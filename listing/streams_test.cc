#include "listing/streams.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "listing/test_sources.h"

namespace {

using listing::ByteReader;
using listing::FailingSource;
using listing::ListingOutput;
using listing::StringSink;
using listing::WalkResult;
using Bytes = std::vector<std::uint8_t>;

Bytes Counting(std::size_t size) {
  Bytes bytes(size);
  for (std::size_t i = 0; i < size; ++i)
    bytes[i] = static_cast<std::uint8_t>(i * 7);
  return bytes;
}

TEST(MemorySource, GivesItsBytesThenEnds) {
  const Bytes bytes = {1, 2, 3, 4, 5};
  listing::MemorySource source(bytes);
  std::uint8_t buffer[3];
  EXPECT_EQ(source.Read(buffer, 3), 3u);
  EXPECT_EQ(Bytes(buffer, buffer + 3), (Bytes{1, 2, 3}));
  EXPECT_EQ(source.Read(buffer, 3), 2u);
  EXPECT_EQ(Bytes(buffer, buffer + 2), (Bytes{4, 5}));
  EXPECT_EQ(source.Read(buffer, 3), 0u);
  EXPECT_FALSE(source.failed());
}

// Every way of reading gives the same bytes whatever the source's pieces,
// across the reader's buffer boundary too.
TEST(ByteReader, BytesAcrossPiecesAndBuffers) {
  const Bytes bytes = Counting(200000);
  for (const std::size_t chunk : {std::size_t{1}, std::size_t{7}, std::size_t{1} << 16}) {
    SCOPED_TRACE(chunk);
    FailingSource source(bytes, bytes.size(), chunk);
    ByteReader in(source);
    Bytes got;
    EXPECT_EQ(in.Get(), 0);
    got.push_back(0);
    std::uint8_t block[70000];
    ASSERT_TRUE(in.ReadWhole(block, sizeof block));
    got.insert(got.end(), block, block + sizeof block);
    ASSERT_TRUE(in.Skip(65536));
    for (int i = 0; i < 65536; ++i)
      got.push_back(bytes[got.size()]);  // the skipped bytes, as they are
    for (int c; (c = in.Get()) >= 0;)
      got.push_back(static_cast<std::uint8_t>(c));
    EXPECT_EQ(got, bytes);
    EXPECT_EQ(in.Stopped(), WalkResult::kInputEnded);
  }
}

TEST(ByteReader, TheEndOfTheInput) {
  FailingSource source({10, 20, 30}, 3);
  ByteReader in(source);
  std::uint8_t two[2];
  EXPECT_TRUE(in.ReadWhole(two, 2));
  EXPECT_FALSE(in.ReadWhole(two, 2));  // one byte was left: read, then the end
  EXPECT_EQ(two[0], 30);
  EXPECT_EQ(in.Get(), -1);
  EXPECT_FALSE(in.Skip(1));
  EXPECT_TRUE(in.Skip(0));
  EXPECT_FALSE(in.failed());
  EXPECT_EQ(in.Stopped(), WalkResult::kInputEnded);
  // Once the source has ended it is not asked again.
  const int reads = source.reads();
  EXPECT_EQ(in.Get(), -1);
  EXPECT_EQ(source.reads(), reads);
}

TEST(ByteReader, BytesItHoldsAlready) {
  FailingSource source({1, 2, 3, 4, 5, 6}, 6, 4);
  ByteReader in(source);
  EXPECT_EQ(in.Buffered(1), nullptr);  // nothing read yet
  EXPECT_EQ(in.Get(), 1);
  const std::uint8_t* held = in.Buffered(3);
  ASSERT_NE(held, nullptr);
  EXPECT_EQ(Bytes(held, held + 3), (Bytes{2, 3, 4}));
  EXPECT_EQ(in.Buffered(4), nullptr);  // 5 and 6 come with the next read
  EXPECT_TRUE(in.Skip(3));
  EXPECT_EQ(in.Get(), 5);
}

TEST(ByteReader, AReadErrorPartWay) {
  FailingSource source(Counting(100), 10, 4);
  ByteReader in(source);
  std::uint8_t bytes[20];
  EXPECT_EQ(in.Read(bytes, 20), 10u);
  EXPECT_EQ(bytes[9], 63);
  EXPECT_TRUE(in.failed());
  EXPECT_EQ(in.Stopped(), WalkResult::kReadFailed);
  EXPECT_EQ(in.Get(), -1);
}

// What PutDecimal and PutLineStart write, "%*u" and "\n%4d ".
TEST(ListingOutput, NumberFormats) {
  struct Case {
    unsigned value;
    std::size_t width;
    std::string decimal, line_start;
  };
  const Case cases[] = {
      {0, 4, "   0", "\n   0 "},       {5, 4, "   5", "\n   5 "},
      {9999, 4, "9999", "\n9999 "},    {10000, 4, "10000", "\n10000 "},
      {65535, 5, "65535", "\n65535 "}, {7, 5, "    7", "\n   7 "},
      {16509, 5, "16509", "\n16509 "}, {4294967295u, 4, "4294967295", "\n4294967295 "},
      {42, 0, "42", "\n  42 "},
  };
  for (const Case& c : cases) {
    StringSink decimal_sink;
    ListingOutput decimal(decimal_sink);
    decimal.PutDecimal(c.value, c.width);
    EXPECT_TRUE(decimal.Flush());
    EXPECT_EQ(decimal_sink.text(), c.decimal) << c.value;
    StringSink line_sink;
    ListingOutput line(line_sink);
    line.PutLineStart(c.value);
    EXPECT_TRUE(line.Flush());
    EXPECT_EQ(line_sink.text(), c.line_start) << c.value;
  }
}

TEST(ListingOutput, TextsOfEverySizeKeepTheirOrder) {
  StringSink sink;
  ListingOutput out(sink);
  std::string expected;
  for (int round = 0; round < 3; ++round) {
    const std::string big(70000 + round, static_cast<char>('a' + round));
    out.Put("<");
    out.Put(big);
    out.Put('>');
    for (int i = 0; i < 10000; ++i)
      out.Put("0123456789");
    expected += "<" + big + ">";
    for (int i = 0; i < 10000; ++i)
      expected += "0123456789";
  }
  EXPECT_TRUE(out.Flush());
  EXPECT_EQ(sink.text(), expected);
}

TEST(ListingOutput, ARefusedWriteIsFinal) {
  listing::FullSink sink(10);
  ListingOutput out(sink);
  out.Put("0123456789");
  EXPECT_TRUE(out.Flush());
  EXPECT_FALSE(out.failed());
  out.Put("x");
  EXPECT_FALSE(out.Flush());
  EXPECT_TRUE(out.failed());
  out.Put("more");
  EXPECT_FALSE(out.Flush());
  EXPECT_EQ(sink.text(), "0123456789");
  // A refusal while the buffer drains is seen as well.
  listing::FullSink small(100);
  ListingOutput walk(small);
  for (int i = 0; i < 10000 && !walk.failed(); ++i)
    walk.Put("0123456789");
  EXPECT_TRUE(walk.failed());
  EXPECT_EQ(small.text(), "");
}

TEST(TextTable, TextsInSlotsAndTheirOutput) {
  const listing::TextTable table([](std::uint8_t code) -> std::string {
    if (code == 1)
      return "0123456789ABCDEF";  // a whole slot
    if (code == 2)
      return "";
    return std::string(1, static_cast<char>('a' + code % 26));
  });
  EXPECT_EQ(table[0], "a");
  EXPECT_EQ(table[1], "0123456789ABCDEF");
  EXPECT_EQ(table[2], "");
  EXPECT_EQ(table[255], "v");
  StringSink sink;
  ListingOutput out(sink);
  for (const std::uint8_t code : std::initializer_list<std::uint8_t>{0, 1, 2, 3, 1})
    out.Put(table, code);
  EXPECT_TRUE(out.Flush());
  EXPECT_EQ(sink.text(), "a0123456789ABCDEFd0123456789ABCDEF");
  EXPECT_THROW(listing::TextTable([](std::uint8_t) { return std::string(17, 'x'); }),
               std::length_error);
}

// Slot texts across the output's block boundary keep their bytes.
TEST(TextTable, ManyTextsThroughTheBuffer) {
  const listing::TextTable table(
      [](std::uint8_t code) { return std::string(code % 17, static_cast<char>('A' + code % 26)); });
  StringSink sink;
  ListingOutput out(sink);
  std::string expected;
  for (int i = 0; i < 20000; ++i) {
    const auto code = static_cast<std::uint8_t>(i * 31);
    out.Put(table, code);
    expected += std::string(code % 17, static_cast<char>('A' + code % 26));
  }
  EXPECT_TRUE(out.Flush());
  EXPECT_EQ(sink.text(), expected);
}

// Room reserved behind what is buffered: what is written there and
// committed follows the earlier texts; room that does not fit sends the
// buffer first.
TEST(ListingOutput, ReservedRoom) {
  StringSink sink;
  ListingOutput out(sink);
  std::string expected;
  for (int round = 0; round < 40; ++round) {
    out.Put("<");
    char* to = out.Reserve(4000);
    for (int i = 0; i < 3000; ++i)
      *to++ = static_cast<char>('a' + (round + i) % 26);
    out.Commit(to);
    expected += "<";
    for (int i = 0; i < 3000; ++i)
      expected += static_cast<char>('a' + (round + i) % 26);
  }
  EXPECT_TRUE(out.Flush());
  EXPECT_EQ(sink.text(), expected);
}

// The fast lane of the walks: plain codes from the front of what the reader
// holds, up to a stop code, a skip mark, the limit or the buffer's end.
TEST(PutPlainCodes, TakesThePlainCodesInFront) {
  // Code c is c % 3 times the letter 'a' + c % 26: 1 "b", 2 "cc", 4 "e",
  // 5 "ff", 118 "o"; 0 and 126 are empty.
  const listing::TextTable table(
      [](std::uint8_t code) { return std::string(code % 3, static_cast<char>('a' + code % 26)); });
  struct Case {
    Bytes bytes;  // a first byte 0 fills the reader's buffer
    std::size_t chunk, most, taken;
    std::string text;
    int next;  // the byte the walk reads next, -1 at the end
  };
  const Case cases[] = {
      {{0, 1, 2, 4, 118, 5}, 64, 100, 3, "bcce", 118},
      {{0, 1, 126, 5}, 64, 100, 1, "b", 126},
      {{0, 118, 1}, 64, 100, 0, "", 118},
      {{0, 1, 2, 4, 5}, 64, 2, 2, "bcc", 4},
      {{0, 1, 2, 4, 5}, 64, 100, 4, "bcceff", -1},
      {{0, 1, 2, 4, 5}, 2, 100, 1, "b", 2},  // what the buffer holds, no more
  };
  for (const Case& c : cases) {
    FailingSource source(c.bytes, c.bytes.size(), c.chunk);
    ByteReader in(source);
    StringSink sink;
    ListingOutput out(sink);
    // The reader holds nothing before its first read.
    EXPECT_EQ(listing::PutPlainCodes(in, out, table, c.most, 118, 126), 0u);
    ASSERT_EQ(in.Get(), 0);
    EXPECT_EQ(listing::PutPlainCodes(in, out, table, c.most, 118, 126), c.taken);
    EXPECT_TRUE(out.Flush());
    EXPECT_EQ(sink.text(), c.text);
    EXPECT_EQ(in.Get(), c.next);
  }
}

}  // namespace

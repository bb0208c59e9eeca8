#include "tamsel/snapshot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <span>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes ToP(const Bytes& image, bool checksum) {
  return Convert81ToP(image, checksum);
}

Bytes To81(const Bytes& p) {
  const auto image = ConvertPTo81(p);
  return Bytes(image.begin(), image.end());
}

TEST(XorChecksum, FoldsEveryByte) {
  EXPECT_EQ(XorChecksum(Bytes{}), 0);
  EXPECT_EQ(XorChecksum(Bytes{0x01, 0x02, 0x04}), 0x07);
  EXPECT_EQ(XorChecksum(Bytes{0x01, 0x02, 0x03}), 0x00);
  EXPECT_EQ(XorChecksum(Bytes{0xFF, 0x0F}), 0xF0);
}

TEST(Convert81ToP, AppendsTheTrailer) {
  struct Case {
    Bytes image;
    bool checksum;
    Bytes p;
  };
  const Case cases[] = {
      {{}, false, {0x0B}},
      {{}, true, {0x00}},
      {{0x01, 0x02, 0x04}, false, {0x01, 0x02, 0x04, 0x0B}},
      {{0x01, 0x02, 0x04}, true, {0x01, 0x02, 0x04, 0x07}},
      {{0x01, 0x02, 0x03}, true, {0x01, 0x02, 0x03, 0x00}},
      // 0xFF is data: it does not end the input.
      {{0x10, 0xFF, 0x20}, false, {0x10, 0xFF, 0x20, 0x0B}},
      {{0x10, 0xFF, 0x20}, true, {0x10, 0xFF, 0x20, 0xCF}},
      // Without the checksum the trailer never depends on the image.
      {{0x0B, 0x0B}, false, {0x0B, 0x0B, 0x0B}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ToP(c.image, c.checksum), c.p);
    // With the checksum the whole .P file XORs to 0.
    if (c.checksum) {
      EXPECT_EQ(XorChecksum(c.p), 0);
    }
  }
}

TEST(ConvertPTo81, DropsTheTrailerWhateverItIs) {
  EXPECT_EQ(To81({0x42}), Bytes{});
  EXPECT_EQ(To81({0x01, 0x02, 0x04, 0x0B}), (Bytes{0x01, 0x02, 0x04}));
  // A trailer that does not match the checksum converts without complaint.
  EXPECT_EQ(To81({0x01, 0x02, 0x04, 0x99}), (Bytes{0x01, 0x02, 0x04}));
  EXPECT_EQ(To81({0xFF, 0xFF}), Bytes{0xFF});
  EXPECT_EQ(To81({}), Bytes{});
}

TEST(Conversions, RoundTrips) {
  Bytes image;
  for (int i = 0; i < 600; ++i)
    image.push_back(static_cast<std::uint8_t>(i * 37));
  for (bool checksum : {false, true})
    EXPECT_EQ(To81(ToP(image, checksum)), image);

  // .P to .81 and back keeps a 0x0B trailer, and turns any other into 0x0B.
  Bytes p = image;
  p.push_back(0x0B);
  EXPECT_EQ(ToP(To81(p), false), p);
  p.back() = 0x80;
  Bytes expected = image;
  expected.push_back(0x0B);
  EXPECT_EQ(ToP(To81(p), false), expected);
}

// A source that fails after some bytes, and a sink that fails after some.
struct FailingSource {
  Bytes bytes;
  std::size_t fail_at;
  std::size_t at = 0;
  int Get() { return at < bytes.size() && at < fail_at ? bytes[at++] : -1; }
  bool Failed() const { return at >= fail_at; }
};
struct LimitedSink {
  std::size_t room;
  Bytes bytes;
  bool Put(std::uint8_t byte) {
    if (bytes.size() >= room)
      return false;
    bytes.push_back(byte);
    return true;
  }
};

TEST(Convert81ToP, StopsAtTheFirstError) {
  FailingSource in{{1, 2, 3, 4}, 2};
  LimitedSink out{100, {}};
  EXPECT_EQ(Convert81ToP(in, out, false), ConversionResult::kReadError);
  EXPECT_EQ(out.bytes, (Bytes{1, 2}));

  FailingSource whole{{1, 2, 3}, 100};
  LimitedSink small{2, {}};
  EXPECT_EQ(Convert81ToP(whole, small, false), ConversionResult::kWriteError);
  EXPECT_EQ(whole.at, 3u);

  // The trailer that does not fit is a write error too.
  FailingSource again{{1, 2, 3}, 100};
  LimitedSink exact{3, {}};
  EXPECT_EQ(Convert81ToP(again, exact, true), ConversionResult::kWriteError);

  FailingSource fine{{1, 2, 3}, 100};
  LimitedSink room{4, {}};
  EXPECT_EQ(Convert81ToP(fine, room, true), ConversionResult::kDone);
  EXPECT_EQ(room.bytes, (Bytes{1, 2, 3, 0}));
}

// A source and a sink that show their bytes and room in small uneven runs,
// as buffered files do at block borders.
struct ChunkedSource {
  const Bytes& bytes;
  std::size_t at = 0;
  std::size_t shown = 0;  // bytes of the current run not yet taken
  int turn = 0;
  std::span<const std::uint8_t> Buffered() const { return {bytes.data() + at, shown}; }
  void Skip(std::size_t n) {
    at += n;
    shown -= n;
  }
  int Get() {
    if (at >= bytes.size())
      return -1;
    // Taking a byte one by one opens the next run behind it.
    shown = std::min<std::size_t>(turn++ % 4, bytes.size() - at - 1);
    return bytes[at++];
  }
  bool Failed() const { return false; }
};
struct ChunkedSink {
  Bytes bytes;
  std::size_t room = 0;
  int turn = 0;
  std::span<std::uint8_t> Room() { return {scratch.data(), room}; }
  void Advance(std::size_t n) {
    bytes.insert(bytes.end(), scratch.begin(), scratch.begin() + static_cast<std::ptrdiff_t>(n));
    room -= n;
  }
  bool Put(std::uint8_t byte) {
    bytes.push_back(byte);
    room = turn++ % 3 * 2;
    return true;
  }
  Bytes scratch = Bytes(16);
};

TEST(Convert81ToP, BlocksAndSingleBytesGiveTheSameBytes) {
  Bytes image;
  for (int i = 0; i < 5000; ++i)
    image.push_back(static_cast<std::uint8_t>(i * 131 + i / 7));
  for (bool checksum : {false, true}) {
    ChunkedSource in{image};
    ChunkedSink out;
    ASSERT_EQ(Convert81ToP(in, out, checksum), ConversionResult::kDone);
    EXPECT_EQ(out.bytes, ToP(image, checksum));
    EXPECT_EQ(out.bytes.back(), checksum ? XorChecksum(image) : DEFAULT_TRAILER);
  }
}

}  // namespace

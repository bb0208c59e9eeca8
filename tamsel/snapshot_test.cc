#include "tamsel/snapshot.h"

#include <gtest/gtest.h>

#include <span>
#include <vector>

#include "tamsel/testing.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using tamsel_testing::Convert81ToP;
using tamsel_testing::ConvertPTo81;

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

// A .P file of `size` bytes whose E_LINE (offsets 11 and 12) is `e_line`,
// every other byte 0x80.
Bytes PFile(std::size_t size, std::uint16_t e_line) {
  Bytes p(size, 0x80);
  if (size > 11)
    p[11] = static_cast<std::uint8_t>(e_line & 0xFF);
  if (size > 12)
    p[12] = static_cast<std::uint8_t>(e_line >> 8);
  return p;
}

TEST(PImageSize, ABareMemoryImageKeepsItsLastByte) {
  struct Case {
    const char* name;
    std::size_t size;
    std::uint16_t e_line;
    std::uint64_t image;
  };
  const Case cases[] = {
      // E_LINE - 16393 == L: no trailer.
      {"13 bytes ending at E_LINE", 13, 16406, 13},
      {"20 bytes ending at E_LINE", 20, 16413, 20},
      {"the largest image, E_LINE 65535", 49142, 65535, 49142},
      // Anything else: the last byte is the trailer.
      {"one byte short of E_LINE: a trailer", 20, 16412, 19},
      {"one byte past E_LINE", 20, 16414, 19},
      {"E_LINE below the file base", 20, 9, 19},
      {"E_LINE 0", 20, 0, 19},
      {"E_LINE 16393 + 12 on 12 bytes: too short to hold E_LINE", 12, 16405, 11},
      {"one byte", 1, 0, 0},
  };
  for (const Case& c : cases) {
    const Bytes p = PFile(c.size, c.e_line);
    EXPECT_EQ(PImageSize(p, c.size), c.image) << c.name;
    EXPECT_EQ(ConvertPTo81(p).size(), c.image) << c.name;
  }
  EXPECT_EQ(PImageSize({}, 0), 0u);
  // Only the head is looked at: a head cut short (a file that held fewer
  // bytes than its size claimed) cannot show E_LINE.
  const Bytes p = PFile(13, 16406);
  EXPECT_EQ(PImageSize(std::span(p).first(12), 13), 12u);
  // The length is that of the whole file, not of the head.
  const Bytes long_head = PFile(13, 16393 + 5000);
  EXPECT_EQ(PImageSize(long_head, 5000), 5000u);
  EXPECT_EQ(PImageSize(long_head, 5001), 5000u);
}

TEST(ConvertPTo81, ABareMemoryImageIsCopiedWhole) {
  const Bytes bare = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06,
                      0x07, 0x08, 0x09, 0x0A, 0x16, 0x40, 0x80};  // E_LINE 16406: 13 bytes
  EXPECT_EQ(To81(bare),
            (Bytes{0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x16, 0x40}));
  const Bytes ends_at_e_line = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07,
                                0x08, 0x09, 0x0A, 0x17, 0x40, 0x80};  // E_LINE 16407: 14 bytes
  EXPECT_EQ(To81(ends_at_e_line), ends_at_e_line);
  // .81 to .P and back gives the image again: the .P file is one byte
  // longer than E_LINE says, so its last byte is the trailer.
  EXPECT_EQ(To81(ToP(ends_at_e_line, false)), ends_at_e_line);
  EXPECT_EQ(To81(ToP(ends_at_e_line, true)), ends_at_e_line);
}

TEST(PTrailer, ChecksumOrDefault) {
  EXPECT_EQ(PTrailer(false, 0x5A), 0x0B);
  EXPECT_EQ(PTrailer(true, 0x5A), 0x5A);
  EXPECT_EQ(PTrailer(true, 0x00), 0x00);
}

}  // namespace

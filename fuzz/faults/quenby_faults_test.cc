// Fault tests of quenby: the shared lister tests (hostile devices, folders,
// links, names, cut inputs, the corpus) and the ZX81 file's own limits.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "fuzz/faults/fault_helpers.h"
#include "fuzz/faults/lister_faults.h"
#include "listing/test_sources.h"
#include "quenby/listing.h"
#include "testing/examples.h"
#include "testing/test_files.h"
#include "testing/zx81_builder.h"

namespace {

using zxfault::Checksum;
using zxtest::Bytes;
using zxtest::Concat;

const std::string kBanners =
    "\n   Quenby 2.2 by Ardley\n   \xA9"
    " 1999 Ardley\n   Heavily based on the original\n   program by Velloran 1992";
const std::string kListingMarker = "\n\n----- START OF LISTING -----\n";
const std::string kInvalidInFile = "\nThis is not a valid ZX81 program file!";
const std::string kEndMarker = "\n\n----- END OF LISTING -----\n";

Bytes Header(unsigned number, unsigned length) {
  return {static_cast<std::uint8_t>(number >> 8), static_cast<std::uint8_t>(number & 0xFF),
          static_cast<std::uint8_t>(length & 0xFF), static_cast<std::uint8_t>(length >> 8)};
}

std::string WalkText(const std::string& listing) {
  return zxfault::WalkText(listing, kEndMarker);
}

const zxfault::ListerSpec kSpec = {
    "quenby", kBanners, kEndMarker, kInvalidInFile, zxtest::FrogProgram(), RunQuenby,
    WriteZx81Listing,
    // STKEND's high byte is at offset 20.
    21,
    "\nQuenby 2.2 by Ardley\n\xA9 1999 Ardley\nemail: ardley@example.org"
    "\nHeavily based on the original\nprogram by Velloran 1992"
    "\n\nView this output with Spectrum.font if possible!"};

using zxfault::ListerFaults;
INSTANTIATE_TEST_SUITE_P(Quenby, ListerFaults, ::testing::Values(kSpec),
                         [](const auto&) { return std::string("quenby"); });

class QuenbyFaults : public zxfault::InputInFolder {
 protected:
  void SetUp() override { Prepare("quenby", "frog.p", zxtest::ToText(zxtest::FrogProgram())); }

  // RunQuenby in this process on `bytes` written to a file; the listing it
  // wrote, or "<none>".
  int ListInProcess(const Bytes& bytes, std::string& listing) {
    const std::string in = dir_.Write("in.p", bytes);
    const std::string out = dir_.Path("in.txt");
    std::filesystem::remove(out);
    const int code = zxfault::RunInProcess(kSpec, in, out);
    EXPECT_EQ(zxtest::ToBytes(zxfault::Bytes(in)), bytes) << "the input was changed";
    listing = zxtest::ReadFile(out).value_or("<none>");
    return code;
  }
};

TEST_F(QuenbyFaults, SystemVariablesAtTheirLimits) {
  // Addresses of D_FILE, VARS, E_LINE, STKBOT, STKEND.
  const int addresses[] = {16396, 16400, 16404, 16410, 16412};
  const char* names[] = {"D_FILE", "VARS", "E_LINE", "STKBOT", "STKEND"};
  // Whether the frog program stays valid with one variable at 0 / 65535.
  const bool valid_at_0[] = {true, false, false, false, false};
  const bool valid_at_65535[] = {false, false, false, false, true};
  for (int i = 0; i < 5; ++i) {
    for (const unsigned value : {0u, 65535u}) {
      SCOPED_TRACE(std::string(names[i]) + " = " + std::to_string(value));
      Bytes image = zxtest::FrogProgram();
      zxtest::SetZx81Word(image, addresses[i], static_cast<std::uint16_t>(value));
      std::string listing;
      const int code = ListInProcess(image, listing);
      const bool valid = value == 0 ? valid_at_0[i] : valid_at_65535[i];
      EXPECT_EQ(code, valid ? QUENBY_OK : QUENBY_FAILURE);
      EXPECT_TRUE(listing.ends_with(valid ? kEndMarker : kInvalidInFile + kEndMarker));
    }
  }
  // All five at 65535: valid, and the walk runs into the end of the file.
  Bytes image = zxtest::FrogProgram();
  for (int address : addresses)
    zxtest::SetZx81Word(image, address, 65535);
  std::string listing;
  EXPECT_EQ(ListInProcess(image, listing), QUENBY_OK);
  EXPECT_TRUE(WalkText(listing).starts_with("\n  10 REM FROG HOPS")) << listing;
  // All five at 0: valid, nothing walked.
  for (int address : addresses)
    zxtest::SetZx81Word(image, address, 0);
  EXPECT_EQ(ListInProcess(image, listing), QUENBY_OK);
  EXPECT_EQ(WalkText(listing), "");
}

TEST_F(QuenbyFaults, LengthFieldsThatLie) {
  const Bytes print_a = {245, 38, 118};                                // PRINT A and the end code
  const Bytes next = Concat({Header(20, 5), {241, 38, 20, 39, 118}});  // LET A=B
  struct Case {
    const char* what;
    unsigned length;
    const char* walk_starts;
  } cases[] = {
      {"exact", 3, "\n  10 PRINT A\n  20 LET A=B"},
      {"zero", 0, "\n  10 PRINT A\n  20 LET A=B"},
      {"one", 1, "\n  10 PRINT A\n  20 LET A=B"},
      {"two short", 2, "\n  10 PRINT A\n  20 LET A=B"},
      // Longer than it is: the surplus is skipped, here line 20 and past the
      // end of the file.
      {"65535", 65535, "\n  10 PRINT A"},
      {"32768", 32768, "\n  10 PRINT A"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string listing;
    const int code = ListInProcess(
        zxtest::Zx81ProgramImageFromArea(Concat({Header(10, c.length), print_a, next})), listing);
    EXPECT_EQ(code, QUENBY_OK);
    EXPECT_TRUE(WalkText(listing).starts_with(c.walk_starts)) << WalkText(listing);
  }
  // A line that says 65535 and a file that ends inside the skip: the walk
  // ends there.
  std::string listing;
  EXPECT_EQ(ListInProcess(zxtest::Zx81ProgramImageFromArea(Concat({Header(10, 65535), print_a})),
                          listing),
            QUENBY_OK);
  EXPECT_EQ(WalkText(listing), "\n  10 PRINT A");
}

TEST_F(QuenbyFaults, LinesOf32768BytesAndMore) {
  for (const std::size_t body : {32767u, 32768u, 32769u, 40000u}) {
    SCOPED_TRACE(body);
    const Bytes area =
        Concat({Header(10, static_cast<unsigned>(body + 1)), Bytes(body, 38), {118}});
    std::string listing;
    EXPECT_EQ(ListInProcess(zxtest::Zx81ProgramImageFromArea(area), listing), QUENBY_OK);
    EXPECT_EQ(WalkText(listing), "\n  10 " + std::string(body, 'A'));
  }
  // A body longer than any length field and than the program area can be:
  // the walk stops at D_FILE = 65535, 49022 codes after the header.
  Bytes image = zxtest::Zx81ProgramImageFromArea(Concat({Header(10, 7), Bytes(70000, 38), {118}}));
  for (int address : {16396, 16400, 16404, 16410, 16412})
    zxtest::SetZx81Word(image, address, 65535);
  std::string listing;
  EXPECT_EQ(ListInProcess(image, listing), QUENBY_OK);
  EXPECT_EQ(WalkText(listing), "\n  10 " + std::string(65535 - 16509 - 4, 'A'));
}

// A listing longer than the output's block, onto an output that fills up
// early: the walk itself stops (kWriteFailed) at the end of the line in
// which the write was refused, without walking the rest of the program.
TEST(QuenbyWalk, StopsWhenTheOutputFillsUp) {
  Bytes area;
  // 6000 lines of 14 bytes each in the listing: more than one block.
  for (unsigned line = 1; line <= 6000; ++line)
    area = Concat({area, zxtest::Zx81LineBytes(static_cast<std::uint16_t>(line), "{PRINT}AB")});
  const Bytes image = zxtest::Zx81ProgramImageFromArea(area);
  listing::MemorySource source(image);
  listing::ByteReader in(source);
  listing::FullSink sink(100);
  listing::ListingOutput out(sink);
  EXPECT_EQ(WriteZx81Listing(in, out, "in.p"), listing::ListingOutcome::kWriteFailed);
  EXPECT_FALSE(out.Flush());
  // The first block was refused; the walk stopped soon after, with the
  // rest of the program unread.
  EXPECT_GE(in.Get(), 0);
}

}  // namespace

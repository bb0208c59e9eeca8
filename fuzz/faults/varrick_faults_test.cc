// Fault tests of varrick: the shared lister tests (hostile devices, folders,
// links, names, cut inputs, the corpus) and the ZX80 file's own limits.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "fuzz/faults/fault_helpers.h"
#include "fuzz/faults/lister_faults.h"
#include "testing/examples.h"
#include "testing/test_files.h"
#include "testing/zx80_builder.h"
#include "varrick/listing.h"

namespace {

using zxtest::Bytes;

const std::string kBanners =
    "Varrick 1.3 by Ardley\nEmail: ardley@example.org\nBased on Quenby by Velloran";
const std::string kInvalidInFile = "\nThis is not a valid ZX80 program file!";
const std::string kEndMarker = "\n\n----- END OF LISTING -----\n";
// Addresses of VARS, E_LINE, D_FILE, DF_EA, DF_END.
const int kAddresses[] = {16392, 16394, 16396, 16398, 16400};

const zxfault::ListerSpec kSpec = {
    "varrick", kBanners, kEndMarker, kInvalidInFile, zxtest::FrogZx80Program(), RunVarrick,
    WriteZx80Listing,
    // DF_END's high byte is at offset 17.
    18,
    // The banners, as on the console.
    "Varrick 1.3 by Ardley\nEmail: ardley@example.org\nBased on Quenby by "
    "Velloran"};

using zxfault::ListerFaults;
INSTANTIATE_TEST_SUITE_P(Varrick, ListerFaults, ::testing::Values(kSpec),
                         [](const auto&) { return std::string("varrick"); });

// RunVarrick in this process on `bytes` written to a file; the walk's text
// goes to `walk` ("<no listing>" when the listing is not whole).
int List(const Bytes& bytes, std::string& walk) {
  zxtest::TempDir dir;
  const std::string in = dir.Write("in.o", bytes);
  const std::string out = dir.Path("in.txt");
  const int code = zxfault::RunInProcess(kSpec, in, out);
  EXPECT_EQ(zxtest::ToBytes(zxfault::Bytes(in)), bytes) << "the input was changed";
  const std::string listing = zxtest::ReadFile(out).value_or("");
  walk = zxfault::WalkText(listing, kEndMarker);
  if (code != VARRICK_OK) {
    EXPECT_TRUE(listing.ends_with(kInvalidInFile + kEndMarker));
  }
  return code;
}

TEST(VarrickFaults, SystemVariablesAtTheirLimits) {
  const char* names[] = {"VARS", "E_LINE", "D_FILE", "DF_EA", "DF_END"};
  // Whether the frog program stays valid with one variable at 0 / 65535.
  const bool valid_at_0[] = {true, false, false, false, false};
  const bool valid_at_65535[] = {false, false, false, false, true};
  for (int i = 0; i < 5; ++i) {
    for (const unsigned value : {0u, 65535u}) {
      SCOPED_TRACE(std::string(names[i]) + " = " + std::to_string(value));
      Bytes image = zxtest::FrogZx80Program();
      zxtest::SetZx80Word(image, kAddresses[i], static_cast<std::uint16_t>(value));
      std::string walk;
      const bool valid = value == 0 ? valid_at_0[i] : valid_at_65535[i];
      EXPECT_EQ(List(image, walk), valid ? VARRICK_OK : VARRICK_FAILURE);
    }
  }
  // All five at 65535: valid, and the walk runs into the end of the file.
  Bytes image = zxtest::FrogZx80Program();
  for (int address : kAddresses)
    zxtest::SetZx80Word(image, address, 65535);
  std::string walk;
  EXPECT_EQ(List(image, walk), VARRICK_OK);
  EXPECT_TRUE(walk.starts_with("\n  10 REM FROG HOPS")) << walk;
  // All five at 0: valid, nothing walked.
  for (int address : kAddresses)
    zxtest::SetZx80Word(image, address, 0);
  EXPECT_EQ(List(image, walk), VARRICK_OK);
  EXPECT_EQ(walk, "");
}

TEST(VarrickFaults, LinesOf32768BytesAndMore) {
  for (const std::size_t body : {32767u, 32768u, 32769u, 40000u}) {
    SCOPED_TRACE(body);
    Bytes area = {0, 10};
    area.insert(area.end(), body, 38);
    area.push_back(118);
    std::string walk;
    EXPECT_EQ(List(zxtest::Zx80ProgramImageFromArea(area), walk), VARRICK_OK);
    EXPECT_EQ(walk, "\n  10 " + std::string(body, 'A'));
  }
  // A body longer than the program area can be: with VARS at 65535 the walk
  // stops before 65534, 49108 codes after the line number.
  Bytes area = {0, 10};
  area.insert(area.end(), 70000, 38);
  Bytes image = zxtest::Zx80ProgramImageFromArea(area);
  for (int address : kAddresses)
    zxtest::SetZx80Word(image, address, 65535);
  std::string walk;
  EXPECT_EQ(List(image, walk), VARRICK_OK);
  EXPECT_EQ(walk, "\n  10 " + std::string(65534 - 16426, 'A'));
}

// A skip mark at the very end, and skipped bytes that hold end codes.
TEST(VarrickFaults, SkipMarksCutShortOrHoldingEndCodes) {
  const Bytes endings[] = {{126}, {126, 118}, {126, 118, 118}};
  for (const Bytes& ending : endings) {
    Bytes area = {0, 10, 38};
    for (const std::uint8_t byte : ending)
      area.push_back(byte);
    Bytes image = zxtest::Zx80ProgramImageFromArea(area);
    for (int address : kAddresses)
      zxtest::SetZx80Word(image, address, 65535);
    std::string walk;
    EXPECT_EQ(List(image, walk), VARRICK_OK);
    EXPECT_EQ(walk, "\n  10 A");
  }
}

}  // namespace

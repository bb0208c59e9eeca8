// Fault tests of quenby: hostile devices, folders, links, names and program
// files. The real program runs where the test is about the command line and
// the files; RunQuenby runs in the test where thousands of inputs are tried.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz/faults/fault_helpers.h"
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

std::string OpenFailure(const std::string& name) {
  return kBanners + "\n\n   Cannot open " + name + "\n\n";
}

Bytes Header(unsigned number, unsigned length) {
  return {static_cast<std::uint8_t>(number >> 8), static_cast<std::uint8_t>(number & 0xFF),
          static_cast<std::uint8_t>(length & 0xFF), static_cast<std::uint8_t>(length >> 8)};
}

// What the walk wrote: the text between the listing marker and the end
// marker.
std::string WalkText(const std::string& listing) {
  const auto from = listing.find(kListingMarker);
  if (from == std::string::npos || !listing.ends_with(kEndMarker))
    return "<no listing>";
  const auto begin = from + kListingMarker.size();
  return listing.substr(begin, listing.size() - kEndMarker.size() - begin);
}

class QuenbyFaults : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!zxfault::HaveProgram("quenby"))
      GTEST_SKIP() << "quenby is not built";
    input_ = dir_.Write("frog.p", zxtest::FrogProgram());
    input_sum_ = Checksum(input_);
  }
  void TearDown() override {
    if (!input_.empty()) {
      EXPECT_EQ(Checksum(input_), input_sum_) << "the input was changed";
    }
  }

  // RunQuenby in this process on `bytes` written to a file; the listing it
  // wrote, or "<none>".
  int ListInProcess(const Bytes& bytes, std::string& listing) {
    const std::string in = dir_.Write("in.p", bytes);
    const std::string out = dir_.Path("in.txt");
    std::filesystem::remove(out);
    std::ostringstream console;
    const int code = RunQuenby({in, out}, console);
    EXPECT_EQ(zxtest::ToBytes(zxfault::Bytes(in)), bytes) << "the input was changed";
    listing = zxtest::ReadFile(out).value_or("<none>");
    return code;
  }

  zxtest::TempDir dir_;
  std::string input_;
  std::string input_sum_;
};

TEST_F(QuenbyFaults, OutputThatCannotBeWrittenIsReported) {
  const auto run = zxfault::RunProgram("quenby", {input_, "/dev/full"});
  EXPECT_EQ(run.code, 1);
  EXPECT_EQ(run.out, kBanners + "\n\n   Cannot write /dev/full\n\n");
}

TEST_F(QuenbyFaults, FilesThatCannotBeOpened) {
  std::filesystem::create_directory(dir_.Path("folder"));
  const std::string missing_folder = dir_.Path("no/such/folder/out.txt");
  const std::string long_component = dir_.Path(std::string(300, 'n') + ".txt");
  const std::string too_long_path = "/" + std::string(5000, 'x');
  struct Case {
    std::string input, output, named;
  } cases[] = {
      {input_, missing_folder, missing_folder},
      {input_, dir_.Path("folder"), dir_.Path("folder")},
      {dir_.Path("folder"), dir_.Path("out.txt"), dir_.Path("folder")},
      {dir_.Path("missing.p"), dir_.Path("out.txt"), dir_.Path("missing.p")},
      {long_component, dir_.Path("out.txt"), long_component},
      {input_, long_component, long_component},
      {too_long_path, dir_.Path("out.txt"), too_long_path},
      {input_, too_long_path, too_long_path},
      {"", dir_.Path("out.txt"), ""},
      {input_, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input.substr(0, 80) + " -> " + c.output.substr(0, 80));
    const auto before = zxfault::FolderChecksums(dir_.path());
    const auto run = zxfault::RunProgram("quenby", {c.input, c.output});
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(run.out, OpenFailure(c.named));
    EXPECT_EQ(zxfault::FolderChecksums(dir_.path()), before) << "a file was created or changed";
  }
}

TEST_F(QuenbyFaults, OutputThatIsTheInputIsRefused) {
  std::filesystem::create_symlink(input_, dir_.Path("symlink.p"));
  std::filesystem::create_hard_link(input_, dir_.Path("hardlink.p"));
  std::filesystem::create_directory(dir_.Path("sub"));
  const std::string outputs[] = {
      input_,
      dir_.Path("symlink.p"),
      dir_.Path("hardlink.p"),
      dir_.Path("sub/../frog.p"),
      dir_.path() + "/./frog.p",
      dir_.path() + "//frog.p",
  };
  for (const std::string& output : outputs) {
    SCOPED_TRACE(output);
    const auto run = zxfault::RunProgram("quenby", {input_, output});
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(run.out, OpenFailure(output));
    EXPECT_EQ(Checksum(input_), input_sum_);
  }
  // The same from the link's side, and relative to the working folder.
  const struct {
    std::string input, output;
  } pairs[] = {{"symlink.p", "frog.p"}, {"hardlink.p", "symlink.p"}, {"frog.p", "./hardlink.p"}};
  for (const auto& pair : pairs) {
    SCOPED_TRACE(pair.input + " -> " + pair.output);
    const auto run = zxfault::RunProgram("quenby", {pair.input, pair.output}, dir_.path());
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(run.out, OpenFailure(pair.output));
    EXPECT_EQ(Checksum(input_), input_sum_);
  }
}

TEST_F(QuenbyFaults, VeryLongNamesThatExistAreListed) {
  // A path of about 3000 characters through folders of 200-character names.
  std::string path = dir_.path();
  while (path.size() < 3000) {
    path += "/" + std::string(200, 'd');
    std::filesystem::create_directory(path);
  }
  const std::string input = path + "/" + std::string(250, 'p') + ".p";
  const std::string output = path + "/" + std::string(250, 'o') + ".txt";
  std::filesystem::copy_file(input_, input);
  const auto run = zxfault::RunProgram("quenby", {input, output});
  EXPECT_EQ(run.code, 0);
  EXPECT_TRUE(run.out.ends_with("Multiview " + output + " FONTNAME Spectrum FONTSIZE 8\n\n"));
  const std::string listing = zxfault::Bytes(output);
  EXPECT_NE(listing.find("\n\nFILE: " + input + "\n\n"), std::string::npos);
  EXPECT_TRUE(listing.ends_with(kEndMarker));
  EXPECT_EQ(Checksum(input), input_sum_);
}

TEST_F(QuenbyFaults, TheNullDeviceAsInputOrOutput) {
  auto run = zxfault::RunProgram("quenby", {input_, "NIL:"});
  EXPECT_EQ(run.code, 0);
  run = zxfault::RunProgram("quenby", {"nil:", dir_.Path("empty.txt")});
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(WalkText(zxfault::Bytes(dir_.Path("empty.txt"))), "");
}

// A program cut short at every byte: never a failure beyond the validity
// test, always the end marker, and the walk's text is where the whole
// program's text was going (nothing made up from missing bytes).
TEST_F(QuenbyFaults, InputEndingAtEveryByte) {
  const Bytes whole = zxtest::FrogProgram();
  std::string full;
  ASSERT_EQ(ListInProcess(whole, full), QUENBY_OK);
  const std::string full_walk = WalkText(full);
  for (std::size_t size = 0; size <= whole.size(); ++size) {
    SCOPED_TRACE("first " + std::to_string(size) + " bytes");
    const Bytes cut(whole.begin(), whole.begin() + static_cast<long>(size));
    std::string listing;
    const int code = ListInProcess(cut, listing);
    ASSERT_TRUE(listing.ends_with(kEndMarker)) << listing;
    // Until D_FILE's high byte (offset 4) has arrived, D_FILE is below VARS's
    // low byte alone or zero; the variables are in order again once every
    // byte of the block up to STKEND (offset 20) is there.
    if (size >= 21) {
      EXPECT_EQ(code, QUENBY_OK);
      EXPECT_TRUE(full_walk.starts_with(WalkText(listing))) << WalkText(listing);
    } else {
      EXPECT_TRUE(code == QUENBY_OK || listing.ends_with(kInvalidInFile + kEndMarker));
    }
  }
}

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

}  // namespace

namespace {

// Every file of the real-program corpus, of whatever kind, through quenby:
// a return code of 0 or 1, a listing that ends with the end marker, the
// input unchanged.
TEST(QuenbyCorpus, EveryFileIsListedOrRefused) {
  if (!zxfault::HaveCorpus())
    GTEST_SKIP() << "no corpus at " << ZX_CORPUS_DIR;
  zxtest::TempDir dir;
  int listed = 0;
  for (const char* sub : {"zx81", "zx80", "pairs"}) {
    for (const std::string& file : zxfault::CorpusFiles(sub)) {
      SCOPED_TRACE(file);
      const std::string before = zxfault::Checksum(file);
      const std::string out = dir.Path("listing.txt");
      std::ostringstream console;
      const int code = RunQuenby({file, out}, console);
      EXPECT_TRUE(code == QUENBY_OK || code == QUENBY_FAILURE);
      EXPECT_TRUE(zxfault::Bytes(out).ends_with(kEndMarker));
      EXPECT_EQ(zxfault::Checksum(file), before);
      listed += code == QUENBY_OK;
    }
  }
  EXPECT_GT(listed, 0);
}

}  // namespace

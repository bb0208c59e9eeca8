// Fault tests of tamsel, in both directions: outputs that refuse writes,
// cannot be opened or are the input itself (also through links), inputs
// that cannot be opened, are empty or are cut short at every byte, files
// larger than the DOS buffer, very long names; and every corpus file through
// both conversions.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "fuzz/faults/fault_helpers.h"
#include "tamsel/run.h"
#include "testing/examples.h"
#include "testing/test_files.h"

namespace {

using zxfault::Checksum;

const std::string kBanner =
    "Tamsel by Ardley <ardley@example.org>\nConverts ZX81 snaps to and from .P and .81 formats\n";
const std::string kUsage =
    "\nrequired argument missing\n\nUsage: Tamsel <input file> <output file> [P|81]\n\n"
    "Tamsel converts based on the input file extension.\n"
    "Specify the input format using the optional P or 81 switch.\n";

// RunTamsel in this process; the console text goes to `console`.
int Tamsel(const std::vector<std::string>& args, std::string& console) {
  zxtest::MemoryInput in("");
  zxtest::MemoryOutput out;
  const int code = RunTamsel(args, in.get(), out.get());
  console = out.Text();
  return code;
}

class TamselFaults : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!zxfault::HaveProgram("tamsel"))
      GTEST_SKIP() << "tamsel is not built";
    const zxtest::Bytes frog = zxtest::FrogProgram();
    p_ = dir_.Write("frog.p", zxtest::ToText(frog) + "\x0B");
    eighty_one_ = dir_.Write("frog.81", frog);
    sums_ = zxfault::FolderChecksums(dir_.path());
  }
  void TearDown() override {
    if (!p_.empty()) {
      EXPECT_EQ(Checksum(p_), sums_["frog.p"]);
      EXPECT_EQ(Checksum(eighty_one_), sums_["frog.81"]);
    }
  }
  zxtest::TempDir dir_;
  std::string p_, eighty_one_;
  std::map<std::string, std::string> sums_;
};

TEST_F(TamselFaults, OutputThatCannotBeWritten) {
  for (const auto& args : {std::vector<std::string>{p_, "/dev/full"},
                           std::vector<std::string>{eighty_one_, "/dev/full"},
                           std::vector<std::string>{eighty_one_, "/dev/full", "CHECKSUM"}}) {
    SCOPED_TRACE(args[0]);
    const auto run = zxfault::RunProgram("tamsel", args);
    EXPECT_EQ(run.code, TAMSEL_FAILURE);
    EXPECT_EQ(run.out, kBanner + "\nerror writing output file\n");
    EXPECT_TRUE(std::filesystem::exists("/dev/full"));
  }
}

TEST_F(TamselFaults, FilesThatCannotBeOpened) {
  std::filesystem::create_directory(dir_.Path("folder"));
  std::filesystem::create_symlink(p_, dir_.Path("symlink.p"));
  std::filesystem::create_hard_link(eighty_one_, dir_.Path("hardlink.81"));
  const std::string no_input = "\nunable to open input file\n";
  const std::string no_output = "\nunable to open output file\n";
  const std::string too_long = "/" + std::string(5000, 'x');
  const std::string out = dir_.Path("out");
  struct Case {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{dir_.Path("folder"), out, "P"}, no_input},
      {{dir_.Path("folder"), out, "81"}, no_input},
      {{dir_.Path("missing.p"), out}, no_input},
      {{too_long, out}, no_input},
      {{"\"\"", out}, no_input},
      {{p_, dir_.Path("no/such/folder/out.81")}, no_output},
      {{eighty_one_, dir_.Path("no/such/folder/out.p")}, no_output},
      {{p_, dir_.Path("folder")}, no_output},
      {{eighty_one_, dir_.Path("folder")}, no_output},
      {{p_, too_long}, no_output},
      {{eighty_one_, too_long, "CHECKSUM"}, no_output},
      // The input itself, by any name.
      {{p_, p_}, no_output},
      {{eighty_one_, eighty_one_}, no_output},
      {{p_, dir_.Path("symlink.p")}, no_output},
      {{dir_.Path("symlink.p"), p_, "81"}, no_output},
      {{eighty_one_, dir_.Path("hardlink.81")}, no_output},
      {{dir_.Path("hardlink.81"), dir_.path() + "/./frog.81", "P"}, no_output},
      {{eighty_one_, dir_.path() + "//frog.81"}, no_output},
      // No argument, one, a surplus word, an unknown switch, a keyword
      // without its value; the "?" prompt with nothing to read.
      {{}, kUsage},
      {{p_}, kUsage},
      {{p_, out, "extra"}, kUsage},
      {{p_, out, "P", "P"}, kUsage},
      {{p_, "OUTFILE"}, kUsage},
      {{"?"}, kUsage},
  };
  for (const Case& c : cases) {
    std::string trace;
    for (const std::string& arg : c.args)
      trace += arg.substr(0, 60) + " ";
    SCOPED_TRACE(trace);
    const auto before = zxfault::FolderChecksums(dir_.path());
    const auto run = zxfault::RunProgram("tamsel", c.args);
    EXPECT_EQ(run.code, TAMSEL_FAILURE);
    EXPECT_TRUE(run.out.starts_with(kBanner) && run.out.ends_with(c.message)) << run.out;
    EXPECT_EQ(zxfault::FolderChecksums(dir_.path()), before) << "a file was created or changed";
  }
}

TEST_F(TamselFaults, AnExistingOutputIsLeftAloneByAFailure) {
  const std::string out = dir_.Write("keep.81", "precious");
  const std::string empty = dir_.Write("empty.p", "");
  for (const auto& args :
       {std::vector<std::string>{empty, out}, std::vector<std::string>{"NIL:", out, "P"},
        std::vector<std::string>{dir_.Path("missing.81"), out}}) {
    SCOPED_TRACE(args[0]);
    std::string console;
    EXPECT_EQ(Tamsel(args, console), TAMSEL_FAILURE) << console;
    EXPECT_EQ(zxfault::Bytes(out), "precious");
  }
}

TEST_F(TamselFaults, InputEndingAtEveryByte) {
  const std::string whole = zxfault::Bytes(p_);
  const std::string out = dir_.Path("out");
  for (std::size_t size = 0; size <= whole.size(); ++size) {
    SCOPED_TRACE(size);
    const std::string cut = whole.substr(0, size);
    const std::string p = dir_.Write("cut.p", cut);
    const std::string eighty_one = dir_.Write("cut.81", cut);
    std::string console;
    std::filesystem::remove(out);
    if (size == 0) {
      EXPECT_EQ(Tamsel({p, out}, console), TAMSEL_FAILURE);
      EXPECT_TRUE(console.ends_with("\nnot enough memory\n"));
      EXPECT_FALSE(std::filesystem::exists(out));
    } else {
      EXPECT_EQ(Tamsel({p, out}, console), TAMSEL_OK) << console;
      EXPECT_EQ(zxfault::Bytes(out), cut.substr(0, size - 1));
    }
    EXPECT_EQ(Tamsel({eighty_one, out}, console), TAMSEL_OK) << console;
    EXPECT_EQ(zxfault::Bytes(out), cut + "\x0B");
    EXPECT_EQ(zxfault::Bytes(p), cut);
  }
}

// Files larger than the DOS layer's buffer block, both ways.
TEST_F(TamselFaults, FilesLargerThanTheBuffer) {
  std::mt19937 random(81);
  std::string bytes(2 * (1 << 20) + 12345, '\0');
  for (char& c : bytes)
    c = static_cast<char>(random());
  const std::string in = dir_.Write("big.81", bytes);
  const std::string p = dir_.Path("big.p");
  const std::string back = dir_.Path("back.81");
  auto run = zxfault::RunProgram("tamsel", {in, p, "CHECKSUM"});
  EXPECT_EQ(run.code, TAMSEL_OK) << run.out;
  std::uint8_t x = 0;
  for (char c : bytes)
    x ^= static_cast<std::uint8_t>(c);
  EXPECT_EQ(zxfault::Bytes(p), bytes + std::string(1, static_cast<char>(x)));
  run = zxfault::RunProgram("tamsel", {p, back});
  EXPECT_EQ(run.code, TAMSEL_OK) << run.out;
  EXPECT_EQ(zxfault::Bytes(back), bytes);
  EXPECT_EQ(zxfault::Bytes(in), bytes);
}

TEST_F(TamselFaults, VeryLongNames) {
  std::string path = dir_.path();
  while (path.size() < 3000) {
    path += "/" + std::string(200, 'd');
    std::filesystem::create_directory(path);
  }
  const std::string in = path + "/" + std::string(250, 'i') + ".p";
  const std::string out = path + "/" + std::string(250, 'o') + ".81";
  std::filesystem::copy_file(p_, in);
  const auto run = zxfault::RunProgram("tamsel", {in, out});
  EXPECT_EQ(run.code, TAMSEL_OK) << run.out;
  EXPECT_EQ(run.out, kBanner + "\nCreated .81\n");
  EXPECT_EQ(zxfault::Bytes(out), zxfault::Bytes(eighty_one_));
  EXPECT_EQ(Checksum(in), sums_["frog.p"]);
}

// Every corpus file both ways: .81 to .P adds the trailer and nothing else,
// .P to .81 drops the last byte and nothing else, and .81 to .P and back
// gives the same bytes.
TEST(TamselCorpus, EveryFileBothWays) {
  if (!zxfault::HaveCorpus())
    GTEST_SKIP() << "no corpus at " << ZX_CORPUS_DIR;
  zxtest::TempDir dir;
  const std::string p = dir.Path("out.p");
  const std::string back = dir.Path("back.81");
  const std::string eighty_one = dir.Path("out.81");
  int files = 0;
  for (const char* sub : {"zx81", "zx80", "pairs"}) {
    for (const std::string& file : zxfault::CorpusFiles(sub)) {
      SCOPED_TRACE(file);
      const std::string bytes = zxfault::Bytes(file);
      std::string console;
      EXPECT_EQ(Tamsel({file, p, "81"}, console), TAMSEL_OK) << console;
      EXPECT_EQ(zxfault::Bytes(p), bytes + "\x0B");
      EXPECT_EQ(Tamsel({p, back, "P"}, console), TAMSEL_OK) << console;
      EXPECT_EQ(zxfault::Bytes(back), bytes);
      std::filesystem::remove(eighty_one);
      if (bytes.empty()) {
        EXPECT_EQ(Tamsel({file, eighty_one, "P"}, console), TAMSEL_FAILURE);
        EXPECT_FALSE(std::filesystem::exists(eighty_one));
      } else {
        EXPECT_EQ(Tamsel({file, eighty_one, "P"}, console), TAMSEL_OK) << console;
        EXPECT_EQ(zxfault::Bytes(eighty_one), bytes.substr(0, bytes.size() - 1));
      }
      EXPECT_EQ(zxfault::Bytes(file), bytes);
      ++files;
    }
  }
  EXPECT_GT(files, 0);
}

}  // namespace

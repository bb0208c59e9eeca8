// The one rule of every program that replaces a file, checked through the
// real programs: a file the user may not write is refused, a link to a
// missing file is refused, a link to a file replaces the file and stays a
// link, and a replaced file keeps its group and mode. Where the test runs as
// root, the programs run as other users through setpriv, as the rule is
// about other people's files.
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "fuzz/faults/fault_helpers.h"
#include "testing/examples.h"
#include "testing/test_files.h"

namespace {

namespace fs = std::filesystem;
using zxfault::Checksum;
using zxfault::HaveProgram;
using zxfault::ProgramPath;
using zxfault::RunOptions;
using zxfault::RunProgram;

constexpr char kSetpriv[] = "/usr/bin/setpriv";

// One program that replaces a file: how it is started on the input `in`
// (the frog example, as `input` names it) to write `out`, and whether it
// tells a refusal by its return code (tamsel returns 0 on every path after
// its banner and tells it by its message only).
struct Writer {
  const char* label;
  const char* program;
  const char* input;  // file name of the input in the scratch folder
  const char* output;
  std::vector<std::string> (*args)(const std::string& in, const std::string& out);
  bool fails_with_code;
};

const Writer kWriters[] = {
    {"tamsel", "tamsel", "frog.p", "out.81",
     [](const std::string& in, const std::string& out) {
       return std::vector<std::string>{in, out};
     },
     false},
    {"zxbasic_list", "zxbasic", "frog.p", "out.bas",
     [](const std::string& in, const std::string& out) {
       return std::vector<std::string>{"list", in, "-o", out};
     },
     true},
    {"zxbasic_make", "zxbasic", "frog.bas", "out.p",
     [](const std::string& in, const std::string& out) {
       return std::vector<std::string>{"make", in, "-o", out};
     },
     true},
    {"zxinspect_screen", "zxinspect", "frog.p", "out.png",
     [](const std::string& in, const std::string& out) {
       return std::vector<std::string>{"--screen", out, in};
     },
     true},
    {"zxtape_write", "zxtape", "frog.p", "out.tzx",
     [](const std::string& in, const std::string& out) {
       return std::vector<std::string>{"write", in, "-o", out};
     },
     true},
};

class OutputRules : public ::testing::TestWithParam<Writer> {
 protected:
  void SetUp() override {
    const Writer& w = GetParam();
    if (!HaveProgram(w.program))
      GTEST_SKIP() << w.program << " is not built";
    root_ = geteuid() == 0;
    if (root_ && access(kSetpriv, X_OK) != 0)
      GTEST_SKIP() << "running as root and there is no setpriv to run as another user";
    // Every user may walk into, read and write the scratch folder.
    ASSERT_EQ(chmod(dir_.path().c_str(), 0777), 0);
    const std::string frog = zxtest::ToText(zxtest::FrogProgram());
    in_ = dir_.Write("frog.p", frog);
    if (std::string(w.input) == "frog.bas") {
      in_ = dir_.Write("frog.bas", "10 PRINT \"FROG\"\n20 GOTO 10\n");
    }
    ASSERT_EQ(chmod(in_.c_str(), 0644), 0);
    out_ = dir_.Path(w.output);
  }

  // Runs the writer as user `uid` (with `groups`) where the test is root,
  // else as the test's own user.
  zxfault::Run Start(unsigned uid, const std::string& groups) {
    const Writer& w = GetParam();
    std::vector<std::string> args = w.args(in_, out_);
    if (!root_)
      return RunProgram(w.program, args);
    std::vector<std::string> full = {
        "--reuid=" + std::to_string(uid), "--regid=" + std::to_string(uid),
        groups.empty() ? "--clear-groups" : "--groups=" + groups, ProgramPath(w.program)};
    full.insert(full.end(), args.begin(), args.end());
    return RunProgram(kSetpriv, full);
  }

  void ExpectRefused(const zxfault::Run& run) {
    if (GetParam().fails_with_code) {
      EXPECT_NE(run.code, 0) << run.out << run.err;
    }
    EXPECT_FALSE(run.out.empty() && run.err.empty()) << "a refusal says why";
  }

  zxtest::TempDir dir_;
  bool root_ = false;
  std::string in_;
  std::string out_;
};

TEST_P(OutputRules, AFileTheUserMayNotWriteIsRefused) {
  const std::string old = dir_.Write(GetParam().output, "the old output\n");
  ASSERT_EQ(chmod(old.c_str(), 0444), 0);
  const std::string before = Checksum(old);
  ExpectRefused(Start(65534, ""));
  EXPECT_EQ(Checksum(old), before);
  struct stat st {};
  ASSERT_EQ(stat(old.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0444u);
}

TEST_P(OutputRules, ALinkToAMissingFileIsRefused) {
  const std::string target = dir_.Path("nowhere/missing");
  ASSERT_EQ(symlink(target.c_str(), out_.c_str()), 0);
  ExpectRefused(Start(65534, ""));
  EXPECT_TRUE(fs::is_symlink(out_));
  EXPECT_EQ(fs::read_symlink(out_).string(), target);
  EXPECT_FALSE(fs::exists(dir_.Path("nowhere")));
}

TEST_P(OutputRules, ALinkToAFileReplacesTheFileAndStaysALink) {
  const std::string target =
      dir_.Write(std::string("real-") + GetParam().output, "the old output\n");
  ASSERT_EQ(chmod(target.c_str(), 0666), 0);
  ASSERT_EQ(symlink(fs::path(target).filename().c_str(), out_.c_str()), 0);
  const zxfault::Run run = Start(65534, "");
  ASSERT_EQ(run.code, 0) << run.out << run.err;
  EXPECT_TRUE(fs::is_symlink(out_));
  EXPECT_NE(zxfault::Bytes(target), "the old output\n");
}

TEST_P(OutputRules, AReplacedFileKeepsItsGroupAndMode) {
  if (!root_)
    GTEST_SKIP() << "only root can give the old file another user's owner and group";
  // A file of user 1000 in group 2000, in a folder of that group; user 1001,
  // a member of group 2000, replaces it.
  const std::string folder = dir_.Path("group");
  ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
  ASSERT_EQ(chown(folder.c_str(), 1000, 2000), 0);
  ASSERT_EQ(chmod(folder.c_str(), 0775), 0);
  const std::string old = dir_.Write(std::string("group/") + GetParam().output, "the old output\n");
  ASSERT_EQ(chown(old.c_str(), 1000, 2000), 0);
  ASSERT_EQ(chmod(old.c_str(), 0664), 0);
  out_ = old;
  const zxfault::Run run = Start(1001, "2000");
  ASSERT_EQ(run.code, 0) << run.out << run.err;
  EXPECT_NE(zxfault::Bytes(old), "the old output\n");
  struct stat st {};
  ASSERT_EQ(stat(old.c_str(), &st), 0);
  EXPECT_EQ(st.st_gid, 2000u);
  EXPECT_EQ(st.st_mode & 07777, 0664u);
}

INSTANTIATE_TEST_SUITE_P(EveryWriter, OutputRules, ::testing::ValuesIn(kWriters),
                         [](const ::testing::TestParamInfo<Writer>& writer) {
                           return writer.param.label;
                         });

}  // namespace

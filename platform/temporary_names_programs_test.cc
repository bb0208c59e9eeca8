// Every "T:" name the programs are given stays inside the T: folder: a name
// that would leave it ("..", a leading "/") and one that passes through a
// link planted in it are refused by the real programs, and nothing outside
// the folder is made, read or changed.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "testing/run_program.h"
#include "testing/test_files.h"

namespace {

constexpr char kTamselBanner[] =
    "Tamsel by Ardley <ardley@example.org>\n"
    "Converts ZX81 snaps to and from .P and .81 formats\n\n";
constexpr char kQuenbyBanner[] =
    "\n   Quenby 2.2 by Ardley\n   \xA9 1999 Ardley\n   Heavily based on the original\n"
    "   program by Velloran 1992\n\n";

// A program run: "@OUTSIDE@" in the arguments and texts stands for the
// folder outside T: that the hostile names aim at.
struct Case {
  const char* program;
  std::vector<std::string> args;
  std::string out;
  std::string err;
  int code;
};

std::string Replaced(std::string text, const std::string& outside) {
  const std::string mark = "@OUTSIDE@";
  for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at))
    text.replace(at, mark.size(), outside);
  return text;
}

// The names in a folder, sorted.
std::vector<std::string> Names(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// scratch/run/zxtools-t is the T: folder (XDG_RUNTIME_DIR is scratch/run),
// scratch/work the working folder, scratch/outside what the hostile names
// aim at. In T: lie the folder "a", the link "lnk" to the outside folder and
// the links "final.81" and "final.txt" to files outside.
TEST(TemporaryNames, HostileNamesAreRefusedByEveryProgram) {
  for (const char* program : {"tamsel", "quenby", "glimmet"}) {
    if (!zxtest::HaveProgram(program))
      GTEST_SKIP() << program << " is not built";
  }
  zxtest::TempDir scratch;
  const std::string run = scratch.Path("run");
  const std::string t = run + "/zxtools-t";
  const std::string work = scratch.Path("work");
  const std::string outside = scratch.Path("outside");
  ASSERT_EQ(mkdir(run.c_str(), 0700), 0);
  ASSERT_EQ(mkdir(t.c_str(), 0700), 0);
  ASSERT_EQ(mkdir((t + "/a").c_str(), 0700), 0);
  ASSERT_EQ(mkdir(work.c_str(), 0755), 0);
  ASSERT_EQ(mkdir(outside.c_str(), 0755), 0);
  const auto frog = zxtest::ReadFile(std::string(ZX_SOURCE_DIR) + "/examples/frog.p");
  ASSERT_TRUE(frog);
  scratch.Write("work/frog.p", *frog);
  scratch.Write("outside/frog.p", *frog);
  scratch.Write("outside/final.81", "precious\n");
  scratch.Write("outside/final.txt", "precious\n");
  ASSERT_EQ(symlink(outside.c_str(), (t + "/lnk").c_str()), 0);
  ASSERT_EQ(symlink((outside + "/final.81").c_str(), (t + "/final.81").c_str()), 0);
  ASSERT_EQ(symlink((outside + "/final.txt").c_str(), (t + "/final.txt").c_str()), 0);

  const std::string tamsel_no_output = std::string(kTamselBanner) + "unable to open output file\n";
  const std::string tamsel_no_input = std::string(kTamselBanner) + "unable to open input file\n";
  const std::string quenby = kQuenbyBanner;
  const Case cases[] = {
      {"tamsel", {"frog.p", "T:lnk/x.81"}, tamsel_no_output, "", 10},
      {"tamsel", {"frog.p", "T:final.81"}, tamsel_no_output, "", 10},
      {"tamsel", {"frog.p", "T:../escape.81"}, tamsel_no_output, "", 10},
      {"tamsel", {"frog.p", "T:a/../../escape.81"}, tamsel_no_output, "", 10},
      {"tamsel", {"frog.p", "T:@OUTSIDE@/abs.81"}, tamsel_no_output, "", 10},
      {"tamsel", {"T:../../outside/frog.p", "x.81"}, tamsel_no_input, "", 10},
      {"tamsel", {"T:lnk/frog.p", "x.81"}, tamsel_no_input, "", 10},
      {"quenby", {"frog.p", "T:lnk/x.txt"}, quenby + "   Cannot open T:lnk/x.txt\n\n", "", 1},
      {"quenby", {"frog.p", "T:final.txt"}, quenby + "   Cannot open T:final.txt\n\n", "", 1},
      {"quenby",
       {"frog.p", "T:../escape.txt"},
       quenby + "   Cannot open T:../escape.txt\n\n",
       "",
       1},
      {"quenby",
       {"frog.p", "T:a/../../escape.txt"},
       quenby + "   Cannot open T:a/../../escape.txt\n\n",
       "",
       1},
      {"quenby",
       {"frog.p", "T:@OUTSIDE@/abs.txt"},
       quenby + "   Cannot open T:@OUTSIDE@/abs.txt\n\n",
       "",
       1},
      {"quenby",
       {"T:../../outside/frog.p", "x.txt"},
       quenby + "   Cannot open T:../../outside/frog.p\n\n",
       "",
       1},
      {"glimmet",
       {"T:../../outside/frog.p"},
       "",
       "Error: couldn't open file 'T:../../outside/frog.p'\n",
       1},
      {"glimmet", {"T:lnk/frog.p"}, "", "Error: couldn't open file 'T:lnk/frog.p'\n", 1},
      {"glimmet", {"T:final.81"}, "", "Error: couldn't open file 'T:final.81'\n", 1},
  };
  zxtest::RunOptions options;
  options.cwd = work;
  options.env = {"XDG_RUNTIME_DIR=" + run, "TMPDIR"};
  for (const Case& c : cases) {
    std::vector<std::string> args;
    for (const std::string& arg : c.args)
      args.push_back(Replaced(arg, outside));
    const std::string line = std::string(c.program) + " " + args.back();
    const zxtest::Run result = zxtest::RunProgram(c.program, args, options);
    EXPECT_EQ(result.code, c.code) << line;
    EXPECT_EQ(result.out, Replaced(c.out, outside)) << line;
    EXPECT_EQ(result.err, Replaced(c.err, outside)) << line;
  }
  // Nothing was made anywhere, and the files outside are as they were.
  EXPECT_EQ(Names(run), std::vector<std::string>({"zxtools-t"}));
  EXPECT_EQ(Names(t), std::vector<std::string>({"a", "final.81", "final.txt", "lnk"}));
  EXPECT_EQ(Names(t + "/a"), std::vector<std::string>());
  EXPECT_EQ(Names(work), std::vector<std::string>({"frog.p"}));
  EXPECT_EQ(Names(outside), std::vector<std::string>({"final.81", "final.txt", "frog.p"}));
  EXPECT_EQ(zxtest::ReadFile(outside + "/final.81"), "precious\n");
  EXPECT_EQ(zxtest::ReadFile(outside + "/final.txt"), "precious\n");
}

}  // namespace

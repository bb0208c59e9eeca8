// The tamsel program as a user starts it: --help and --version, standard
// descriptors that were closed, and its console on a terminal.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tamsel/run.h"
#include "testing/run_program.h"
#include "testing/test_files.h"

namespace {

const std::string kBanner =
    "Tamsel by Ardley <ardley@example.org>\n"
    "Converts ZX81 snaps to and from .P and .81 formats\n";
const std::string kHelp =
    "Usage: Tamsel <input file> <output file> [P|81] [CHECKSUM]\n\n"
    "Tamsel converts based on the input file extension.\n"
    "Specify the input format using the optional P or 81 switch.\n"
    "CHECKSUM converts .81 to .P with the XOR of the image as the trailer byte.\n"
    "Template: INFILE/A,OUTFILE/A,P/S,81/S,CHECKSUM/S\n";
const std::string kUsage =
    "\nrequired argument missing\n\n"
    "Usage: Tamsel <input file> <output file> [P|81]\n\n"
    "Tamsel converts based on the input file extension.\n"
    "Specify the input format using the optional P or 81 switch.\n";

TEST(TamselProgram, HelpAndVersion) {
  struct Case {
    std::vector<std::string> args;
    int code;
    std::string out;
  };
  const Case cases[] = {
      {{"--help"}, 0, kHelp},
      {{"-h"}, 0, kHelp},
      {{"--version"}, 0, "Tamsel 1.0, zxtools 1.0.0\n"},
      // Anything more is the program's own command line: two names.
      {{"--help", "x"}, TAMSEL_FAILURE, kBanner + "\nunable to open input file\n"},
      {{"--version", "--help"}, TAMSEL_FAILURE, kBanner + "\nunable to open input file\n"},
      {{"-H"}, TAMSEL_FAILURE, kBanner + kUsage},
  };
  for (const Case& c : cases) {
    const zxtest::Run run = zxtest::RunProgram("tamsel", c.args);
    EXPECT_EQ(run.code, c.code) << c.args[0];
    EXPECT_EQ(run.out, c.out) << c.args[0];
    EXPECT_EQ(run.err, "") << c.args[0];
  }
  // An answer that cannot be written is a failure.
  zxtest::RunOptions full;
  full.stdout_path = "/dev/full";
  EXPECT_EQ(zxtest::RunProgram("tamsel", {"--version"}, full).code, 1);
}

// Started with standard output closed, the program writes the image alone
// into its output: no console text lands in a file it opened (the
// descriptor is held by /dev/null before any file is opened).
TEST(TamselProgram, AClosedStandardOutputNeverReceivesTheConsole) {
  zxtest::TempDir dir;
  const std::string in81 = dir.Write("game.81", "\x01\x02\x03");
  const std::string inp = dir.Write("game.p", "\x01\x02\x03\x0B");
  zxtest::RunOptions closed;
  closed.close_stdout = true;
  struct Case {
    std::vector<std::string> args;
    std::string out;
    std::string bytes;
  };
  const Case cases[] = {
      {{in81, dir.Path("out.p")}, "out.p", std::string("\x01\x02\x03\x0B")},
      {{in81, dir.Path("sum.p"), "CHECKSUM"}, "sum.p", std::string("\x01\x02\x03\x00", 4)},
      {{inp, dir.Path("out.81")}, "out.81", "\x01\x02\x03"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(zxtest::RunProgram("tamsel", c.args, closed).code, TAMSEL_OK) << c.out;
    EXPECT_EQ(zxtest::ReadFile(dir.Path(c.out)), c.bytes) << c.out;
  }
  EXPECT_EQ(zxtest::ReadFile(in81), "\x01\x02\x03");
}

// On a terminal, UTF-8 or not, the console shows the same text as in a
// file or pipe (it is all ASCII, and it names no file), and --help too.
TEST(TamselProgram, TheConsoleOnATerminal) {
  zxtest::TempDir dir;
  const std::string in = dir.Write("g\x1B]0;x\x07.81", "\x01\x02");
  struct Case {
    const char* locale;
    std::vector<std::string> args;
    std::string out;
    std::string file;
  };
  const Case cases[] = {
      {"LC_ALL=C.UTF-8", {in, dir.Path("a.p")}, kBanner + "\nCreated .P\n", "a.p"},
      {"LC_ALL=en_GB.ISO-8859-1", {in, dir.Path("b.p")}, kBanner + "\nCreated .P\n", "b.p"},
      {"LC_ALL=C.UTF-8",
       {dir.Path("none.81"), dir.Path("c.p")},
       kBanner + "\nunable to open input file\n",
       ""},
      {"LC_ALL=C.UTF-8", {"--help"}, kHelp, ""},
  };
  for (const Case& c : cases) {
    zxtest::RunOptions options;
    options.terminal = true;
    options.env = {c.locale};
    const zxtest::Run run = zxtest::RunProgram("tamsel", c.args, options);
    EXPECT_EQ(run.out, c.out) << c.locale << " " << c.args[0];
    if (!c.file.empty()) {
      EXPECT_EQ(zxtest::ReadFile(dir.Path(c.file)), "\x01\x02\x0B");
    }
  }
}

}  // namespace

// The zxbasic program as a user runs it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "testing/run_program.h"
#include "testing/test_files.h"

namespace {

using zxtest::RunProgram;

const char kHello[] = "10 PRINT \"HELLO\"\n20 GOTO 10\n";

// The .P bytes of kHello: the system variables, then
// 00 0A 09 00 F5 0B 2D 2A 31 31 34 0B 76 (line 10) and
// 00 14 0A 00 EC 1D 1C 7E 84 20 00 00 00 76 (line 20).
const char kHelloLines[] =
    "\x00\x0A\x09\x00\xF5\x0B\x2D\x2A\x31\x31\x34\x0B\x76"
    "\x00\x14\x0A\x00\xEC\x1D\x1C\x7E\x84\x20\x00\x00\x00\x76";

// Cuts the lines out of a .P image. An offset is the address less 16393 (16509 - 116), so for
// kHello D_FILE is 16509 + 27 = 16536, which is offset 143, and the 27 bytes from 116 are
// returned. The casts matter where char is signed: the low byte 0x98 would otherwise turn
// negative.
std::string Lines(const std::string& program) {
  const std::size_t d_file =
      (static_cast<unsigned char>(program[3]) | static_cast<unsigned char>(program[4]) << 8) -
      16393u;
  return program.substr(116, d_file - 116);
}

TEST(Zxbasic, HelpAndVersion) {
  for (const char* option : {"--help", "-h"}) {
    const auto run = RunProgram("zxbasic", {option});
    EXPECT_EQ(run.code, 0);
    EXPECT_EQ(run.out.rfind("Usage: zxbasic list FILE.p [-o FILE.bas]\n", 0), 0u) << run.out;
    EXPECT_EQ(run.err, "");
  }
  const auto version = RunProgram("zxbasic", {"--version"});
  EXPECT_EQ(version.code, 0);
  EXPECT_EQ(version.out, "zxbasic 1.0, zxtools 1.0.0\n");
  // Among other arguments too.
  const auto late = RunProgram("zxbasic", {"make", "x.bas", "--help"});
  // The test makes no x.bas: the help is answered before an input is opened.
  EXPECT_EQ(late.code, 0);
  EXPECT_NE(late.out.find("--autorun"), std::string::npos);
}

TEST(Zxbasic, BadUsageEndsWithTwo) {
  struct Case {
    std::vector<std::string> args;
    const char* message;
  };
  const Case cases[] = {
      {{}, "no command"},
      {{"lst", "a.p"}, "unknown command 'lst'"},
      {{"list"}, "list needs an input file"},
      {{"list", "a.p", "b.p"}, "one input file only"},
      {{"list", "a.p", "--fast"}, "unknown option '--fast'"},
      {{"list", "a.p", "-o"}, "option '-o' needs a value"},
      {{"list", "a.p", "-o", "x", "--output=y"}, "given twice"},
      {{"list", "a.p", "--autorun", "10"}, "--autorun belongs to make"},
      {{"make", "a.bas", "--autorun=ten"}, "--autorun takes a line number"},
      {{"make", "a.bas", "--autorun", "65536"}, "--autorun takes a line number"},
      {{"make", "-"}, "name the output with -o"},
      {{"make", "a.bas", "-o", ""}, "the output name is empty"},
      {{"make", "a.bas", "--force=1"}, "option '--force' takes no value ('--force=1')"},
      {{"make", "a.bas", "--n", "x"}, "option '--n' is ambiguous: --name or --notation"},
      {{"make", "a.bas", "-fx"}, "unknown option '-fx'"},
  };
  for (const Case& c : cases) {
    const auto run = RunProgram("zxbasic", c.args);
    EXPECT_EQ(run.code, 2) << c.message;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("Try 'zxbasic --help'."), std::string::npos) << run.err;
  }
}

// Options as the suite's other programs take them: a long name by an
// unambiguous start, short options in a cluster, a value attached.
TEST(Zxbasic, OptionsInEveryForm) {
  const std::vector<std::vector<std::string>> forms = {
      {"make", "h.bas", "--out", "x.p"},
      {"make", "h.bas", "--output=x.p"},
      {"make", "h.bas", "-ox.p"},
      {"make", "-fo", "x.p", "h.bas"},
      {"make", "h.bas", "--fo", "-o", "x.p", "--notat=zxbasic"},
  };
  for (const auto& args : forms) {
    zxtest::TempDir dir;
    dir.Write("h.bas", "10 PRINT \"HELLO\"\n");
    dir.Write("x.p", "old");
    const auto run = RunProgram("zxbasic", args, dir.path());
    EXPECT_EQ(run.code, 0) << args[2] << ": " << run.err;
    EXPECT_EQ(run.err, "") << args[2];
    EXPECT_NE(zxtest::ReadFile(dir.Path("x.p")), std::optional<std::string>("old")) << args[2];
  }
}

TEST(Zxbasic, MakeThenListGivesTheTextBack) {
  zxtest::TempDir dir;
  const std::string text = dir.Write("hello.bas", std::string(kHello));
  const auto made = RunProgram("zxbasic", {"make", text});
  ASSERT_EQ(made.code, 0) << made.err;
  EXPECT_EQ(made.out, "");
  const auto program = zxtest::ReadFile(dir.Path("hello.p"));
  ASSERT_TRUE(program);
  // The length is passed because the data begins with a zero byte, at which a plain C string would
  // end; the 1 taken off is the literal's own final zero.
  EXPECT_EQ(Lines(*program), std::string(kHelloLines, sizeof kHelloLines - 1));
  // 116 bytes of system variables, 13 + 14 of lines, 25 of display and 1 end marker.
  EXPECT_EQ(program->size(), 116u + 27 + 25 + 1);

  const auto listed = RunProgram("zxbasic", {"list", dir.Path("hello.p")});
  EXPECT_EQ(listed.code, 0) << listed.err;
  EXPECT_EQ(listed.out, kHello);
  // To a file with -o, and from standard input.
  ASSERT_EQ(RunProgram("zxbasic", {"list", "-o", dir.Path("out.bas"), dir.Path("hello.p")}).code,
            0);
  EXPECT_EQ(zxtest::ReadFile(dir.Path("out.bas")), kHello);
  zxtest::RunOptions from_stdin;
  from_stdin.stdin_path = dir.Path("hello.p");
  EXPECT_EQ(RunProgram("zxbasic", {"list", "-"}, from_stdin).out, kHello);
  from_stdin.stdin_path = text;
  const auto piped = RunProgram("zxbasic", {"make", "-", "-o", "-"}, from_stdin);
  EXPECT_EQ(piped.code, 0);
  // The image holds nothing of its file's name, so the piped one must be equal byte for byte.
  EXPECT_EQ(piped.out, *program);
}

TEST(Zxbasic, OutputNames) {
  zxtest::TempDir dir;
  dir.Write("A.BAS", std::string(kHello));
  dir.Write("game.txt", std::string(kHello));
  // The third argument makes the temporary folder the working directory, so the plain names are
  // found there. The suffix is dropped whatever its case, and the output gets a small ".p".
  ASSERT_EQ(RunProgram("zxbasic", {"make", "A.BAS"}, dir.path()).code, 0);
  EXPECT_TRUE(zxtest::FileExists(dir.Path("A.p")));
  ASSERT_EQ(RunProgram("zxbasic", {"make", "game.txt"}, dir.path()).code, 0);
  EXPECT_TRUE(zxtest::FileExists(dir.Path("game.txt.p")));
  ASSERT_EQ(RunProgram("zxbasic", {"make", "--output=x.p", "--", "game.txt"}, dir.path()).code, 0);
  EXPECT_TRUE(zxtest::FileExists(dir.Path("x.p")));
  ASSERT_EQ(RunProgram("zxbasic", {"make", "-oy.p", "game.txt"}, dir.path()).code, 0);
  EXPECT_TRUE(zxtest::FileExists(dir.Path("y.p")));
  // A new file gets 0666 less the umask; a program's files have no
  // execute bits.
  struct stat info;
  ASSERT_EQ(stat(dir.Path("y.p").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0111, 0u);
}

TEST(Zxbasic, AutorunSetsTheStartLine) {
  zxtest::TempDir dir;
  const std::string text = dir.Write("hello.bas", std::string(kHello));
  ASSERT_EQ(RunProgram("zxbasic", {"make", text, "--autorun", "20", "-o", dir.Path("a.p")}).code,
            0);
  const auto program = zxtest::ReadFile(dir.Path("a.p"));
  ASSERT_TRUE(program);
  // NXTLIN (offset 32): line 20 at 16509 + 13 = 16522 (0x408A).
  EXPECT_EQ(static_cast<unsigned char>((*program)[32]), 0x8A);
  EXPECT_EQ(static_cast<unsigned char>((*program)[33]), 0x40);

  // The missing line is found only when the image is built, so the status is 1, as for an error in
  // the input, and not 2. The message names the option, because no text line is at fault.
  const auto missing = RunProgram("zxbasic", {"make", text, "--autorun=30", "-o", dir.Path("b.p")});
  EXPECT_EQ(missing.code, 1);
  EXPECT_NE(missing.err.find("--autorun 30: there is no line 30 to start at"), std::string::npos)
      << missing.err;
  EXPECT_FALSE(zxtest::FileExists(dir.Path("b.p")));
}

TEST(Zxbasic, ErrorsNameLineAndColumnAndWriteNothing) {
  zxtest::TempDir dir;
  const std::string text =
      dir.Write("bad.bas", std::string("10 PRINT \"HI\"\n20 PRINT \"p\"\n30 GOTO 1E99\n40 CLS"));
  const std::string output = dir.Write("bad.p", std::string("old"));
  const auto run = RunProgram("zxbasic", {"make", text, "--force"});
  EXPECT_EQ(run.code, 1);
  EXPECT_NE(run.err.find("bad.bas:2:11: \"p\": the ZX81 has no small letters"), std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find("bad.bas:3:9: the number 1E99"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("bad.bas:4:7: the last line has no line feed"), std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find("zxbasic: nothing written"), std::string::npos) << run.err;
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(zxtest::ReadFile(output), "old");
}

// A file of no regular layout is listed as its bytes, and made again.
TEST(Zxbasic, ListWritesAFileOfNoRegularLayoutAsItsBytes) {
  zxtest::TempDir dir;
  const std::string short_file = dir.Write("short.p", std::string(20, '\0'));
  const auto run = RunProgram("zxbasic", {"list", short_file, "-o", dir.Path("out.bas")});
  EXPECT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(zxtest::ReadFile(dir.Path("out.bas")),
            "#image 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00\n");
  ASSERT_EQ(RunProgram("zxbasic", {"make", dir.Path("out.bas"), "-o", dir.Path("again.p")}).code,
            0);
  EXPECT_EQ(zxtest::ReadFile(dir.Path("again.p")), std::string(20, '\0'));
  const auto missing = RunProgram("zxbasic", {"list", dir.Path("none.p")});
  EXPECT_EQ(missing.code, 1);
  EXPECT_NE(missing.err.find("none.p: cannot be read: No such file or directory"),
            std::string::npos)
      << missing.err;
  const auto folder = RunProgram("zxbasic", {"make", dir.path(), "-o", dir.Path("x.p")});
  EXPECT_EQ(folder.code, 1);
  EXPECT_NE(folder.err.find("cannot be read: it is a folder"), std::string::npos) << folder.err;
}

TEST(Zxbasic, NeverWritesOverTheInputOrAHalfFile) {
  zxtest::TempDir dir;
  const std::string text = dir.Write("hello.bas", std::string(kHello));
  ASSERT_EQ(RunProgram("zxbasic", {"make", text}).code, 0);
  const std::string program = dir.Path("hello.p");
  const auto before = zxtest::ReadFile(program);
  // link.p has another name but leads to the input, so comparing names would not be enough to
  // protect it.
  ASSERT_EQ(symlink(program.c_str(), dir.Path("link.p").c_str()), 0);
  for (const std::string& output : {program, dir.Path("link.p")}) {
    const auto run = RunProgram("zxbasic", {"list", program, "-o", output});
    EXPECT_EQ(run.code, 1) << output;
    EXPECT_NE(run.err.find("is the input file"), std::string::npos) << run.err;
    EXPECT_EQ(zxtest::ReadFile(program), before);
  }
  const auto text_over = RunProgram("zxbasic", {"make", text, "-o", text});
  EXPECT_EQ(text_over.code, 1);
  EXPECT_EQ(zxtest::ReadFile(text), kHello);

  // /dev/full is a Linux device on which each write fails for lack of space.
  const auto full = RunProgram("zxbasic", {"list", program, "-o", "/dev/full"});
  EXPECT_EQ(full.code, 1);
  EXPECT_NE(full.err.find("/dev/full: cannot be written"), std::string::npos) << full.err;
  zxtest::RunOptions to_full;
  // The listing is shorter than a usual output buffer, so the failure shows only when the program
  // flushes it.
  to_full.stdout_path = "/dev/full";
  const auto full_stdout = RunProgram("zxbasic", {"list", program}, to_full);
  EXPECT_EQ(full_stdout.code, 1);
  EXPECT_NE(full_stdout.err.find("cannot write to standard output"), std::string::npos);
  // The folder is missing and must not be made: it would count in the total at the end.
  const auto no_folder = RunProgram("zxbasic", {"list", program, "-o", dir.Path("no/x.bas")});
  EXPECT_EQ(no_folder.code, 1);
  // A link to another file is followed: the file it names gets the output.
  dir.Write("target.bas", std::string("old"));
  ASSERT_EQ(symlink(dir.Path("target.bas").c_str(), dir.Path("alias.bas").c_str()), 0);
  ASSERT_EQ(RunProgram("zxbasic", {"list", program, "-o", dir.Path("alias.bas")}).code, 0);
  // Had the link itself been replaced by a new file, target.bas would still hold "old".
  EXPECT_EQ(zxtest::ReadFile(dir.Path("target.bas")), kHello);
  // No temporary file is left behind.
  std::size_t files = 0;
  // The links count as entries of their own. Files left by the failed runs would raise the total
  // as well.
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path()))
    ++files;
  EXPECT_EQ(files, 5u);  // hello.bas, hello.p, link.p, target.bas, alias.bas
}

TEST(Zxbasic, NoProgramFileToATerminal) {
  zxtest::TempDir dir;
  const std::string text = dir.Write("hello.bas", std::string(kHello));
  zxtest::RunOptions terminal;
  terminal.terminal = true;
  const auto run = RunProgram("zxbasic", {"make", text, "-o", "-"}, terminal);
  EXPECT_EQ(run.code, 2);
  // The message goes to standard error but is looked for in run.out, where a run with `terminal`
  // set collects what the terminal shows.
  EXPECT_NE(run.out.find("not written to a terminal"), std::string::npos) << run.out;
}

// A ZX80 program "10 CLS": the system variables as a ZX80 leaves them
// (E_PPC 10, VARS 16428, E_LINE 16429), the line, the variables' end.
const std::string kZx80Cls(
    "\xFF\x88\xFE\xFF\x2E\x40\x0A\x00\x2C\x40\x2D\x40\x2F\x40\x30\x40\x30\x40\x02\x00"
    "\x00\x00\x00\x00\x00\x00\xB0\x07\x00\x00\x00\x00\x00\x00\x00\x00\x21\x17\x2E\x40"
    "\x00\x0A\xE8\x76\x80",
    45);

// The faults the program had, each a row: the files in the folder, the
// arguments, and the exact output, messages and exit status.
TEST(Zxbasic, MendsATableOfFaults) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> files;
    std::vector<std::string> args;
    std::string out;
    std::string err;
    int code;
    bool close_stdout = false;
  };
  const std::string hello_p = [] {
    zxtest::TempDir dir;
    dir.Write("h.bas", std::string(kHello));
    RunProgram("zxbasic", {"make", "h.bas"}, dir.path());
    return zxtest::ReadFile(dir.Path("h.p")).value_or("");
  }();
  const Case cases[] = {
      {"make does not replace an existing output unasked",
       {{"hello.bas", kHello}, {"hello.p", "old"}},
       {"make", "hello.bas"},
       "",
       "zxbasic: hello.p: exists already: nothing written (give --force to replace it, or -o "
       "to name the output)\n",
       1},
      {"keywords as typed: without blanks, GO TO, TO after a number",
       {{"t.bas", "10 PRINT\"HELLO\"\n20 GO TO 10\n40 FOR I=1TO 9\n"}},
       {"make", "t.bas", "-o", "-"},
       "",
       "",
       0},
      {"THEN right after a number",
       {{"u.bas", "10 IF A=1THEN PRINT 1\n"}},
       {"make", "u.bas", "-o", "u.p"},
       "",
       "",
       0},
      {"a statement that begins with no ZX81 command",
       {{"r.bas", "10 RANDOMIZE\n20 A=1\n"}},
       {"make", "r.bas", "--notation", "zxbasic"},
       "",
       "zxbasic: r.bas:1:4: RANDOMIZE is not a ZX81 keyword; RAND is\n"
       "zxbasic: r.bas:2:4: A is not a ZX81 command: a statement begins with one (LET, PRINT, "
       "GOTO, ...)\n"
       "zxbasic: nothing written\n",
       1},
      {"the same, told from the text: zxbasic's own errors, and the other reading named",
       {{"r.bas", "10 RANDOMIZE\n20 A=1\n"}},
       {"make", "r.bas"},
       "",
       "zxbasic: r.bas:1:4: RANDOMIZE is not a ZX81 keyword; RAND is\n"
       "zxbasic: r.bas:2:4: A is not a ZX81 command: a statement begins with one (LET, PRINT, "
       "GOTO, ...)\n"
       "zxbasic: r.bas: it reads as magazine text with errors too: give --notation magazine to "
       "see those\n"
       "zxbasic: nothing written\n",
       1},
      {"a byte-order mark is skipped",
       {{"b.bas",
         "\xEF\xBB\xBF"
         "10 PRINT \"HELLO\"\n20 GOTO 10\n"}},
       {"make", "b.bas", "-o", "-"},
       "",
       "",
       0},
      {"a closed standard output fails (list)",
       {{"h.p", hello_p}},
       {"list", "h.p"},
       "",
       "zxbasic: standard output is closed: nothing written (name a file with -o)\n",
       1,
       true},
      {"a closed standard output fails (make)",
       {{"hello.bas", kHello}},
       {"make", "hello.bas", "-o", "-"},
       "",
       "zxbasic: standard output is closed: nothing written (name a file with -o)\n",
       1,
       true},
      {"a ZX80 program named .p is named as one",
       {{"z.p", kZx80Cls}},
       {"list", "z.p"},
       "",
       "zxbasic: z.p: is a ZX80 program, not a ZX81 one (its system variables are a ZX80's): "
       "name it .o or give --machine zx80\n",
       1},
      {"the same as a ZX80 program",
       {{"z.p", kZx80Cls}},
       {"list", "z.p", "--machine", "zx80"},
       "#machine zx80\n10 CLS \n#system E_PPC=10\n",
       "",
       0},
      {"a ZX81 program named .o is named as one",
       {{"h.o", hello_p}},
       {"list", "h.o"},
       "",
       "zxbasic: h.o: is a ZX81 program, not a ZX80 one (its system variables are a ZX81's): "
       "name it .p or give --machine zx81\n",
       1},
      {"a .p81 output without a name the ZX81 can spell",
       {{"hello.bas", kHello}},
       {"make", "hello.bas", "-o", "h\xC3\xA9.p81"},
       "",
       "zxbasic: h\xC3\xA9.p81: its name 'h\xC3\xA9' cannot be written in ZX81 characters: give "
       "the program's name with --name\nzxbasic: nothing written\n",
       1},
  };
  for (const Case& c : cases) {
    zxtest::TempDir dir;
    for (const auto& [name, bytes] : c.files)
      dir.Write(name, bytes);
    zxtest::RunOptions options;
    options.cwd = dir.path();
    options.close_stdout = c.close_stdout;
    const auto run = RunProgram("zxbasic", c.args, options);
    EXPECT_EQ(run.code, c.code) << c.what << ": " << run.err;
    if (c.code == 0 && c.args[0] == "make" && c.args.back() == "-")
      EXPECT_EQ(run.out.substr(0, 3), std::string("\x00\x00\x00", 3)) << c.what;
    else
      EXPECT_EQ(run.out, c.out) << c.what;
    EXPECT_EQ(run.err, c.err) << c.what;
  }
}

// A text with no marks of any notation is magazine text, whose blanks in
// the code are the typist's; list marks zxbasic's own text where its lines
// alone would read otherwise; a text two notations read differently is
// refused with both named.
TEST(Zxbasic, TellsTheNotationOfAText) {
  struct Case {
    const char* what;
    std::string text;
    std::vector<std::string> options;
    std::string err;
    int code;
    std::string listed;  // zxbasic list of what was made
  };
  const Case cases[] = {
      {"blanks in the code of a text with no marks",
       "10 LET A = 1\n20 PRINT A ; \"B C\"\n",
       {},
       "",
       0,
       "10 LET A=1\n20 PRINT A;\"B C\"\n"},
      {"the same as zxbasic's text: list marks it",
       "10 LET A = 1\n",
       {"--notation", "zxbasic"},
       "",
       0,
       "#notation zxbasic\n10 LET A = 1\n"},
      {"the mark keeps the blanks",
       "#notation zxbasic\n10 LET A = 1\n",
       {},
       "",
       0,
       "#notation zxbasic\n10 LET A = 1\n"},
      {"no blank in the code: no mark", "10 LET A=1\n", {}, "", 0, "10 LET A=1\n"},
      {"\\{1}: an inverse 1, or the code 1 in zmakebas",
       "10 PRINT \"\\{1}\"\n",
       {},
       "zxbasic: t.bas: could be written in any of these notations, which read it differently: "
       "zxbasic, zmakebas; name one with --notation\n",
       1,
       ""},
      {"the same named",
       "10 PRINT \"\\{1}\"\n",
       {"--notation", "zxbasic"},
       "",
       0,
       "#notation zxbasic\n10 PRINT \"\\{1}\"\n"},
      {"a mark of another notation",
       "#notation t2p\n10 CLS\n",
       {"--notation", "zxbasic"},
       "zxbasic: t.bas:1:11: #notation names zxbasic's own text only (a text of another notation "
       "is named with --notation)\nzxbasic: nothing written\n",
       1,
       ""},
  };
  for (const Case& c : cases) {
    zxtest::TempDir dir;
    dir.Write("t.bas", c.text);
    std::vector<std::string> args = {"make", "t.bas"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const auto made = RunProgram("zxbasic", args, dir.path());
    EXPECT_EQ(made.code, c.code) << c.what;
    EXPECT_EQ(made.err, c.err) << c.what;
    if (c.code != 0)
      continue;
    const auto listed = RunProgram("zxbasic", {"list", "t.p"}, dir.path());
    EXPECT_EQ(listed.code, 0) << c.what << ": " << listed.err;
    EXPECT_EQ(listed.out, c.listed) << c.what;
    // What list wrote makes the same program again.
    dir.Write("again.bas", listed.out);
    EXPECT_EQ(RunProgram("zxbasic", {"make", "again.bas"}, dir.path()).code, 0) << c.what;
    EXPECT_EQ(zxtest::ReadFile(dir.Path("again.p")), zxtest::ReadFile(dir.Path("t.p"))) << c.what;
  }
}

// The lines of those texts hold the ZX81's keyword codes.
TEST(Zxbasic, TypedKeywordsAreKeywordCodes) {
  zxtest::TempDir dir;
  dir.Write("t.bas", std::string("10 PRINT\"HELLO\"\n20 GO TO 10\n"));
  ASSERT_EQ(RunProgram("zxbasic", {"make", "t.bas"}, dir.path()).code, 0);
  const auto program = zxtest::ReadFile(dir.Path("t.p"));
  ASSERT_TRUE(program);
  EXPECT_EQ(Lines(*program), std::string(kHelloLines, sizeof kHelloLines - 1));
  EXPECT_EQ(RunProgram("zxbasic", {"list", "t.p"}, dir.path()).out, kHello);
}

// A ZX80 program's text makes FILE.o, the identical file again.
TEST(Zxbasic, AZx80TextMakesADotOFile) {
  zxtest::TempDir dir;
  dir.Write("z.o", kZx80Cls);
  ASSERT_EQ(RunProgram("zxbasic", {"list", "z.o", "-o", "z.bas"}, dir.path()).code, 0);
  EXPECT_EQ(zxtest::ReadFile(dir.Path("z.bas")), "#machine zx80\n10 CLS \n#system E_PPC=10\n");
  std::filesystem::remove(dir.Path("z.o"));
  ASSERT_EQ(RunProgram("zxbasic", {"make", "z.bas"}, dir.path()).code, 0);
  EXPECT_EQ(zxtest::ReadFile(dir.Path("z.o")), kZx80Cls);
  const auto as_p = RunProgram("zxbasic", {"make", "z.bas", "-o", "z.p"}, dir.path());
  EXPECT_EQ(as_p.code, 1);
  EXPECT_EQ(as_p.err,
            "zxbasic: z.p: is named as a ZX81 program file, but the text is a ZX80 program (name "
            "it .o or .80)\nzxbasic: nothing written\n");
}

// --force and -o replace; a .p81 output gets its name.
TEST(Zxbasic, ForceAndOutputReplace) {
  zxtest::TempDir dir;
  dir.Write("hello.bas", std::string(kHello));
  dir.Write("hello.p", std::string("old"));
  ASSERT_EQ(RunProgram("zxbasic", {"make", "hello.bas", "--force"}, dir.path()).code, 0);
  EXPECT_EQ(Lines(zxtest::ReadFile(dir.Path("hello.p")).value()),
            std::string(kHelloLines, sizeof kHelloLines - 1));
  dir.Write("other.p", std::string("old"));
  ASSERT_EQ(RunProgram("zxbasic", {"make", "hello.bas", "-o", "other.p"}, dir.path()).code, 0);
  EXPECT_NE(zxtest::ReadFile(dir.Path("other.p")), "old");
  ASSERT_EQ(RunProgram("zxbasic", {"make", "hello.bas", "-o", "game.p81"}, dir.path()).code, 0);
  const auto p81 = zxtest::ReadFile(dir.Path("game.p81")).value();
  EXPECT_EQ(p81.substr(0, 4), "\x2C\x26\x32\xAA");  // G A M E, the last with bit 7
  ASSERT_EQ(
      RunProgram("zxbasic", {"make", "hello.bas", "-o", "x.p81", "--name", "ab"}, dir.path()).code,
      0);
  EXPECT_EQ(zxtest::ReadFile(dir.Path("x.p81")).value().substr(0, 2), "\x26\xA7");
  // And a listed .p81 keeps its name.
  ASSERT_EQ(RunProgram("zxbasic", {"list", "game.p81", "-o", "game.bas"}, dir.path()).code, 0);
  EXPECT_EQ(zxtest::ReadFile(dir.Path("game.bas")).value().substr(0, 11), "#name GAME\n");
  ASSERT_EQ(RunProgram("zxbasic", {"make", "game.bas", "-o", "again.p81"}, dir.path()).code, 0);
  EXPECT_EQ(zxtest::ReadFile(dir.Path("again.p81")), p81);
}

}  // namespace

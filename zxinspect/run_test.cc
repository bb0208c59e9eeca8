// The built program, run as a user runs it.
#include "zxinspect/run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "testing/run_program.h"
#include "testing/test_files.h"
#include "testing/zx80_builder.h"
#include "testing/zx81_builder.h"
#include "zxinspect/image.h"
#include "zxinspect/json_checker.h"

namespace zxinspect {
namespace {

using zxtest::RunProgram;

// Every line of `text` is one JSON value.
bool EachLineIsJson(const std::string& text) {
  // Walks from newline to newline, so a last line without its newline counts as a failure, not as
  // a line to skip.
  std::size_t start = 0;
  std::size_t lines = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    if (end == std::string::npos || !testing::JsonChecker::IsJson(text.substr(start, end - start)))
      return false;
    ++lines;
    start = end + 1;
  }
  // An empty text has no bad line, yet it must not pass: a run that printed nothing would look
  // right.
  return lines > 0;
}

class ZxinspectRun : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(zxtest::HaveProgram("zxinspect"));
    frog_ = dir_.Write("frog.p", zxtest::Zx81ProgramImage({{10, "{PRINT}\"FROG\""}}));
    zx80_ = dir_.Write("game.O", zxtest::Zx80ProgramImage({{10, "{PRINT}[1]"}}));
    short_ = dir_.Write("t0.p", zxtest::Bytes{});
  }
  zxtest::TempDir dir_;
  std::string frog_;
  std::string zx80_;
  std::string short_;
};

TEST_F(ZxinspectRun, HelpAndVersion) {
  for (const char* option : {"--help", "-h"}) {
    const zxtest::Run run = RunProgram("zxinspect", {option});
    EXPECT_EQ(run.code, 0);
    // The whole text is compared, so the help must come on standard output with nothing before or
    // after it.
    EXPECT_EQ(run.out, kUsage);
  }
  const zxtest::Run version = RunProgram("zxinspect", {"--version"});
  EXPECT_EQ(version.code, 0);
  EXPECT_EQ(version.out, "zxinspect 1.0, zxtools 1.0.0\n");
  // Among other words, too.
  EXPECT_EQ(RunProgram("zxinspect", {"--json", "--help"}).out, kUsage);
}

TEST_F(ZxinspectRun, BadOptionsEndWithTwo) {
  const struct {
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {{}, "zxinspect: no file given\n"},
      {{"--bogus", "a.p"}, "zxinspect: unknown option --bogus\n"},
      {{"-x", "a.p"}, "zxinspect: unknown option -x\n"},
      {{"--json=yes", "a.p"}, "zxinspect: the option --json takes no value\n"},
      // An unknown option with a value is unknown.
      {{"--bogus=1", "a.p"}, "zxinspect: unknown option --bogus\n"},
      {{"--=x", "a.p"}, "zxinspect: unknown option --=x\n"},
      {{"--scale", "0", "a.p"}, "zxinspect: --scale wants a whole number from 1 to 16\n"},
      {{"--scale=17", "a.p"}, "zxinspect: --scale wants a whole number from 1 to 16\n"},
      {{"--scale", "2x", "a.p"}, "zxinspect: --scale wants a whole number from 1 to 16\n"},
      {{"--machine", "zx82", "a.p"}, "zxinspect: --machine wants zx81 or zx80\n"},
      {{"a.p", "--screen"}, "zxinspect: the option --screen wants a value\n"},
      {{"a.p", "-m"}, "zxinspect: the option -m wants a value\n"},
      {{"--screen=", "a.p"}, "zxinspect: --screen wants a file name\n"},
      {{"-s", "", "a.p"}, "zxinspect: --screen wants a file name\n"},
      {{"--screen", "s.png", "a.p", "b.p"},
       "zxinspect: --screen draws the screen of one file; 2 given\n"},
      // An option that takes a value, given twice.
      {{"-s", "a.png", "-s", "b.png", "a.p"}, "zxinspect: --screen is given more than once\n"},
      {{"--scale=2", "--scale=3", "a.p"}, "zxinspect: --scale is given more than once\n"},
      {{"-m", "zx81", "--machine=zx80", "a.p"}, "zxinspect: --machine is given more than once\n"},
      // The start of two long options names neither, with a value or not.
      {{"--sc", "2", "a.p"}, "zxinspect: the option --sc is ambiguous: --screen or --scale\n"},
      {{"--s=x.png", "a.p"}, "zxinspect: the option --s is ambiguous: --screen or --scale\n"},
  };
  for (const auto& c : cases) {
    const zxtest::Run run = RunProgram("zxinspect", c.args);
    EXPECT_EQ(run.code, 2) << c.message;
    EXPECT_EQ(run.err, std::string(c.message) + "Try 'zxinspect --help' for more.\n");
    EXPECT_EQ(run.out, "");
  }
}

TEST_F(ZxinspectRun, OptionsAreActedOnInOrderUpToAWrongOne) {
  const struct {
    std::vector<std::string> args;
    int code;
    std::string out;
    std::string err;
  } cases[] = {
      {{"-h", "--bogus"}, 0, kUsage, ""},
      {{"-hq"}, 0, kUsage, ""},
      {{"--version", "-x", "a.p"}, 0, "zxinspect 1.0, zxtools 1.0.0\n", ""},
      {{"--bogus", "-h"}, 2, "", "zxinspect: unknown option --bogus\n"},
      {{"-qh"}, 2, "", "zxinspect: unknown option -q\n"},
      {{"--scale=0", "--bogus", "a.p"},
       2,
       "",
       "zxinspect: --scale wants a whole number from 1 to 16\n"},
      {{"--bogus", "--scale=0", "a.p"}, 2, "", "zxinspect: unknown option --bogus\n"},
      {{"-js"}, 2, "", "zxinspect: the option -js wants a value\n"},
      {{"--=", "a.p"}, 2, "", "zxinspect: unknown option --=\n"},
      {{"---x", "a.p"}, 2, "", "zxinspect: unknown option ---x\n"},
      {{"-s", "a.png", "--s=b", "a.p"},
       2,
       "",
       "zxinspect: the option --s is ambiguous: --screen or --scale\n"},
      {{"--versio=2"}, 2, "", "zxinspect: the option --versio takes no value\n"},
  };
  for (const auto& c : cases) {
    const zxtest::Run run = RunProgram("zxinspect", c.args);
    EXPECT_EQ(run.code, c.code) << c.args[0];
    EXPECT_EQ(run.out, c.out) << c.args[0];
    EXPECT_EQ(run.err, c.err.empty() ? "" : c.err + "Try 'zxinspect --help' for more.\n")
        << c.args[0];
  }
}

TEST_F(ZxinspectRun, FilesThatCannotBeReadEndWithOne) {
  // This file exists and can be read; only its name is at fault, as it does not tell the machine.
  const std::string notes = dir_.Write("notes.txt", std::string("hello"));
  const std::string folder = dir_.Path("folder.p");
  // The ending .p gets the folder past the choice of the format, so that it reaches the check for
  // folders.
  std::filesystem::create_directory(folder);
  const struct {
    std::string file;
    std::string message;
  } cases[] = {
      {dir_.Path("missing.p"), ": No such file or directory\n"},
      {folder, ": it is a folder\n"},
      {notes,
       ": the name does not say the machine (.p, .81, .p81, .o, .80); give --machine "
       "zx81 or zx80\n"},
  };
  for (const auto& c : cases) {
    const zxtest::Run run = RunProgram("zxinspect", {c.file});
    EXPECT_EQ(run.code, 1) << c.file;
    EXPECT_EQ(run.err, "zxinspect: cannot read " + c.file + c.message);
    EXPECT_EQ(run.out, "");
    // The same file again with --json: the code stays 1, but now the output holds an object with
    // the reason, where the text run leaves it empty.
    const zxtest::Run json = RunProgram("zxinspect", {"--json", c.file});
    EXPECT_EQ(json.code, 1);
    EXPECT_TRUE(EachLineIsJson(json.out)) << json.out;
    EXPECT_NE(json.out.find("\"error\":"), std::string::npos);
  }
}

TEST_F(ZxinspectRun, SeveralFilesTheOptionsAnywhere) {
  const zxtest::Run run =
      RunProgram("zxinspect", {frog_, dir_.Path("missing.o"), zx80_, "--machine", "zx80"});
  // One missing file between two good ones sets the code, and the checks below show that the file
  // after it is still reported.
  EXPECT_EQ(run.code, 1);
  // frog.p read as a ZX80 program: a report all the same.
  EXPECT_NE(run.out.find(frog_ + ": ZX80 program (.o)"), std::string::npos);
  // --machine stands behind all the files and still holds for each, because the options are read
  // to the end before the first file is opened.
  EXPECT_NE(run.out.find(zx80_ + ": ZX80 program (.o)"), std::string::npos);
  // Without --machine each name decides for itself, so one run reads a ZX81 and a ZX80 program
  // side by side.
  const zxtest::Run both = RunProgram("zxinspect", {frog_, zx80_});
  EXPECT_EQ(both.code, 0);
  EXPECT_NE(both.out.find("    10 PRINT \"FROG\"\n"), std::string::npos) << both.out;
  EXPECT_NE(both.out.find("    10 PRINT 1\n"), std::string::npos) << both.out;
  // A name that looks like an option, after "--".
  const std::string odd = dir_.Write("-j.p", zxtest::Zx81ProgramImage({}));
  // Run inside the folder so that the name can be given bare: with a path before it, it would not
  // start with a dash and would prove nothing.
  const zxtest::Run dashed = RunProgram("zxinspect", {"--", "-j.p"}, dir_.path());
  EXPECT_EQ(dashed.code, 0) << dashed.err;
  EXPECT_NE(dashed.out.find("-j.p: ZX81 program (.P)"), std::string::npos);
}

TEST_F(ZxinspectRun, JsonOneObjectAFile) {
  const zxtest::Run run = RunProgram("zxinspect", {"--json", frog_, zx80_});
  EXPECT_EQ(run.code, 0);
  EXPECT_TRUE(EachLineIsJson(run.out)) << run.out;
  // Two files, two newlines: no object may contain a line break of its own.
  EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 2);
}

TEST_F(ZxinspectRun, ScreenAsPng) {
  // The screen is 256 by 192 pixels, so scale 3 gives 768 by 576; the first case has no option and
  // shows the default of 2.
  const struct {
    std::vector<std::string> scale;
    unsigned width;
    unsigned height;
  } cases[] = {{{}, 512, 384}, {{"--scale", "1"}, 256, 192}, {{"--scale=3"}, 768, 576}};
  for (const auto& c : cases) {
    // The same path for each case, so the later runs also show that an existing picture is
    // replaced.
    const std::string png = dir_.Path("screen.png");
    std::vector<std::string> args = {"--screen", png, frog_};
    // The scale goes behind the file name, which is allowed as well.
    args.insert(args.end(), c.scale.begin(), c.scale.end());
    const zxtest::Run run = RunProgram("zxinspect", args);
    EXPECT_EQ(run.code, 0) << run.err;
    const std::optional<std::string> bytes = zxtest::ReadFile(png);
    ASSERT_TRUE(bytes);
    // The checks below read up to byte 23, the last byte of the height, so a shorter file has to
    // stop the test here.
    ASSERT_GT(bytes->size(), 24u);
    EXPECT_EQ(bytes->substr(0, 8), "\x89PNG\r\n\x1A\n");
    // Reads four bytes, the highest first: 0, 0, 2, 0 make 512. The cast to unsigned char keeps a
    // byte of 128 or more from turning negative.
    const auto word = [&](std::size_t at) {
      return static_cast<unsigned>(static_cast<unsigned char>((*bytes)[at]) << 24 |
                                   static_cast<unsigned char>((*bytes)[at + 1]) << 16 |
                                   static_cast<unsigned char>((*bytes)[at + 2]) << 8 |
                                   static_cast<unsigned char>((*bytes)[at + 3]));
    };
    // The signature takes 8 bytes and the chunk length 4, so the chunk's name stands at 12, the
    // width at 16 and the height at 20.
    EXPECT_EQ(bytes->substr(12, 4), "IHDR");
    EXPECT_EQ(word(16), c.width);
    EXPECT_EQ(word(20), c.height);
  }
}

TEST_F(ZxinspectRun, PngThatCannotBeWritten) {
  const std::string before = *zxtest::ReadFile(frog_);
  const struct {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"--screen", frog_, frog_}, "zxinspect: cannot write " + frog_ + ": it is the input file\n"},
      {{"--screen", dir_.Path("no/such/s.png"), frog_},
       "zxinspect: cannot write " + dir_.Path("no/such/s.png") + ": No such file or directory\n"},
      {{"--screen", "/dev/full", frog_}, "zxinspect: cannot write /dev/full: "},
      {{"--screen", dir_.Path("z.png"), zx80_},
       "zxinspect: no PNG written: " + zx80_ +
           " holds no display file (D_FILE 16436 is not saved in the file)\n"},
      {{"--screen", dir_.Path("z.png"), short_},
       "zxinspect: no PNG written: " + short_ +
           " holds no display file (it is too short for the system variables)\n"},
  };
  for (const auto& c : cases) {
    const zxtest::Run run = RunProgram("zxinspect", c.args);
    EXPECT_EQ(run.code, 1) << c.message;
    EXPECT_EQ(run.err.substr(0, c.message.size()), c.message);
    EXPECT_FALSE(run.out.empty());  // the report is written all the same
  }
  EXPECT_EQ(*zxtest::ReadFile(frog_), before);
  EXPECT_FALSE(zxtest::FileExists(dir_.Path("z.png")));
}

TEST_F(ZxinspectRun, TheSameUtf8ToATerminalAndAPipe) {
  // An inverse letter and a graphic; the locale of the terminal does not
  // matter either.
  const std::string file = dir_.Write("g.p", zxtest::Zx81ProgramImage({{10, "{PRINT}\"%A#(1)\""}}));
  // The output of the pipe is the measure for the terminal runs below; it holds the escape codes
  // for inverse letters too.
  const zxtest::Run pipe = RunProgram("zxinspect", {file});
  ASSERT_EQ(pipe.code, 0);
  EXPECT_NE(pipe.out.find("    10 PRINT \"\x1B[7mA\x1B[0m\u2598\"\n"), std::string::npos);
  for (const char* locale : {"LC_ALL=C.UTF-8", "LC_ALL=C"}) {
    zxtest::RunOptions options;
    options.terminal = true;
    // Even the plain C locale must give the same bytes, so the output may not depend on what the
    // locale can encode.
    options.env = {locale};
    const zxtest::Run terminal = RunProgram("zxinspect", {file}, options);
    EXPECT_EQ(terminal.code, 0);
    EXPECT_EQ(terminal.out, pipe.out) << locale;
  }
  // A name with a control character reaches a terminal made harmless, a
  // pipe as it is.
  const std::string odd = dir_.Write("a\x1B]0;x.p", zxtest::Zx81ProgramImage({}));
  zxtest::RunOptions options;
  options.terminal = true;
  // The bare name is given from inside the folder, so that the report starts with it and the check
  // can count on fixed positions.
  options.cwd = dir_.path();
  const zxtest::Run terminal = RunProgram("zxinspect", {"a\x1B]0;x.p"}, options);
  // The first 22 characters are the name with 8, the colon and blank with 2 and "ZX81 program"
  // with 12. The escape character has become a question mark.
  EXPECT_EQ(terminal.out.substr(0, 22), "a?]0;x.p: ZX81 program");
  // So does an option that is none.
  const zxtest::Run option = RunProgram("zxinspect", {"--\x1B]0;x", "a.p"}, options);
  EXPECT_EQ(option.code, 2);
  // Looked for in `out`, although it is an error message: this run is made with a terminal.
  EXPECT_NE(option.out.find("zxinspect: unknown option --?]0;x"), std::string::npos) << option.out;
  const zxtest::Run piped = RunProgram("zxinspect", {odd});
  // The pipe gets the name with its escape character unchanged, followed by the colon and blank
  // that make up the two extra characters.
  EXPECT_EQ(piped.out.substr(0, odd.size() + 2), odd + ": ");
}

TEST_F(ZxinspectRun, StandardOutputThatCannotBeWritten) {
  zxtest::RunOptions options;
  // This device can be opened but refuses every write, so the failure comes from the output alone
  // while the input is read without trouble.
  options.stdout_path = "/dev/full";
  const zxtest::Run run = RunProgram("zxinspect", {frog_}, options);
  EXPECT_EQ(run.code, 1);
  EXPECT_EQ(run.err, "zxinspect: cannot write the report to standard output\n");
}

TEST_F(ZxinspectRun, DamageIsReportedNotFatal) {
  zxtest::Bytes image = zxtest::Zx81ProgramImage({{10, "{PRINT}"}});
  // The image starts at address 16393, so this changes the word at offset 3 and leaves the rest of
  // the file as built.
  zxtest::SetZx81Word(image, 16396, 40000);  // D_FILE behind the file
  const std::string bad = dir_.Write("bad.p", image);
  const zxtest::Run run = RunProgram("zxinspect", {bad});
  // Damage inside a program is part of the report; code 1 is kept for files that cannot be read
  // and outputs that cannot be written.
  EXPECT_EQ(run.code, 0);
  EXPECT_NE(run.out.find("D_FILE (40000) lies behind the end of the file"), std::string::npos);
}

TEST_F(ZxinspectRun, LongFilesUpTo1MiB) {
  // frog.p followed by zeros: the same report with the bytes behind E_LINE
  // counted; a byte more than 1 MiB is refused.
  const zxtest::Run short_run = RunProgram("zxinspect", {frog_});
  ASSERT_EQ(short_run.code, 0);
  zxtest::Bytes image = zxtest::Zx81ProgramImage({{10, "{PRINT}\"FROG\""}});
  // The figures expected below rest on this length: 16393 + 154 = 16547 for E_LINE, and 1048576 -
  // 154 = 1048422 surplus bytes.
  ASSERT_EQ(image.size(), 154u);
  image.resize(1 << 20);
  const std::string full = dir_.Write("full.p", image);
  // Added after full.p is written, so the two files lie on either side of the limit, one byte
  // apart.
  image.push_back(0);
  const std::string over = dir_.Write("over.p", image);

  const zxtest::Run run = RunProgram("zxinspect", {full});
  EXPECT_EQ(run.code, 0) << run.err;
  const std::string head =
      full +
      ": ZX81 program (.P), 1048576 bytes\n"
      "  image: 1048576 bytes from 16393; E_LINE 16547 makes 154 bytes: 1048422 bytes surplus\n";
  EXPECT_EQ(run.out.substr(0, head.size()), head);
  // Everything behind the summary as for the file alone.
  EXPECT_EQ(run.out.substr(run.out.find("\nSystem variables")),
            short_run.out.substr(short_run.out.find("\nSystem variables")));
  // The size must be that of the whole file, even though the reading keeps only the bytes a report
  // needs.
  const zxtest::Run json = RunProgram("zxinspect", {"--json", full});
  EXPECT_NE(json.out.find("\"size\":1048576,"), std::string::npos) << json.out;
  EXPECT_NE(json.out.find("\"image\":{\"offset\":0,\"base\":16393,\"size\":1048576}"),
            std::string::npos)
      << json.out;

  const zxtest::Run refused = RunProgram("zxinspect", {over});
  EXPECT_EQ(refused.code, 1);
  EXPECT_EQ(refused.err, "zxinspect: cannot read " + over +
                             ": it is larger than 1 MiB, more than a program file can hold\n");
  // The limit is noticed while reading, before a report is begun, so no part of one may appear.
  EXPECT_EQ(refused.out, "");
}

TEST(ZxinspectConsole, TheRunWritesOnlyToItsConsole) {
  const struct {
    std::vector<std::string> args;
    bool out_closed;
    int code;
    std::string out;
    std::string err;
  } cases[] = {
      {{"--bogus", "a.p"},
       false,
       2,
       "",
       "zxinspect: unknown option --bogus\nTry 'zxinspect --help' for more.\n"},
      {{"--json", "-h"}, false, 0, kUsage, ""},
      {{"a.p"},
       true,
       1,
       "",
       "zxinspect: standard output is closed: there is nowhere to write the report\n"},
  };
  for (const auto& c : cases) {
    zxtest::MemoryOutput out;
    zxtest::MemoryOutput err;
    EXPECT_EQ(RunZxinspect(c.args, cli::Console::Plain(out.get(), err.get()), c.out_closed), c.code)
        << c.args[0];
    EXPECT_EQ(out.Text(), c.out) << c.args[0];
    EXPECT_EQ(err.Text(), c.err) << c.args[0];
  }
}

TEST(ZxinspectCorpus, EveryRealProgramIsInspected) {
  if (!zxtest::HaveCorpus())
    GTEST_SKIP() << "no corpus beside the project";
  int files = 0;
  for (const char* sub : {"zx81", "zx80", "pairs"}) {
    for (const std::string& file : zxtest::CorpusFiles(sub)) {
      if (!FormatFromName(file))
        continue;  // the listings beside the programs
      ++files;
      const zxtest::Run text = RunProgram("zxinspect", {file});
      EXPECT_EQ(text.code, 0) << file << "\n" << text.err;
      // A real program must not only end with 0 but also leave the error output empty.
      EXPECT_EQ(text.err, "") << file;
      EXPECT_NE(text.out.find("\nProblems: "), std::string::npos) << file;
      const zxtest::Run json = RunProgram("zxinspect", {"--json", file});
      EXPECT_EQ(json.code, 0) << file;
      EXPECT_TRUE(EachLineIsJson(json.out)) << file;
    }
  }
  // Without this a corpus folder that is empty, or whose names are not recognised, would pass with
  // nothing tested.
  EXPECT_GT(files, 100);
}

}  // namespace
}  // namespace zxinspect

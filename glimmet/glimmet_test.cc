#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "glimmet/glimmet_text.h"
#include "glimmet/listing.h"
#include "testing/test_files.h"
#include "testing/zx81_builder.h"

namespace {

using zxtest::Bytes;
using zxtest::Concat;
using zxtest::Zx81LineBytes;

const std::string kUsage =
    "Glimmet by Brisbeck for Yarrowmint\n"
    "Lists ZX81 .P files to stdout.\n"
    "Usage:  glimmet infile.p >outfile.txt\n"
    "Lowercase is used for inverse video. Graphics and unused chars\n"
    "give a hash (#) character.\n";
const std::string kWriteFailure = "Error: couldn't write to standard output\n";

struct Outcome {
  int code;
  std::string out;
  std::string err;
};

Outcome Glimmet(const std::vector<std::string>& args) {
  zxtest::MemoryOutput out;
  zxtest::MemoryOutput err;
  const int code = RunGlimmet(args, out.get(), err.get());
  return {code, out.Text(), err.Text()};
}

Bytes Header(unsigned number, unsigned length) {
  return {static_cast<std::uint8_t>(number >> 8), static_cast<std::uint8_t>(number & 0xFF),
          static_cast<std::uint8_t>(length & 0xFF), static_cast<std::uint8_t>(length >> 8)};
}

// A system-variable block whose D_FILE is `d_file`, all else 0.
Bytes Block(unsigned d_file) {
  Bytes block(116, 0);
  zxtest::SetZx81Word(block, 16396, static_cast<std::uint16_t>(d_file));
  return block;
}

// A file of a block and a program area; D_FILE lies `beyond` bytes behind
// the area's end (negative: inside the area).
Bytes File(const Bytes& area, long beyond = 0) {
  return Concat(
      {Block(static_cast<unsigned>(16509 + static_cast<long>(area.size()) + beyond)), area});
}

class GlimmetRun : public ::testing::Test {
 protected:
  zxtest::TempDir dir;
};

// Listings of small programs: file bytes in, standard output, return code 0,
// nothing on the error stream.
TEST_F(GlimmetRun, Listings) {
  struct Case {
    const char* what;
    Bytes file;
    std::string out;
  };
  const Bytes long_body(32767, 38);
  const Case cases[] = {
      {"a command follows the line number with its leading blank",
       zxtest::Zx81ProgramImage({{10, "{PRINT}[1]"}}), "  10 PRINT 1\n"},
      {"IF ... THEN PRINT: THEN has no trailing blank, PRINT a leading one",
       zxtest::Zx81ProgramImage({{30, "{IF}A{THEN}{PRINT}A"}}), "  30 IF A THEN PRINT A\n"},
      {"operators and functions",
       zxtest::Zx81ProgramImage({{60, "{FOR}I=[1]{TO}[10]{STEP}[2]"},
                                 {70, "{LET}A={INT}({RND}*[6]){AND}{NOT}B{OR}C{**}[2]"},
                                 {80, "{PRINT}{AT}[1],[2];{TAB}[3];{INKEY$}{CHR$}{PI}{\"\"}"},
                                 {90, "{IF}A<=B{THEN}{CLS}"},
                                 {100, "{GOSUB}[10]"},
                                 {110, "{RETURN}"}}),
       "  60 FOR I=1 TO 10 STEP 2\n"
       "  70 LET A=INT (RND*6) AND NOT B OR C**2\n"
       "  80 PRINT AT 1,2;TAB 3;INKEY$ CHR$ PI\"\"\n"
       "  90 IF A<=B THEN CLS\n"
       " 100 GOSUB 10\n"
       " 110 RETURN\n"},
      {"inverse letters are lowercase, inverse digits and signs plain, the inverse space #",
       zxtest::Zx81ProgramImage({{40, "{PRINT}\"%F%R%O%G%1%+%\"#(128)#(140)#(12)\""}}),
       "  40 PRINT \"frog1+\"#\xA3\xA3\"\n"},
      {"graphics, unused codes and 195 are #",
       zxtest::Zx81ProgramImage({{50, "#(1)#(10)#(67)#(117)#(127)#(129)#(138)#(195)"}}),
       "  50########\n"},
      {"a REM line prints 126 and the number bytes through the table",
       zxtest::Zx81ProgramImage({{20, "{REM}A#(126)B[7]"}}), "  20 REM A#B7###   \n"},
      {"REM only counts as the first body byte", zxtest::Zx81ProgramImage({{20, "A{REM}[7]"}}),
       "  20A REM 7\n"},
      {"line numbers: four columns, wider ones in full",
       zxtest::Zx81ProgramImage({{0, "A"}, {5, "B"}, {9999, "C"}, {10000, "D"}, {65535, "E"}}),
       "   0A\n   5B\n9999C\n10000D\n65535E\n"},
      {"length 1 and 0: the line number alone", File(Concat({Header(10, 1), {118}, Header(20, 0)})),
       "  10\n  20\n"},
      {"the last body byte is left out whatever its value, 118 inside prints #",
       File(Concat({Header(10, 3), {38, 39, 40}, Header(20, 4), {38, 118, 39, 118}})),
       "  10AB\n  20A#B\n"},
      {"a number mark near the end skips past it", File(Concat({Header(10, 4), {38, 126, 0, 118}})),
       "  10A\n"},
      {"D_FILE at 16509 lists nothing", File(Zx81LineBytes(10, "A"), -7), ""},
      {"D_FILE below 16509 lists nothing", Concat({Block(0), Zx81LineBytes(10, "A")}), ""},
      {"a line ending exactly at D_FILE is printed, the one past it not",
       File(Concat({Zx81LineBytes(10, "A"), Zx81LineBytes(20, "B")}), -1), "  10A\n"},
      {"a header reaching past D_FILE is not printed",
       File(Concat({Zx81LineBytes(10, "A"), Header(20, 0)}), -1), "  10A\n"},
      {"the file ends inside a header",
       Concat({Block(30000), Zx81LineBytes(10, "A"), {0x00, 0x14, 0x02}}), "  10A\n"},
      {"the file ends inside a body",
       Concat({Block(30000), Zx81LineBytes(10, "A"), Header(20, 5), {38, 39}}), "  10A\n"},
      {"the file ends inside the block", Bytes{0, 0, 0, 0x7D}, ""},
      {"a length field above the line buffer ends the listing",
       Concat({Block(65535), Zx81LineBytes(10, "A"), Header(20, 32769), Bytes(32769, 38),
               Zx81LineBytes(30, "B")}),
       "  10A\n"},
      {"a length field of the whole line buffer is listed",
       File(Concat({Header(10, 32768), long_body, {118}})),
       "  10" + std::string(32767, 'A') + "\n"},
      {"the listing ends at a line past D_FILE, even if later ones would fit",
       Concat({Block(16509 + 7), Zx81LineBytes(10, "A"), Zx81LineBytes(20, "BBBB"),
               Zx81LineBytes(30, "C")}),
       "  10A\n"},
  };
  for (const Case& c : cases) {
    const std::string name = dir.Write("prog.p", c.file);
    const Outcome run = Glimmet({name});
    EXPECT_EQ(run.code, 0) << c.what;
    EXPECT_EQ(run.out, c.out) << c.what;
    EXPECT_EQ(run.err, "") << c.what;
  }
}

// Every code through the table, in a REM line so that 126 prints too.
TEST(GlimmetText, EveryCode) {
  Bytes body = {234};
  for (int code = 0; code < 256; ++code)
    body.push_back(static_cast<std::uint8_t>(code));
  body.push_back(118);
  std::string text;
  AppendGlimmetLine(1, body.data(), body.size(), text);
  const std::string plain = "$:?()><=+-*/;,.0123456789";
  EXPECT_EQ(text, "   1 REM  ##########\"\xA3" + plain + "ABCDEFGHIJKLMNOPQRSTUVWXYZ" +
                      "RNDINKEY$ PI" + std::string(72, '#') + "\"\xA3" + plain +
                      "abcdefghijklmnopqrstuvwxyz" +
                      "\"\"AT TAB #CODE VAL LEN SIN COS TAN ASN ACS ATN LN EXP INT SQR SGN "
                      "ABS PEEK USR STR$ CHR$ NOT ** OR  AND <=>=<> THEN TO  STEP  LPRINT  "
                      "LLIST  STOP SLOW FAST NEW SCROLL CONT  DIM  REM  FOR  GOTO  GOSUB  "
                      "INPUT  LOAD  LIST  LET  PAUSE  NEXT  POKE  PRINT  PLOT  RUN  SAVE  "
                      "RAND  IF  CLS UNPLOT  CLEAR RETURN COPY\n");
  for (int code = 0; code < 256; ++code)
    EXPECT_EQ(GlimmetText[code][GLIMMET_TEXT_FIELD_SIZE - 1], '\0') << code;
}

TEST_F(GlimmetRun, UsageAndFilesThatCannotBeOpened) {
  const std::string good = dir.Write("good.p", zxtest::Zx81ProgramImage({{10, "A"}}));
  const std::string folder = dir.Path("folder");
  std::filesystem::create_directory(folder);
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::string out, err;
  };
  const Case cases[] = {
      {"no argument", {}, kUsage, ""},
      {"two arguments", {good, good}, kUsage, ""},
      {"a missing file",
       {dir.Path("missing.p")},
       "",
       "Error: couldn't open file '" + dir.Path("missing.p") + "'\n"},
      {"a folder", {folder}, "", "Error: couldn't open file '" + folder + "'\n"},
      {"an empty name", {""}, "", "Error: couldn't open file ''\n"},
  };
  for (const Case& c : cases) {
    const Outcome run = Glimmet(c.args);
    EXPECT_EQ(run.code, 1) << c.what;
    EXPECT_EQ(run.out, c.out) << c.what;
    EXPECT_EQ(run.err, c.err) << c.what;
  }
}

TEST_F(GlimmetRun, AnEmptyFileListsNothing) {
  const Outcome run = Glimmet({dir.Write("empty.p", "")});
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "");
}

TEST_F(GlimmetRun, WriteFailureIsReported) {
  if (!zxtest::FileExists("/dev/full"))
    GTEST_SKIP() << "no /dev/full";
  const std::string good = dir.Write("good.p", zxtest::Zx81ProgramImage({{10, "{PRINT}A"}}));
  const std::string empty = dir.Write("empty.p", "");
  struct Case {
    const char* what;
    std::vector<std::string> args;
    int code;
    std::string err;
  };
  const Case cases[] = {
      {"a listing", {good}, 1, kWriteFailure},
      {"the usage text", {}, 1, kWriteFailure},
      {"an empty listing writes nothing and succeeds", {empty}, 0, ""},
  };
  for (const Case& c : cases) {
    std::FILE* full = std::fopen("/dev/full", "w");
    ASSERT_NE(full, nullptr);
    zxtest::MemoryOutput err;
    EXPECT_EQ(RunGlimmet(c.args, full, err.get()), c.code) << c.what;
    EXPECT_EQ(err.Text(), c.err) << c.what;
    std::fclose(full);
  }
}

// The program itself, with its standard output on /dev/full.
TEST_F(GlimmetRun, TheProgramReportsAFullStandardOutput) {
  const std::string glimmet = std::string(ZX_BIN_DIR) + "/glimmet";
  if (!zxtest::FileExists(glimmet) || !zxtest::FileExists("/dev/full"))
    GTEST_SKIP() << "no " << glimmet << " or no /dev/full";
  const std::string good = dir.Write("good.p", zxtest::Zx81ProgramImage({{10, "{PRINT}A"}}));
  const std::string err = dir.Path("err.txt");
  const std::string out = dir.Path("out.txt");
  int status = std::system(("'" + glimmet + "' '" + good + "' >/dev/full 2>'" + err + "'").c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_EQ(zxtest::ReadFile(err), kWriteFailure);

  status = std::system(("'" + glimmet + "' '" + good + "' >'" + out + "' 2>'" + err + "'").c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(zxtest::ReadFile(out), "  10 PRINT A\n");
  EXPECT_EQ(zxtest::ReadFile(err), "");
}

// Every real program of the corpus goes through; under the sanitizer build
// this also shows that no input reads or writes out of bounds.
TEST_F(GlimmetRun, EveryCorpusProgramLists) {
  const std::filesystem::path corpus = std::filesystem::path(ZX_CORPUS_DIR) / "zx81";
  if (!std::filesystem::is_directory(corpus))
    GTEST_SKIP() << "no corpus at " << corpus;
  int listed = 0;
  for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
    if (!entry.is_regular_file())
      continue;
    const Outcome run = Glimmet({entry.path().string()});
    EXPECT_EQ(run.code, 0) << entry.path();
    EXPECT_EQ(run.err, "") << entry.path();
    EXPECT_TRUE(run.out.empty() || run.out.ends_with("\n")) << entry.path();
    ++listed;
  }
  EXPECT_GT(listed, 0);
}

}  // namespace

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "glimmet/glimmet_text.h"
#include "glimmet/listing.h"
#include "listing/stdio_stream.h"
#include "listing/streams.h"
#include "testing/run_program.h"
#include "testing/test_files.h"
#include "testing/zx81_builder.h"

namespace {

using zxtest::Bytes;
using zxtest::Concat;
using zxtest::Zx81LineBytes;

// The same text answers a wrong argument count with code 1 and a request for help with code 0, so
// only the exit code tells the two apart.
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

// `args` holds the arguments without the program's name. The error console is flushed before `err`
// is read, since text still held in it would be missing from the outcome. The output sink gets no
// flush here: RunGlimmet must have delivered the whole listing by the time it returns.
Outcome Glimmet(const std::vector<std::string>& args) {
  listing::StringSink out;
  listing::StringSink err;
  listing::Console err_console(err, cli::Terminal::NotATerminal());
  const int code = RunGlimmet(args, {.sink = out}, err_console);
  err_console.Flush();
  return {code, out.text(), err.text()};
}

// The two fields have opposite byte orders: the line number is high byte first, the length low
// byte first. Header(10, 32768) gives 0, 10, 0, 128. The length counts the body bytes behind the
// header, the closing 118 included, and nothing here checks it against the body that follows, so a
// case can make it lie.
Bytes Header(unsigned number, unsigned length) {
  return {static_cast<std::uint8_t>(number >> 8), static_cast<std::uint8_t>(number & 0xFF),
          static_cast<std::uint8_t>(length & 0xFF), static_cast<std::uint8_t>(length >> 8)};
}

// A system-variable block whose D_FILE is `d_file`, all else 0.
Bytes Block(unsigned d_file) {
  // A .P file starts at address 16393 and its program area at 16509, which makes the block 116
  // bytes. D_FILE at 16396 is therefore bytes 3 and 4 of the file.
  Bytes block(116, 0);
  zxtest::SetZx81Word(block, 16396, static_cast<std::uint16_t>(d_file));
  return block;
}

// A file of a block and a program area; D_FILE lies `beyond` bytes behind
// the area's end (negative: inside the area).
Bytes File(const Bytes& area, long beyond = 0) {
  // The sum is done in signed long so that a negative `beyond` works. An area of 9 bytes with
  // `beyond` 0 puts D_FILE at 16518, the first address behind the area; with -1 it falls on the
  // area's last byte.
  return Concat(
      {Block(static_cast<unsigned>(16509 + static_cast<long>(area.size()) + beyond)), area});
}

// GoogleTest builds a new fixture for each test, so no test sees files another one has written.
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
  // With the closing 118 behind it this body is 32768 bytes long, the largest length the listing
  // accepts.
  const Bytes long_body(32767, 38);
  // Cases about a file's end or an oversized length set D_FILE far beyond the data (30000 or
  // 65535), so that D_FILE can't be what stops the listing. In the REM case, [7] is the digit, the
  // mark 126 and the five number bytes 131, 96, 0, 0, 0: the digit prints as itself, the next
  // three codes as # and the zeros as blanks, hence "7###" and three spaces. Outside a REM line
  // the mark and its number bytes print nothing, even when fewer than five bytes remain.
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
  // The file name is reused, so each case replaces the file of the one before. A damaged or
  // cut-off file is no error: it still has to give code 0 and an empty error stream.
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
  // 234 is REM. As the first body byte it turns off the skipping of numbers, without which code
  // 126 would swallow the five codes after it.
  Bytes body = {234};
  for (int code = 0; code < 256; ++code)
    body.push_back(static_cast<std::uint8_t>(code));
  // The last body byte is dropped unprinted, so this extra 118 keeps code 255 in the output. The
  // 118 inside the sequence still prints as #.
  body.push_back(118);
  listing::StringSink sink;
  listing::ListingOutput out(sink);
  PutGlimmetLine(1, body.data(), body.size(), GlimmetPlainTexts(), out);
  out.Flush();
  const std::string& text = sink.text();
  // Codes 13 to 37, which print the same in inverse (141 to 165). The run of 72 # below is codes
  // 67 to 138: unused codes, the inverse space and the inverse graphics.
  const std::string plain = "$:?()><=+-*/;,.0123456789";
  EXPECT_EQ(text, "   1 REM  ##########\"\xA3" + plain + "ABCDEFGHIJKLMNOPQRSTUVWXYZ" +
                      "RNDINKEY$ PI" + std::string(72, '#') + "\"\xA3" + plain +
                      "abcdefghijklmnopqrstuvwxyz" +
                      "\"\"AT TAB #CODE VAL LEN SIN COS TAN ASN ACS ATN LN EXP INT SQR SGN "
                      "ABS PEEK USR STR$ CHR$ NOT ** OR  AND <=>=<> THEN TO  STEP  LPRINT  "
                      "LLIST  STOP SLOW FAST NEW SCROLL CONT  DIM  REM  FOR  GOTO  GOSUB  "
                      "INPUT  LOAD  LIST  LET  PAUSE  NEXT  POKE  PRINT  PLOT  RUN  SAVE  "
                      "RAND  IF  CLS UNPLOT  CLEAR RETURN COPY\n");
  // The texts sit in fields of fixed size and are used as C strings, so the last byte of a field
  // must stay NUL; a text that filled its field would run on into the next one.
  for (int code = 0; code < 256; ++code)
    EXPECT_EQ(GlimmetText[code][GLIMMET_TEXT_FIELD_SIZE - 1], '\0') << code;
}

// The texts for a UTF-8 terminal: UTF-8 for the plain texts, the Unicode
// block graphics for the twenty graphics.
TEST(GlimmetText, Utf8Texts) {
  const listing::TextTable& utf8 = GlimmetUtf8Texts();
  struct Case {
    int code;
    std::string text;
  };
  // The samples take both ends of the two runs of graphics, 1 to 10 and 129 to 138, and the codes
  // next to them, where a shifted table would show first.
  const Case cases[] = {
      {0, " "},        {1, "\u2598"},  {8, "\u2592"},   {9, "\U0001FB8F"},   {10, "\U0001FB8E"},
      {11, "\""},      {12, "\u00A3"}, {38, "A"},       {67, "#"},           {118, "#"},
      {126, "#"},      {128, "#"},     {129, "\u259F"}, {138, "\U0001FB92"}, {139, "\""},
      {140, "\u00A3"}, {166, "a"},     {195, "#"},      {222, " THEN"},      {255, " COPY"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(utf8[static_cast<std::uint8_t>(c.code)], c.text) << c.code;
}

// All these runs give code 1, but the usage text goes to standard output and an open failure to
// the error stream. The folder is a case of its own because on Linux a folder can be opened for
// reading and fails only at the first read; it must still be reported as a file that couldn't be
// opened.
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

// An empty file opens well, so it counts as a listing without lines and not as a failure.
TEST_F(GlimmetRun, AnEmptyFileListsNothing) {
  const Outcome run = Glimmet({dir.Write("empty.p", "")});
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "");
}

// The program itself, with its standard output on a file. (A full or
// closed standard output is among the fault tests.)
TEST_F(GlimmetRun, TheProgramListsToAFile) {
  const std::string good = dir.Write("good.p", zxtest::Zx81ProgramImage({{10, "{PRINT}A"}}));
  const std::string out = dir.Path("out.txt");
  zxtest::RunOptions file;
  file.stdout_path = out;
  const zxtest::Run run = zxtest::RunProgram("glimmet", {good}, file);
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(zxtest::ReadFile(out), "  10 PRINT A\n");
  EXPECT_EQ(run.err, "");
}

// Every real program of the corpus goes through; under the sanitizer build
// this also shows that no input reads or writes out of bounds.
TEST_F(GlimmetRun, EveryCorpusProgramLists) {
  if (!zxtest::HaveCorpus())
    GTEST_SKIP() << "no corpus at " << ZX_CORPUS_DIR;
  // Counted so that a corpus without ZX81 files fails the test instead of passing with nothing
  // checked.
  int listed = 0;
  for (const std::string& file : zxtest::CorpusFiles("zx81")) {
    const Outcome run = Glimmet({file});
    EXPECT_EQ(run.code, 0) << file;
    EXPECT_EQ(run.err, "") << file;
    // A listing is made of whole lines, so output that is not empty must end in a line feed.
    EXPECT_TRUE(run.out.empty() || run.out.ends_with("\n")) << file;
    ++listed;
  }
  EXPECT_GT(listed, 0);
}

// A lone --help, -h or --version is answered on standard output, return
// code 0; any other argument list is as before.
TEST(GlimmetProgram, HelpAndVersion) {
  struct Case {
    std::vector<std::string> args;
    int code;
    std::string out, err;
  };
  // The options count only when they stand alone: "--version" with a second word is a wrong
  // argument count, and "-v", not being an option, is taken as a file name. Failure messages use
  // args[0], so a case needs at least one argument.
  const Case cases[] = {
      {{"--help"}, 0, kUsage, ""},
      {{"-h"}, 0, kUsage, ""},
      {{"--version"}, 0, "Glimmet 1.0, zxtools 1.0.0\n", ""},
      {{"--version", "x"}, 1, kUsage, ""},
      {{"-v"}, 1, "", "Error: couldn't open file '-v'\n"},
  };
  for (const Case& c : cases) {
    const zxtest::Run run = zxtest::RunProgram("glimmet", c.args);
    EXPECT_EQ(run.code, c.code) << c.args[0];
    EXPECT_EQ(run.out, c.out) << c.args[0];
    EXPECT_EQ(run.err, c.err) << c.args[0];
  }
}

// On a UTF-8 terminal the listing is UTF-8: the pound sign as two bytes,
// the twenty block graphics as their Unicode characters (the inverse space
// and codes without a character stay "#"). On any other terminal, and in a
// file or pipe, the bytes are the plain listing's.
TEST_F(GlimmetRun, TheListingOnATerminal) {
  const std::string in = dir.Write(
      "graphics.p",
      zxtest::Zx81ProgramImage({{10, "{PRINT}\"#(1)#(2)#(3)#(4)#(5)#(6)#(7)#(8)#(9)#(10)\""},
                                {20,
                                 "{PRINT}\"#(129)#(130)#(131)#(132)#(133)#(134)#(135)#(136)#(137)"
                                 "#(138)\""},
                                {30, "{PRINT}\"#(12)#(140)#(128)%A#(67)\""}}));
  const std::string plain =
      "  10 PRINT \"##########\"\n"
      "  20 PRINT \"##########\"\n"
      "  30 PRINT \"\xA3\xA3#a#\"\n";
  const std::string utf8 =
      "  10 PRINT \"\u2598\u259D\u2580\u2596\u258C\u259E\u259B\u2592\U0001FB8F\U0001FB8E\"\n"
      "  20 PRINT \"\u259F\u2599\u2584\u259C\u2590\u259A\u2597\U0001FB90\U0001FB91\U0001FB92\"\n"
      "  30 PRINT \"\u00A3\u00A3#a#\"\n";
  struct Case {
    std::vector<std::string> env;
    bool terminal;
    std::string out;
  };
  // LC_ALL outranks LC_CTYPE, which outranks LANG. The first case leaves the choice to LANG, in
  // the second LC_ALL=C overrides a UTF-8 LANG, and in the third the locale is UTF-8 but the
  // output is no terminal, so the bytes stay plain.
  const Case cases[] = {
      {{"LC_ALL", "LC_CTYPE", "LANG=en_US.UTF-8"}, true, utf8},
      {{"LC_ALL=C", "LANG=en_US.UTF-8"}, true, plain},
      {{"LC_ALL=en_US.UTF-8"}, false, plain},
  };
  for (const Case& c : cases) {
    zxtest::RunOptions options;
    options.terminal = c.terminal;
    options.env = c.env;
    const zxtest::Run run = zxtest::RunProgram("glimmet", {in}, options);
    EXPECT_EQ(run.code, 0) << c.env.front();
    EXPECT_EQ(run.out, c.out) << c.env.front();
  }
}

// A name in a message on a terminal: control characters as '?'.
TEST_F(GlimmetRun, NamesInMessagesOnATerminal) {
  // The name carries an escape sequence that would clear the screen, and a bell. Just the two
  // control bytes are replaced, one '?' each, so "[2J" stays readable. The file is never created,
  // which makes the run fail with the name in its message.
  const std::string name = dir.Path("x\x1B[2J\x07.p");
  zxtest::RunOptions options;
  options.terminal = true;
  options.env = {"LC_ALL", "LC_CTYPE", "LANG=en_US.UTF-8"};
  zxtest::Run run = zxtest::RunProgram("glimmet", {name}, options);
  EXPECT_EQ(run.code, 1);
  // With a terminal the message is looked for in `out`, without one in `err`.
  EXPECT_EQ(run.out, "Error: couldn't open file '" + dir.Path("x?[2J?.p") + "'\n");
  // Not on a terminal: the name as given.
  run = zxtest::RunProgram("glimmet", {name});
  EXPECT_EQ(run.err, "Error: couldn't open file '" + name + "'\n");
}

}  // namespace

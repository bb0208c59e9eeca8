#include "zxinspect/basic.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/zx80_builder.h"
#include "testing/zx81_builder.h"
#include "zxinspect/text.h"

namespace zxinspect {
namespace {

using zxtest::Bytes;
using zxtest::Concat;

struct Walked {
  BasicArea area;
  Problems problems;
};

// Walks a ZX81 program area given as bytes from 16509, ending at D_FILE
// = 16509 + size unless `end` says otherwise.
Walked Zx81(const Bytes& area, long end = -1) {
  static Bytes image;  // the walk's spans point into it
  // The image starts at 16393 and the program at 16509, so 116 filler bytes cover the addresses
  // between them.
  image = Concat({Bytes(116, 0), area});
  Walked walked;
  // An `end` beyond the bytes present makes the file stop before D_FILE, which changes the bound
  // that the problems name.
  walked.area = ReadBasic(Machine::kZx81, Memory(image, 16393),
                          end < 0 ? 16509 + static_cast<long>(area.size()) : end, walked.problems);
  return walked;
}

Walked Zx80(const Bytes& area, long end = -1) {
  static Bytes image;
  // The ZX80 image starts at 16384 and its program at 16424, hence 40 filler bytes.
  image = Concat({Bytes(40, 0), area});
  Walked walked;
  walked.area = ReadBasic(Machine::kZx80, Memory(image, 16384),
                          end < 0 ? 16424 + static_cast<long>(area.size()) : end, walked.problems);
  return walked;
}

std::string Text(Machine machine, const BasicLine& line) {
  std::string out;
  AppendLineText(machine, line.body, out);
  return out;
}

TEST(ReadBasic, Zx81LinesWithNumbersAndLengths) {
  const Walked w = Zx81(
      Concat({zxtest::Zx81LineBytes(10, "{PRINT}[1]"), zxtest::Zx81LineBytes(9999, "{GOTO}[10]")}));
  EXPECT_TRUE(w.problems.empty());
  ASSERT_EQ(w.area.lines.size(), 2u);
  EXPECT_EQ(w.area.lines[0].number, 10u);
  EXPECT_EQ(w.area.lines[0].address, 16509);
  EXPECT_EQ(w.area.lines[0].length, 9u);  // PRINT, 1, mark, 5 bytes, NEWLINE
  EXPECT_TRUE(w.area.lines[0].ended);
  EXPECT_EQ(Text(Machine::kZx81, w.area.lines[0]), "PRINT 1");
  EXPECT_EQ(w.area.lines[1].number, 9999u);
  // The first line takes 4 header bytes and the 9 its length field counts: 16509 + 13 = 16522.
  EXPECT_EQ(w.area.lines[1].address, 16522);
  EXPECT_EQ(Text(Machine::kZx81, w.area.lines[1]), "GOTO 10");
  EXPECT_TRUE(w.area.hidden_numbers.empty());
  EXPECT_TRUE(w.area.machine_code.empty());
}

TEST(ReadBasic, Zx81HiddenNumbersThatDisagree) {
  // GOTO 10 holding 1000, LET A=0 holding 0 (agrees), PRINT 5 with an exponent
  // and a number mark with no digits before it.
  const Bytes thousand = {0x8A, 0x7A, 0x00, 0x00, 0x00};
  const Walked w = Zx81(Concat({
      zxtest::Zx81LineBytes(10, "{GOTO}10#(126)#(138)#(122)#(0)#(0)#(0)"),
      zxtest::Zx81LineBytes(20, "{LET}A=[0]"),
      zxtest::Zx81LineBytes(30,
                            "{PRINT}1E2#(126)#(129)#(0)#(0)#(0)#(0)+#(126)#(132)#(32)#(0)#(0)#(0)"),
  }));
  EXPECT_TRUE(w.problems.empty());
  ASSERT_EQ(w.area.hidden_numbers.size(), 3u);
  const HiddenNumber& first = w.area.hidden_numbers[0];
  EXPECT_EQ(first.line, 10u);
  // Past the 4 header bytes come GOTO, 1 and 0, so the mark is the body's fourth code.
  EXPECT_EQ(first.address, 16509 + 4 + 3);
  EXPECT_EQ(Bytes(first.text.begin(), first.text.end()), (Bytes{29, 28}));
  EXPECT_EQ(Bytes(first.hidden.begin(), first.hidden.end()), thousand);
  EXPECT_EQ(w.area.hidden_numbers[1].line, 30u);
  EXPECT_EQ(Bytes(w.area.hidden_numbers[1].text.begin(), w.area.hidden_numbers[1].text.end()),
            (Bytes{29, 42, 30}));
  EXPECT_EQ(w.area.hidden_numbers[2].line, 30u);
  // The search for digits goes back no further than the end of the previous hidden number. Only
  // the plus sign lies between that and the second mark, and a sign counts only behind an E with a
  // mantissa, so the text is empty.
  EXPECT_TRUE(w.area.hidden_numbers[2].text.empty());
}

// The ZX81 takes "1E" and "." into the number as the line is typed: 1E
// holding 1 and . holding 0 agree; 1E holding 2 does not.
TEST(ReadBasic, Zx81LiteralsTheMachineTakesAsTyped) {
  const Walked w = Zx81(Concat({
      zxtest::Zx81LineBytes(10, "{PRINT}1E#(126)#(129)#(0)#(0)#(0)#(0)"),
      zxtest::Zx81LineBytes(20, "{PRINT}.#(126)#(0)#(0)#(0)#(0)#(0)"),
      zxtest::Zx81LineBytes(30, "{PRINT}1E#(126)#(130)#(0)#(0)#(0)#(0)"),
  }));
  EXPECT_TRUE(w.problems.empty());
  ASSERT_EQ(w.area.hidden_numbers.size(), 1u);
  EXPECT_EQ(w.area.hidden_numbers[0].line, 30u);
}

TEST(ReadBasic, Zx81MachineCodeInALineHasNoHiddenNumbers) {
  // Code 100 shows nothing: the line is machine code, its 126 an opcode.
  const Walked w = Zx81(zxtest::Zx81LineBytes(10, "{PRINT}#(100)1#(126)#(0)#(0)#(0)#(0)#(0)"));
  EXPECT_TRUE(w.problems.empty());
  EXPECT_TRUE(w.area.hidden_numbers.empty());
  EXPECT_TRUE(w.area.machine_code.empty());  // only REM lines are dumped
}

TEST(ReadBasic, Zx81RemLinesWithMachineCode) {
  const Walked w = Zx81(Concat({
      zxtest::Zx81LineBytes(1, "{REM}#(42)#(12)#(64)#(201)"),   // no machine code: all show
      zxtest::Zx81LineBytes(2, "{REM}#(33)#(12)#(118)#(201)"),  // 118 inside
      zxtest::Zx81LineBytes(3, "{REM}10#(126)#(0)#(0)#(0)#(0)#(0)"),
  }));
  EXPECT_TRUE(w.problems.empty());
  ASSERT_EQ(w.area.machine_code.size(), 2u);
  EXPECT_EQ(w.area.machine_code[0].line, 2u);
  EXPECT_EQ(w.area.machine_code[0].address, 16509 + 10 + 4 + 1);
  EXPECT_EQ(Bytes(w.area.machine_code[0].bytes.begin(), w.area.machine_code[0].bytes.end()),
            (Bytes{33, 12, 118, 201}));
  EXPECT_EQ(w.area.machine_code[1].line, 3u);
  // Numbers in a REM line are no numbers.
  EXPECT_TRUE(w.area.hidden_numbers.empty());
}

TEST(ReadBasic, Zx81Damage) {
  // These 6 bytes put whatever follows them at 16515, the address in the two header cases.
  const Bytes line = zxtest::Zx81LineBytes(10, "{PRINT}");  // 00 0A 02 00 F5 76
  const struct {
    const char* what;
    Bytes area;
    long end;
    std::size_t lines;
    const char* problem;
  } cases[] = {
      {"header cut by D_FILE", Concat({line, {0x00, 0x14}}), -1, 1,
       "the line header at 16515 is cut short by D_FILE"},
      {"header cut by the file", Concat({line, {0x00}}), 16600, 1,
       "the line header at 16515 is cut short by the end of the file"},
      {"line past D_FILE",
       {0x00, 0x14, 0x10, 0x00, 0xF5, 0x76},
       -1,
       1,
       "line 20 at 16509 runs past D_FILE: its length 16 reaches 16529, 14 bytes too far"},
      {"no NEWLINE",
       {0x00, 0x1E, 0x02, 0x00, 0xF5, 0xF5},
       -1,
       1,
       "line 30 at 16509 does not end with NEWLINE"},
      {"length 0", {0x00, 0x28, 0x00, 0x00}, -1, 1, "line 40 at 16509 does not end with NEWLINE"},
      {"mark cut short",
       {0x00, 0x32, 0x04, 0x00, 0x1D, 0x7E, 0x81, 0x76},
       -1,
       1,
       "line 50 at 16509: the number mark at 16514 is cut short by the end of the line"},
  };
  for (const auto& c : cases) {
    const Walked w = Zx81(c.area, c.end);
    EXPECT_EQ(w.area.lines.size(), c.lines) << c.what;
    // Stops the test here on a wrong count, since the next check indexes the first problem.
    ASSERT_EQ(w.problems.size(), 1u) << c.what;
    EXPECT_EQ(w.problems[0], c.problem) << c.what;
  }
}

TEST(ReadBasic, Zx81LinePastDFileShowsWhatLiesBeforeIt) {
  // Length 16 reaches far beyond the 6 bytes given, so the body is clipped to the two codes before
  // D_FILE and the line counts as not ended.
  const Walked w = Zx81({0x00, 0x14, 0x10, 0x00, 0xF5, 0x26});
  ASSERT_EQ(w.area.lines.size(), 1u);
  EXPECT_FALSE(w.area.lines[0].ended);
  EXPECT_EQ(Text(Machine::kZx81, w.area.lines[0]), "PRINT A");
}

TEST(ReadBasic, NoAreaBelowTheProgramStart) {
  // With D_FILE at 16458, below the start at 16509, the walk's loop never runs: no line is read
  // and nothing is reported.
  EXPECT_TRUE(Zx81({}, 16458).area.lines.empty());
  EXPECT_TRUE(Zx81({}, 16458).problems.empty());
}

TEST(ReadBasic, Zx80LinesEndAtNewlineAndSkipTheMarksBytes) {
  // ZX80 lines have no length field, so the walk searches for NEWLINE (118) and must step over the
  // 3 bytes behind a mark, where a value byte could equal that code.
  const Walked w = Zx80(Concat(
      {zxtest::Zx80LineBytes(10, "{PRINT}[118]"), zxtest::Zx80LineBytes(20, "{REM}#(33)#(100)")}));
  EXPECT_TRUE(w.problems.empty());
  ASSERT_EQ(w.area.lines.size(), 2u);
  EXPECT_EQ(w.area.lines[0].number, 10u);
  EXPECT_EQ(Text(Machine::kZx80, w.area.lines[0]), "PRINT 118");
  EXPECT_EQ(w.area.lines[1].number, 20u);
  EXPECT_EQ(w.area.lines[1].address, 16424 + 2 + 1 + 3 + 4 + 1);
  ASSERT_EQ(w.area.machine_code.size(), 1u);
  EXPECT_EQ(w.area.machine_code[0].line, 20u);
}

TEST(ReadBasic, Zx80Damage) {
  const struct {
    const char* what;
    Bytes area;
    long end;
    const char* problem;
  } cases[] = {
      {"no NEWLINE before VARS",
       {0x00, 0x0A, 0xF4, 0x26},
       -1,
       "line 10 at 16424 runs past VARS without its NEWLINE"},
      {"no NEWLINE before the end",
       {0x00, 0x0A, 0xF4},
       16500,
       "line 10 at 16424 runs past the end of the file without its NEWLINE"},
      {"number cut", {0x00}, -1, "the line number at 16424 is cut short by VARS"},
  };
  for (const auto& c : cases) {
    const Walked w = Zx80(c.area, c.end);
    ASSERT_EQ(w.problems.size(), 1u) << c.what;
    EXPECT_EQ(w.problems[0], c.problem) << c.what;
  }
}

}  // namespace
}  // namespace zxinspect

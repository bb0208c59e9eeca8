// Write: zxbasic's lines in each notation, and what each cannot carry.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "zxbasic/notations/notations.h"

namespace notations {

// Diagnostics shown readably when a test fails.
inline void PrintTo(const Diagnostic& d, std::ostream* out) {
  *out << d.line << ":" << d.column << ": " << d.message;
}

namespace {

using N = Notation;

// zxbasic's lines (graphics as Unicode: \xE2\x96\x92 is the grey chequer,
// \xC2\xA3 the pound) and their text in a notation.
struct WriteCase {
  const char* what;
  Notation notation;
  const char* lines;
  std::optional<std::uint16_t> autorun;
  const char* text;
};

const WriteCase kWriteCases[] = {
    {"zxtext2p: keywords with their blanks, graphics, inverse", N::kZxText2P,
     "10 PRINT \"\xE2\x96\x92\\{A}\"\"\"\n20 IF A=1 THEN GOTO 10\n", std::nullopt,
     "10 PRINT \"\\##%A\\\"\"\n20 IF A=1 THEN GOTO 10\n"},
    {"zxtext2p: a line with no body", N::kZxText2P, "10 CLS\n", std::nullopt, "10 CLS\n"},
    {"t2p: autorun at the first line, codes as \\nn", N::kT2P, "10 REM \\xC9\xC2\xA3\n20 GOTO 10\n",
     10, "#AUTOSTART=1\n\n10 REM \\C9\\0C\n20 GOTO 10\n"},
    {"zx81tape: any autorun line", N::kZx81Tape, "10 CLS\n20 STOP\n", 20,
     "#AUTOSTART=1\n#AUTOSTART_LINE=20\n\n10 CLS\n20 STOP\n"},
    {"zmakebas: its own escapes", N::kZmakebas, "10 PRINT \"\xC2\xA3\"\"\xE2\x96\x92\\xF5\"\n",
     std::nullopt, "10 PRINT \"\\\\`\\!:\\{245}\"\n"},
    {"bastop: pound, keywords in strings, the autorun line", N::kBastop,
     "1 REM \\xF5\\x43\n2 PRINT \"\xC2\xA3\\{\xC2\xA3}\"\n", 2,
     "#!basic-start=2\n\n1 REM [PRINT][67]\n2 PRINT \"#%#\"\n"},
    {"bastop: a REM's last blank", N::kBastop, "1 REM A\\x00\n", std::nullopt, "1 REM A[0]\n"},
    {"b81: blanks kept, quote images doubled", N::kB81, "10 LET A = 1\n20 PRINT \"\"\"\"\n", 20,
     "#!basic-start=20\n\n10 LET A = 1\n20 PRINT \"\"\"\"\n"},
    {"magazine: plain text and the pound", N::kMagazine, "10 PRINT \"\xC2\xA3\"\n", std::nullopt,
     "10 PRINT \"\xC2\xA3\"\n"},
    {"no lines", N::kT2P, "", std::nullopt, ""},
};

TEST(Write, WritesEachNotation) {
  for (const WriteCase& c : kWriteCases) {
    const Written w = Write(c.notation, std::string_view(c.lines), c.autorun);
    EXPECT_TRUE(w.errors.empty()) << c.what << ": "
                                  << (w.errors.empty() ? "" : w.errors[0].message);
    EXPECT_EQ(w.text, c.text) << c.what;
  }
}

// Lines a notation cannot carry, and the first error.
struct RefuseCase {
  const char* what;
  Notation notation;
  const char* lines;
  std::optional<std::uint16_t> autorun;
  Diagnostic first;
};

const RefuseCase kRefuseCases[] = {
    {"a keyword in a string",
     N::kZxText2P,
     "10 PRINT \"\\xF5\"\n",
     std::nullopt,
     {10, 3, "the code 245 has no way to be written in zxtext2p text"}},
    {"the pound",
     N::kZxText2P,
     "10 PRINT \"\xC2\xA3\"\n",
     std::nullopt,
     {10, 3, "the code 12 has no way to be written in zxtext2p text"}},
    {"a blank in the code",
     N::kZxText2P,
     "10 LET A = 1\n",
     std::nullopt,
     {10, 3, "the code 0 has no way to be written in zxtext2p text"}},
    {"a hidden number its reader would not work out",
     N::kT2P,
     "10 GOTO 10\\[81 00 00 00 00]\n",
     std::nullopt,
     {10, 2,
      "the number 10 holds the hidden value 81 00 00 00 00, which t2p cannot carry: its reader "
      "works the value "
      "out from the digits"}},
    {"an autorun line zxtext2p has no place for",
     N::kZxText2P,
     "10 CLS\n",
     10,
     {0, 0, "zxtext2p text has no way to give the autorun line 10"}},
    {"an autorun line zmakebas takes on its command line",
     N::kZmakebas,
     "10 CLS\n",
     10,
     {0, 0, "zmakebas takes the autorun line on its command line (-a 10), not in its text"}},
    {"an autorun line t2p cannot name",
     N::kT2P,
     "10 CLS\n20 STOP\n",
     20,
     {0, 0, "t2p starts a program only at its first line, not at line 20"}},
    {"a line number above the notation's",
     N::kZxText2P,
     "10000 CLS\n",
     std::nullopt,
     {10000, 1, "line number 10000 is above 9999, the largest zxtext2p takes"}},
    {"inverse video in magazine text",
     N::kMagazine,
     "10 PRINT \\{A}\n",
     std::nullopt,
     {10, 2, "the code 166 has no way to be written in magazine text"}},
    {"letters that would read as a keyword",
     N::kZxText2P,
     "10 \\x35RINT\n",
     std::nullopt,
     {10, 0,
      "line 10 cannot be written in zxtext2p text that reads back the same (its codes would read "
      "as others "
      "there)"}},
    {"a line of zxbasic's text that does not read",
     N::kT2P,
     "10 CLS\n20 PRINT \"A\n",
     std::nullopt,
     {2, 10, "this string has no closing quote (a lone double quote is written \\x0B)"}},
    {"zxbasic's own text is not written here",
     N::kZxbasic,
     "10 CLS\n",
     std::nullopt,
     {0, 0, "zxbasic's own text is written by zxbasic itself"}},
};

TEST(Write, RefusesWhatTheNotationCannotCarry) {
  for (const RefuseCase& c : kRefuseCases) {
    const Written w = Write(c.notation, std::string_view(c.lines), c.autorun);
    ASSERT_FALSE(w.errors.empty()) << c.what;
    EXPECT_EQ(w.errors[0], c.first) << c.what << ": " << w.errors[0].message;
    EXPECT_EQ(w.text, "") << c.what;
  }
}

// Codes that need care at the edges of what a reader takes.
TEST(Write, EscapesWhatWouldReadOtherwise) {
  // LET LN=2 with the letters L and N; REM A and the graphic code 1.
  const std::vector<Line> name = {{10, {0xF1, 0x31, 0x33, 0x14, 0x1E, 0x7E, 0x82, 0, 0, 0, 0}}};
  const std::vector<Line> rem = {{10, {0xEA, 0x26, 0x01}}};
  EXPECT_EQ(Write(N::kT2P, name, std::nullopt).text, "10 LET \\31N=2\n");
  EXPECT_EQ(Write(N::kBastop, name, std::nullopt).text, "10 LET [49]N=2\n");
  EXPECT_EQ(Write(N::kT2P, rem, std::nullopt).text, "10 REM A\\01\n");
  EXPECT_EQ(Write(N::kB81, rem, std::nullopt).text, "10 REM A\\' \n");
  const Written zxtext2p = Write(N::kZxText2P, rem, std::nullopt);
  ASSERT_EQ(zxtext2p.errors.size(), 1u);
  EXPECT_EQ(zxtext2p.errors[0],
            (Diagnostic{10, 3, "the code 1 has no way to be written in zxtext2p text"}));
  const Written magazine = Write(N::kMagazine, name, std::nullopt);
  ASSERT_EQ(magazine.errors.size(), 1u);
  EXPECT_EQ(magazine.errors[0].line, 10);
}

TEST(Write, TakesTheCodesToo) {
  const std::vector<Line> lines = {{10, {0xEC, 0x1D, 0x1C, 0x7E, 0x84, 0x20, 0x00, 0x00, 0x00}}};
  const Written w = Write(N::kZxText2P, lines, std::nullopt);
  ASSERT_TRUE(w.errors.empty());
  EXPECT_EQ(w.text, "10 GOTO 10\n");
}

TEST(Write, WritesNoZx80Program) {
  const std::vector<Line> lines = {{10, {0xFE}}};
  const Written w = Write(N::kB81, lines, std::nullopt, Machine::kZx80);
  ASSERT_EQ(w.errors.size(), 1u);
  EXPECT_EQ(w.errors[0].message, "only a ZX81 program is written in another tool's notation");
  EXPECT_EQ(w.text, "");
}

// Every notation reads back what it writes.
TEST(Write, ReadsBackAsTheSameLines) {
  const char* lines =
      "10 REM HELLO\n20 LET A$=\"\xE2\x96\x92 X\"\n30 FOR I=1 TO 10 STEP .5\n40 IF INKEY$=\"\" "
      "THEN GOTO 40\n"
      "50 PRINT AT 1,2;A$;TAB 3;SIN PI\n60 NEXT I\n";
  for (Notation n : AllNotations()) {
    if (n == N::kZxbasic)
      continue;
    const Written w = Write(n, std::string_view(lines), std::nullopt);
    ASSERT_TRUE(w.errors.empty()) << NotationName(n) << ": " << w.errors[0].message;
    const Translated back = Translate(n, w.text);
    EXPECT_TRUE(back.errors.empty()) << NotationName(n);
    EXPECT_EQ(back.lines, lines) << NotationName(n);
  }
}

}  // namespace
}  // namespace notations

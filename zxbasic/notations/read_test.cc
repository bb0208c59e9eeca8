// Translate: each notation's texts and the zxbasic lines they stand for.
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

// A foreign text and the zxbasic lines it reads as. In zxbasic's lines the
// graphics are Unicode characters: \xE2\x96\x92 is the grey chequer (code
// 8), \xF0\x9F\xAE\x90 the inverse grey (136), \xE2\x96\x98 the top-left
// quarter (1), \xE2\x96\x9F its inverse (129), \xC2\xA3 the pound (12).
struct ReadCase {
  const char* what;
  Notation notation;
  const char* text;
  const char* lines;
  std::optional<std::uint16_t> autorun = std::nullopt;
};

const ReadCase kReadCases[] = {
    // The ZXText2P family.
    {"any case, even in strings", N::kZxText2P, "10 pRiNt \"hEllo \";N$\n20 goto 10\n",
     "10 PRINT \"HELLO \";N$\n20 GOTO 10\n"},
    {"comments, blank lines, leading and trailing blanks", N::kZxText2P,
     "# note\n\n   10 REM  X \n", "10 REM  X\n"},
    {"blanks in the code are dropped", N::kZxText2P, "10 LET DX= INT (RND*3 -1)\n",
     "10 LET DX=INT (RND*3-1)\n"},
    {"graphics, inverse and the inverse quote", N::kZxText2P, "20 PRINT \"\\##\\@@%A% %\"\"\n",
     "20 PRINT \"\xE2\x96\x92\\{\xF0\x9F\xAE\x90"
     "A \"}\"\n"},
    {"the quote image", N::kZxText2P, "10 PRINT \"A\\\"B\"\n", "10 PRINT \"A\"\"B\"\n"},
    {"letters are a name where one goes on", N::kZxText2P, "30 LET TOTAL=1\n", "30 LET TOTAL=1\n"},
    {"keywords after numbers and quotes, GO TO", N::kZxText2P,
     "40 IF A=1THEN GO TO 10\n50 if inkey$=\"0\"then goto 110\n",
     "40 IF A=1 THEN GOTO 10\n50 IF INKEY$=\"0\" THEN GOTO 110\n"},
    {"a command that begins a statement needs no blank", N::kZxText2P,
     "50 PRINTX\n60 IF A THEN CLS\n", "50 PRINT X\n60 IF A THEN CLS\n"},
    {"a trailing backslash joins the next line", N::kZxText2P, "10 PRINT 1;\\\n  2\n",
     "10 PRINT 1;2\n"},
    {"labels number from 10 by 2", N::kZxText2P,
     "@start: PRINT 1\ngoto @start\nfor i=1 to 2 step 3\n",
     "10 PRINT 1\n12 GOTO 10\n14 FOR I=1 TO 2 STEP 3\n"},
    {"operators of two characters", N::kZxText2P, "10 IF A<=B OR A>=C OR A<>D THEN LET E=2**3\n",
     "10 IF A<=B OR A>=C OR A<>D THEN LET E=2**3\n"},
    {"hidden numbers by the ZX81's rules", N::kZxText2P, "10 LET A=.5+1E3+1.\n",
     "10 LET A=.5+1E3+1.\n"},
    {"T2P: pragmas, increments, labels, addresses", N::kT2P,
     "#AUTOSTART=1\n#INCREMENT=5\n100 rem \\01\\c9\n@Loop: print \"test\"\ngoto @Loop\n120\nprint "
     "&Loop\n",
     "100 REM \xE2\x96\x98\\xC9\n105 PRINT \"TEST\"\n110 GOTO 105\n120 PRINT 16517\n", 100},
    {"T2P: REMs in inverse, escapes kept", N::kT2P,
     "#REMINVERT=1\n10 REM HI\\01\n#REMINVERT=0\n20 REM HI\n",
     "10 REM \\{HI}\xE2\x96\x98\n20 REM HI\n"},
    {"T2P: a batch file's own lines are skipped", N::kT2P,
     "@echo off\nt2p %0\nexit\n\n#AUTOSTART=1\n100 print \"demo1\"\n", "100 PRINT \"DEMO1\"\n",
     100},
    {"T2P: a letter as an escape begins a name", N::kT2P, "10 LET \\35OKE=1\n20 LET \\31N=2\n",
     "10 LET POKE=1\n20 LET LN=2\n"},
    {"T2P: a pound sign in ISO 8859-1 and in UTF-8", N::kT2P, "10 PRINT \"\xA3\xC2\xA3\\0C\"\n",
     "10 PRINT \"\xC2\xA3\xC2\xA3\xC2\xA3\"\n"},
    {"ZX81::Tape: autostart line, notes after a statement, hex numbers", N::kZx81Tape,
     "#AUTOSTART=1\n#AUTOSTART_LINE=20\n   10  LET W=CODE \"0\"   # W: a note\n   20  POKE "
     "$4000,0x1F\n",
     "10 LET W=CODE \"0\"\n20 POKE 16384,31\n", 20},
    {"ZX81::Tape: an autostart line given alone", N::kZx81Tape, "#AUTOSTART=30\n10 CLS\n30 STOP\n",
     "10 CLS\n30 STOP\n", 30},
    {"ZX81::Tape: no autostart", N::kZx81Tape, "#AUTOSTART=0\n10 CLS\n", "10 CLS\n"},
    {"zmakebas: bytes, pound, quote image, its greys", N::kZmakebas,
     "1 REM MC:\\{1}\\{0x41}\n10 print \"\\\\\\@`\\!:\\|.\"; \\\n  chr$ 1\n",
     "1 REM MC:\xE2\x96\x98\\x41\n10 PRINT "
     "\"\xC2\xA3\\{\xC2\xA3}\"\"\xE2\x96\x92\xF0\x9F\xAE\x91\";CHR$ 1\n"},
    {"zmakebas: labels, also inside strings, tabs dropped", N::kZmakebas,
     "@lbl:\n\tprint \"@lbl\"\n  goto @lbl\n", "10 PRINT \"10\"\n12 GOTO 10\n"},
    {"zmakebas: an even run of backslashes ends no line", N::kZmakebas,
     "10 PRINT \"\\\\\"\n20 STOP\n", "10 PRINT \"\xC2\xA3\"\n20 STOP\n"},
    {"bastop: codes, keywords, the pound, notes", N::kBastop,
     "#!basic-start=2\n1 REM [1][7][PRINT][#a note]\n2 PRINT \"#%#[128]\"\n",
     "1 REM \xE2\x96\x98\xE2\x96\x9B\\xF5\n2 PRINT \"\xC2\xA3\\{\xC2\xA3 }\"\n", 2},
    {"bastop: other directives are not kept", N::kBastop, "#!dfile:   HELLO\n10 CLS\n", "10 CLS\n"},
    {"b81: blanks kept but for the keywords' own", N::kB81, "  10 LET A = 1\n  20 FAST \n",
     "10 LET A = 1\n20 FAST\n"},
    {"b81: labels, continuation, quote images both ways", N::kB81,
     "#!basic-start=30\n10 PRINT \"HOLA \"\"Z\"\" \\\"X\"\n@bucle: LET A=1\n40 GOTO @bucle\n50 "
     "PRINT 1+\\\n2\n",
     "10 PRINT \"HOLA \"\"Z\"\" \"\"X\"\n20 LET A=1\n40 GOTO 20\n50 PRINT 1+2\n", 40},
    {"b81: a REM keeps its last blank", N::kB81, "60 REM BY \n", "60 REM BY\\x00\n"},
    {"b81: a REM's blanks after its own", N::kB81, "60 REM  BY\n", "60 REM  BY\n"},
    {"magazine: a REM keeps its last blanks", N::kMagazine, "10 REM A \n20 CLS \n",
     "10 REM A\\x00\n20 CLS\n"},
    {"magazine: GO SUB, lower case, blanks", N::kMagazine,
     "10 go sub 100\n20 let p = p + 1\n100 print \"hi\" ; p\n",
     "10 GOSUB 100\n20 LET P=P+1\n100 PRINT \"HI\";P\n"},
    {"an empty text is a program of no lines", N::kT2P, "#DFILE=\"X\"\n", ""},
};

TEST(Translate, ReadsEachNotation) {
  for (const ReadCase& c : kReadCases) {
    const Translated t = Translate(c.notation, c.text);
    EXPECT_TRUE(t.errors.empty()) << c.what << ": "
                                  << (t.errors.empty() ? "" : t.errors[0].message);
    EXPECT_EQ(t.lines, c.lines) << c.what;
    EXPECT_EQ(t.autorun, c.autorun) << c.what;
  }
}

// The ZX80: its character set, its signs as keyword codes (in strings
// too), whole numbers with no hidden form, GO SUB, and EightyOne's blank
// before a keyword that follows a blank.
TEST(Translate, ReadsZx80Listings) {
  const Translated t = Translate(
      N::kB81, "  10   REM HI\n  20 PRINT \"(A)\";1+2\n  30 GO SUB 10\n  40 IF A=B THEN GO TO 5\n",
      Machine::kZx80);
  ASSERT_TRUE(t.errors.empty()) << t.errors[0].message;
  const std::vector<Line> expected = {
      {10, {0x00, 0xFE, 0x2D, 0x2E}},
      {20, {0xF4, 0x01, 0xDA, 0x26, 0xD9, 0x01, 0xD7, 0x1D, 0xDD, 0x1E}},
      {30, {0xFB, 0x1D, 0x1C}},
      {40, {0xFA, 0x26, 0xE3, 0x27, 0xD5, 0xEC, 0x21}},
  };
  EXPECT_EQ(t.program, expected);
  const Translated fraction = Translate(N::kB81, "10 PRINT 1.5\n", Machine::kZx80);
  ASSERT_FALSE(fraction.errors.empty());
  EXPECT_EQ(fraction.errors[0], (Diagnostic{1, 10, "the ZX80 has only whole numbers, not 1.5"}));
  const Translated big = Translate(N::kB81, "10 PRINT 40000\n", Machine::kZx80);
  ASSERT_FALSE(big.errors.empty());
  EXPECT_EQ(big.errors[0],
            (Diagnostic{1, 10, "the number 40000 is above the ZX80's largest, 32767"}));
}

TEST(Translate, GivesTheCodesWithTheirHiddenNumbers) {
  const Translated t = Translate(N::kZxText2P, "10 GOTO 10\n20 rem a\n");
  ASSERT_TRUE(t.errors.empty());
  const std::vector<Line> expected = {
      {10, {0xEC, 0x1D, 0x1C, 0x7E, 0x84, 0x20, 0x00, 0x00, 0x00}},
      {20, {0xEA, 0x26}},
  };
  EXPECT_EQ(t.program, expected);
}

// A faulty text and the first error: line, column (in the foreign text)
// and message.
struct ErrorCase {
  const char* what;
  Notation notation;
  const char* text;
  Diagnostic first;
};

const ErrorCase kErrorCases[] = {
    {"a character the ZX81 lacks",
     N::kZxText2P,
     "10 PRINT \"A[B\"\n",
     {1, 12, "'[' has no ZX81 character in zxtext2p text"}},
    {"an unknown escape",
     N::kZxText2P,
     "10 PRINT \"\\!:\"\n",
     {1, 11, "\\!: is no escape of zxtext2p"}},
    {"a string left open", N::kT2P, "10 PRINT \"A\n", {1, 12, "this string has no closing quote"}},
    {"an unknown label", N::kT2P, "10 GOTO @nowhere\n", {1, 9, "there is no label @nowhere"}},
    {"a label given twice", N::kT2P, "@a: CLS\n@a: CLS\n", {2, 1, "label @a is given twice"}},
    {"a label that names no line", N::kT2P, "10 CLS\n@end:\n", {2, 1, "label @end names no line"}},
    {"a line number above the notation's",
     N::kZxText2P,
     "10000 CLS\n",
     {1, 1, "line number 10000 is above 9999"}},
    {"numbering runs past the largest line",
     N::kZxText2P,
     "9999 CLS\nSTOP\n",
     {2, 1, "the next line number, 10001, is above 9999"}},
    {"bastop needs line numbers", N::kBastop, "PRINT\n", {1, 1, "a line number is needed here"}},
    {"a number alone where it cannot wait", N::kBastop, "10\n", {1, 1, "line 10 has no statement"}},
    {"a number above the largest ZX81 number",
     N::kZxText2P,
     "10 PRINT 1E39\n",
     {1, 10, "the number 1E39 is above the largest ZX81 number"}},
    {"a zmakebas byte out of range",
     N::kZmakebas,
     "10 REM \\{256}\n",
     {1, 8, "\\{ takes a code from 0 to 255 and a closing }"}},
    {"a bastop code out of range",
     N::kBastop,
     "10 REM [300]\n",
     {1, 8, "[300] is not a code from 0 to 255"}},
    {"a bastop include",
     N::kBastop,
     "10 REM [!include x.bin]\n",
     {1, 8, "[!include x.bin] needs other files or reserved bytes and is not read"}},
    {"an #ASM block",
     N::kZx81Tape,
     "#ASM\nret\n#ENDASM\n",
     {1, 1,
      "an #ASM block is Z80 assembly, which is not read; give its bytes as \\nn escapes in a REM"}},
    {"a percent sign alone",
     N::kZxText2P,
     "10 PRINT %\n",
     {1, 10, "% is not followed by a character to show in inverse video"}},
    {"a bad autostart",
     N::kT2P,
     "#AUTOSTART=x\n10 CLS\n",
     {1, 1, "#AUTOSTART= takes a number from 0 to 65535"}},
    {"a basic-start after the last line",
     N::kB81,
     "#!basic-start=99\n10 CLS\n",
     {0, 0, "#!basic-start=99 names no line: none is numbered 99 or more"}},
    {"a bad basic-start",
     N::kBastop,
     "#!basic-start=\n10 CLS\n",
     {1, 1, "#!basic-start= takes a line number"}},
    {"zxbasic's own text is not read here",
     N::kZxbasic,
     "10 CLS\n",
     {0, 0, "zxbasic's own text is read by zxbasic itself"}},
};

TEST(Translate, NamesTheFirstFaultAtItsPlace) {
  for (const ErrorCase& c : kErrorCases) {
    const Translated t = Translate(c.notation, c.text);
    ASSERT_FALSE(t.errors.empty()) << c.what;
    EXPECT_EQ(t.errors[0], c.first) << c.what << ": " << t.errors[0].message;
    EXPECT_EQ(t.lines, "") << c.what;
    EXPECT_TRUE(t.program.empty()) << c.what;
  }
}

TEST(Translate, KeepsWhatItCannotCarryOutAsWarnings) {
  const Translated t = Translate(N::kZx81Tape, "#VARS A=1\n#FAST=1\n10 CLS\n");
  ASSERT_TRUE(t.errors.empty());
  const std::vector<Diagnostic> expected = {{1, 1, "#VARS is not kept"},
                                            {2, 1, "#FAST is not kept"}};
  EXPECT_EQ(t.warnings, expected);
}

// A text far larger than any program stops at the line past 1 MiB of
// BASIC text (here 5 characters a line: line 209716).
TEST(Translate, StopsReadingPastAnyProgramsSize) {
  std::string text;
  for (int i = 0; i < 300000; ++i)
    text += "10 PRINT\n";
  const Translated t = Translate(N::kMagazine, text);
  ASSERT_EQ(t.errors.size(), 1u);
  EXPECT_EQ(
      t.errors[0],
      (Diagnostic{209716, 4,
                  "the text goes on past what any ZX81 program can hold; reading stopped here"}));
  EXPECT_TRUE(t.program.empty());
}

TEST(Translate, StopsCountingErrorsAfterFifty) {
  std::string text;
  for (int i = 0; i < 60; ++i)
    text += "10 PRINT [\n";
  const Translated t = Translate(N::kZxText2P, text);
  ASSERT_EQ(t.errors.size(), 51u);
  EXPECT_EQ(t.errors.back().message, "and 10 more errors");
}

}  // namespace
}  // namespace notations

// Notation names and telling a text's notation.
#include "zxbasic/notations/notations.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace notations {
namespace {

using N = Notation;

TEST(NotationNames, EachNameReadsBack) {
  const char* const names[] = {"zxbasic",  "zxtext2p", "t2p", "zmakebas",
                               "zx81tape", "bastop",   "b81", "magazine"};
  ASSERT_EQ(AllNotations().size(), 8u);
  for (std::size_t i = 0; i < 8; ++i) {
    EXPECT_EQ(NotationName(AllNotations()[i]), names[i]);
    EXPECT_EQ(NotationFromName(names[i]), AllNotations()[i]);
  }
  EXPECT_EQ(NotationFromName("T2P"), N::kT2P);
  EXPECT_EQ(NotationFromName("t2"), std::nullopt);
  EXPECT_EQ(NotationFromName("t2p "), std::nullopt);
  EXPECT_EQ(NotationFromName(""), std::nullopt);
}

// A file and the notation told from it; when none can be told, the
// candidates that read it differently.
struct DetectCase {
  const char* what;
  const char* name;
  const char* text;
  std::optional<Notation> notation;
  std::vector<Notation> candidates = {};
};

const DetectCase kDetectCases[] = {
    {"zxbasic's own text", "a.bas", "10 PRINT \"\xE2\x96\x92\"\n20 GOTO 10\n", N::kZxbasic},
    {"zxbasic's inverse letters", "a.bas", "10 PRINT \"\\{HI}\"\n", N::kZxbasic},
    {"zxbasic's escapes", "a.txt", "# made by hand\n10 PRINT \\xC0\n", N::kZxbasic},
    {"plain text read the same by zxbasic and as magazine text", "a.bas", "10 PRINT A\n",
     N::kZxbasic},
    {"plain text with blanks zxbasic keeps",
     "a.bas",
     "10 LET A = 1\n",
     std::nullopt,
     {N::kZxbasic, N::kMagazine}},
    {"bastop's directives", "a.bas", "#!basic-start=2\n1 REM [1][7]\n", N::kBastop},
    {"bastop's codes alone", "a.bas", "10 PRINT \"[128]\"\n", N::kBastop},
    {"a .b81 file with #!basic-start", "a.B81", "#!basic-start=30\n10 PRINT \"HOLA \"\"Z\"\"\"\n",
     N::kB81},
    {"zx81-decompile's trailer", "a.b81", "   10  CLS\n#SYSVARS=\\00\\0a\n", N::kZx81Tape},
    {"ZX81::Tape's pragmas", "a.bas", "#AUTOSTART_LINE=10\n   10  CLS\n", N::kZx81Tape},
    {"T2P's pragmas, read the same by ZX81::Tape", "a.txt", "#AUTOSTART=1\n100 print \"x\"\n",
     N::kT2P},
    {"T2P's pragmas where only ZX81::Tape reads the note", "a.txt",
     "#AUTOSTART=1\n10 PRINT 1 # one\n", N::kZx81Tape},
    {"T2P's pragmas read differently by ZX81::Tape",
     "a.txt",
     "#AUTOSTART=1\n10 PRINT $10\n",
     std::nullopt,
     {N::kT2P, N::kZx81Tape}},
    {"zmakebas's bytes", "a.bas", "1 rem \\{201}\n", N::kZmakebas},
    {"zmakebas's bytes or zxbasic's inverse digits",
     "a.bas",
     "1 REM \\{201}\n",
     std::nullopt,
     {N::kZxbasic, N::kZmakebas}},
    {"zmakebas's greys", "a.bas", "10 print \"\\!:\"\n", N::kZmakebas},
    {"zmakebas's backtick", "a.bas", "10 print \"`\"\n", N::kZmakebas},
    {"a .b81 file", "x.b81", "  10 FAST \n", N::kB81},
    {"a .b80 file", "x.b80", "  10 CLS \n", N::kB81},
    {"a T2P batch file", "demo.bat", "@echo off\nt2p %0\nexit\n100 print 1\n", N::kT2P},
    {"hex escapes, read the same by T2P and EightyOne", "a.txt", "10 REM \\01\\C9\n", N::kT2P},
    {"hex escapes and blanks the two read differently",
     "a.txt",
     "10 REM \\01\n20 LET A = 1\n",
     std::nullopt,
     {N::kT2P, N::kB81}},
    {"inverse and graphics alone", "a.bas", "10 PRINT \"%A\\##\"\n", N::kZxText2P},
    {"no marks, blanks only EightyOne would keep", "a.bas", "10 print a ; b\n", N::kMagazine},
    {"zxbasic's text but for the last line feed", "a.bas", "10 PRINT A", N::kMagazine},
    {"no marks, read the same by all", "a.bas", "10 print a;b\n", N::kMagazine},
    {"a # inside a line: bastop's pound or a note",
     "a.bas",
     "10 PRINT \"A\";# B\n",
     std::nullopt,
     {N::kBastop, N::kZx81Tape}},
    {"an empty file", "a.bas", "", N::kMagazine},
};

TEST(Detect, NamesTheZx80ForItsListings) {
  EXPECT_EQ(Detect("zeller.b80", "  10 CLS\n").machine, Machine::kZx80);
  EXPECT_EQ(Detect("x.B80", "10 CLS\n").machine, Machine::kZx80);
  EXPECT_EQ(Detect("x.b81", "10 CLS\n").machine, Machine::kZx81);
  EXPECT_EQ(Detect("x.bas", "10 CLS\n").machine, Machine::kZx81);
}

TEST(Detect, TellsTheNotationOrNamesTheCandidates) {
  for (const DetectCase& c : kDetectCases) {
    const Detection d = Detect(c.name, c.text);
    EXPECT_EQ(d.notation, c.notation) << c.what;
    EXPECT_EQ(d.candidates, c.candidates) << c.what;
  }
}

}  // namespace
}  // namespace notations

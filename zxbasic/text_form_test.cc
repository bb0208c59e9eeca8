#include "zxbasic/text_form.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Turns bytes into text so that a failed comparison shows codes in hexadecimal. Each byte leaves a
// blank behind it, the last one too.
std::string Hex(const Bytes& bytes) {
  std::string text;
  // Two digits, a blank and the terminating zero fill the four characters exactly.
  char byte[4];
  for (std::uint8_t b : bytes) {
    std::snprintf(byte, sizeof byte, "%02X ", b);
    text += byte;
  }
  return text;
}

// Bodies and their one text. Codes: A 38, B 39, digits 28..37, blank 0,
// quote 11; LET 241, PRINT 245, IF 250, THEN 222, AND 218, REM 234, CLS 251,
// GOTO 236; the number mark 126 and the hidden bytes of 1 (81 00 00 00 00)
// and 10 (84 20 00 00 00).
struct ListCase {
  // Printed when the row fails.
  const char* what;
  Bytes body;
  // The body's text alone; the parser test puts the line number in front.
  const char* text;
};

const ListCase kListCases[] = {
    {"keywords with their blanks", {241, 38, 20, 29, 126, 0x81, 0, 0, 0, 0}, "LET A=1"},
    {"THEN then a command", {250, 38, 222, 245, 38}, "IF A THEN PRINT A"},
    {"the line end stands for the last keyword's blank", {251}, "CLS"},
    {"a word operator at the end", {250, 38, 218}, "IF A AND"},
    {"a blank at the end is a byte", {245, 0}, "PRINT \\x00"},
    {"a string", {245, 11, 45, 46, 11}, "PRINT \"HI\""},
    {"the empty string", {245, 11, 11}, "PRINT \"\""},
    {"quote images inside a string", {245, 11, 192, 45, 46, 192, 11}, "PRINT \"\"\"HI\"\"\""},
    {"two strings side by side", {245, 11, 38, 11, 11, 39, 11}, "PRINT \"A\"\\\"B\""},
    {"a quote that opens nothing", {245, 11, 38}, "PRINT \\x0BA"},
    {"the quote image outside a string", {245, 192}, "PRINT \\xC0"},
    {"a keyword inside a string", {245, 11, 245, 11}, "PRINT \"\\xF5\""},
    {"inverse text", {245, 166, 167, 128, 129}, "PRINT \\{AB \xE2\x96\x9F}"},
    {"inverse graphics alone", {245, 129, 130}, "PRINT \xE2\x96\x9F\xE2\x96\x99"},
    {"graphics and the pound",
     {245, 1, 2, 8, 12},
     "PRINT \xE2\x96\x98\xE2\x96\x9D\xE2\x96\x92\xC2\xA3"},
    {"a number", {236, 29, 28, 126, 0x84, 0x20, 0, 0, 0}, "GOTO 10"},
    {"a hidden number that differs",
     {236, 29, 28, 126, 0x81, 0, 0, 0, 0},
     "GOTO 10\\[81 00 00 00 00]"},
    {"a fraction", {245, 27, 33, 126, 0x7F, 0x7F, 0xFF, 0xFF, 0xFF}, "PRINT .5"},
    {"a number the next digits would lengthen",
     {245, 29, 126, 0x81, 0, 0, 0, 0, 29, 126, 0x81, 0, 0, 0, 0},
     "PRINT 1\\[81 00 00 00 00]1"},
    // A typed E after digits belongs to the number (1E is a literal), so the
    // hidden bytes stand between.
    {"a letter E after a number",
     {245, 29, 126, 0x81, 0, 0, 0, 0, 42, 38},
     "PRINT 1\\[81 00 00 00 00]EA"},
    // EXP (206) starts with the exponent mark: after digits or a point its
    // text would lengthen the literal, so the hidden bytes stand between.
    {"EXP after a number",
     {26, 29, 126, 0x81, 0, 0, 0, 0, 206, 28, 126, 0, 0, 0, 0, 0, 13},
     ",1\\[81 00 00 00 00]EXP 0$"},
    {"EXP after a point",
     {245, 27, 126, 0, 0, 0, 0, 0, 206, 29, 126, 0x81, 0, 0, 0, 0},
     "PRINT .\\[00 00 00 00 00]EXP 1"},
    {"EXP after a number at the line end",
     {245, 29, 28, 126, 0x84, 0x20, 0, 0, 0, 206},
     "PRINT 10\\[84 20 00 00 00]EXP"},
    {"EXP after an exponent mark, which the literal holds already",
     {245, 29, 42, 126, 0x81, 0, 0, 0, 0, 206, 29, 126, 0x81, 0, 0, 0, 0},
     "PRINT 1EEXP 1"},
    {"digits without a hidden number", {245, 29, 28}, "PRINT \\x1D0"},
    {"digits of a name", {241, 38, 29, 20, 29, 126, 0x81, 0, 0, 0, 0}, "LET A1=1"},
    {"a REM line", {234, 45, 46, 0, 245, 126, 118, 11}, "REM HI \\xF5\\x7E\\x76\""},
    {"a REM alone", {234}, "REM"},
    {"letters that would read as AND", {245, 38, 0, 38, 51, 41, 0, 39}, "PRINT A\\x00AND B"},
    {"letters that would read as PI", {241, 53, 46, 20, 29, 126, 0x81, 0, 0, 0, 0}, "LET \\x35I=1"},
    {"stars that would read as **", {245, 38, 23, 23, 39}, "PRINT A\\x17*B"},
    {"letters that would read as CLS at the end", {245, 40, 49, 56}, "PRINT \\x28LS"},
    {"a command where none stands", {245, 38, 245}, "PRINT A\\xF5"},
    {"the line end and the number mark alone",
     {245, 38, 118, 126, 1, 2, 3, 4, 5},
     "PRINT A\\x76\\x7E\xE2\x96\x98\xE2\x96\x9D\xE2\x96\x80\xE2\x96\x96\xE2\x96\x8C"},
    {"codes without a keyword", {245, 67, 195}, "PRINT \\x43\\xC3"},
};

TEST(ListBasicBody, WritesEachBodyItsOneText) {
  for (const ListCase& c : kListCases)
    EXPECT_EQ(ListBasicBody(c.body), c.text) << c.what;
}

TEST(ParseBasicLine, ReadsEachTextBackToItsBody) {
  for (const ListCase& c : kListCases) {
    // The prefix supplies the line number and the one blank that separates it from the body.
    const auto parsed = ParseBasicLine(std::string("10 ") + c.text);
    // Has to stop the test here on failure, because std::get below throws when the variant holds
    // the error. The streamed message is evaluated only when the check fails, so reading the
    // TextError there is sound.
    ASSERT_TRUE(std::holds_alternative<BasicLine>(parsed))
        << c.what << ": " << std::get<TextError>(parsed).message;
    // The outer parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(std::get<BasicLine>(parsed), (BasicLine{10, c.body})) << c.what;
  }
}

TEST(ListBasicLine, WritesTheNumberThenTheBody) {
  // An empty body leaves no blank after the number; the error table has "10 " refused for that
  // reason.
  EXPECT_EQ(ListBasicLine({0, {}}), "0");
  EXPECT_EQ(ListBasicLine({10, {}}), "10");
  EXPECT_EQ(ListBasicLine({65535, {251}}), "65535 CLS");
  // The first blank separates number and body, the second is the first code 0, and the final code
  // 0 becomes \x00 because no line ends in a blank.
  EXPECT_EQ(ListBasicLine({9999, {0, 0}}), "9999  \\x00");
  EXPECT_EQ(std::get<BasicLine>(ParseBasicLine("0")), (BasicLine{0, {}}));
  EXPECT_EQ(std::get<BasicLine>(ParseBasicLine("65535 CLS")), (BasicLine{65535, {251}}));
}

// Keywords are read with their blanks, longest first, wherever the code of
// a program stands.
TEST(ParseBasicLine, TokenizesKeywordsWithTheirBlanks) {
  struct Case {
    const char* text;
    Bytes body;
  };
  // Blanks that belong to a keyword leave no code 0: in "1 TO 9" code 223 directly follows the
  // hidden bytes of 1. TOTAL stays five letters although it begins with TO, and after REM or
  // inside quotes keywords and digits remain plain characters with no number mark.
  const Case cases[] = {
      {"10 FOR I=1 TO 9 STEP 2", {235,  46,   20, 29, 126, 0x81, 0,  0,   0,    0, 223, 37, 126,
                                  0x84, 0x10, 0,  0,  0,   224,  30, 126, 0x82, 0, 0,   0,  0}},
      {"10 IF INKEY$=\"\" THEN GOTO 10",
       {250, 65, 20, 11, 11, 222, 236, 29, 28, 126, 0x84, 0x20, 0, 0, 0}},
      {"10 PRINT AT 0,1;CHR$ 38",
       {245, 193, 28, 126, 0,   0,  0,  0,   0,    26,   29, 126, 0x81, 0,
        0,   0,   0,  25,  214, 31, 36, 126, 0x86, 0x18, 0,  0,   0}},
      {"10 LET TOTAL=PI**2", {241, 57, 52, 57, 38, 49, 20, 66, 216, 30, 126, 0x82, 0, 0, 0, 0}},
      {"10 LPRINT A<=B", {225, 38, 219, 39}},
      {"10 REM PRINT AND TO 1", {234, 53, 55, 46, 51, 57, 0, 38, 51, 41, 0, 57, 52, 0, 29}},
      {"10 PRINT \"GO TO 10\"", {245, 11, 44, 52, 0, 57, 52, 0, 29, 28, 11}},
  };
  for (const Case& c : cases) {
    const auto parsed = ParseBasicLine(c.text);
    ASSERT_TRUE(std::holds_alternative<BasicLine>(parsed))
        << c.text << ": " << std::get<TextError>(parsed).message;
    EXPECT_EQ(Hex(std::get<BasicLine>(parsed).body), Hex(c.body)) << c.text;
  }
}

TEST(ParseBasicLine, NamesTheColumnOfEachError) {
  struct Case {
    const char* text;
    std::size_t column;
    const char* message;  // a part of it
  };
  const Case cases[] = {
      {"", 1, "empty line"},
      {"PRINT", 1, "begins with its line number"},
      {"010 CLS", 1, "leading zeros"},
      {"65536 CLS", 1, "does not fit a line header"},
      {"10CLS", 3, "blank must follow the line number"},
      {"10 print", 4, "no small letters"},
      {"10 PRINT\tX", 9, "a tab"},
      {"10 CLS\r", 7, "carriage return"},
      {"10 PRINT \xC3\xA9", 10, "is no ZX81 character"},
      {"10 PRINT \xFF", 10, "not UTF-8"},
      {"10 PRINT \\q", 10, "unknown escape \\q"},
      {"10 PRINT \\", 10, "backslash at the end"},
      {"10 PRINT \\x4", 10, "two hexadecimal digits"},
      {"10 PRINT \\x4a", 10, "two hexadecimal digits"},
      {"10 PRINT \\{AB", 10, "no closing }"},
      {"10 PRINT \\{}", 10, "holds no characters"},
      {"10 PRINT \\{\xE2\x96\x98}", 12, "inverse graphic"},
      {"10 PRINT \\{a}", 12, "ZX81 characters only"},
      {"10 PRINT \\[81 00 00 00 00]", 10, "right after a number"},
      {"10 PRINT 1\\[81 00 00 00]", 11, "five hidden bytes"},
      {"10 PRINT 1E99", 10, "beyond the largest ZX81 number"},
      {"10 PRINT \"HI", 10, "no closing quote"},
      {"10 PRINT A PRINT B", 12, "PRINT cannot stand here"},
      {"10 REM \\\"", 8, "in a REM line"},
      // Texts that read as codes whose listing differs.
      {"10 CLS ", 7, "nothing more"},
      {"10 ", 3, "nothing more"},
      {"10 PRINT \\x26", 10, "written \"A\""},
      {"10 PRINT \\{A}\\{B}", 13, "written \"B}\""},
      {"10 GOTO 10\\[84 20 00 00 00]", 11, "the digits 10 give anyway: leave it out"},
      {"10 PRINT 1\\[81 00 00 00 00]", 11, "the digits 1 give anyway: leave it out"},
      {"10 PRINT \\\"A\"", 10, "written \"\"A\"\""},
  };
  // A text longer than the longest line the memory holds, written as bytes.
  const std::string too_long = "10 REM " + std::string(70000, 'A');
  const auto long_line = ParseBasicLine(too_long);
  ASSERT_TRUE(std::holds_alternative<TextError>(long_line));
  EXPECT_EQ(std::get<TextError>(long_line).column, 1u);
  EXPECT_NE(std::get<TextError>(long_line).message.find("longer than any line"), std::string::npos);
  for (const Case& c : cases) {
    const auto parsed = ParseBasicLine(c.text);
    ASSERT_TRUE(std::holds_alternative<TextError>(parsed)) << c.text;
    const TextError& error = std::get<TextError>(parsed);
    EXPECT_EQ(error.column, c.column) << c.text << ": " << error.message;
    EXPECT_NE(error.message.find(c.message), std::string::npos) << c.text << ": " << error.message;
  }
}

// Returns void because the ASSERT macros leave by a plain return. That ends only this helper, so
// the loops calling it go on with the next body.
void ExpectRoundTrip(const Bytes& body) {
  const BasicLine line{1, body};
  const std::string text = ListBasicLine(line);
  const auto parsed = ParseBasicLine(text);
  ASSERT_TRUE(std::holds_alternative<BasicLine>(parsed))
      << Hex(body) << "-> " << text << ": " << std::get<TextError>(parsed).message;
  // The parser accepts a text once its codes list as that same text, so two bodies sharing one
  // text would pass unnoticed without this comparison.
  ASSERT_EQ(Hex(std::get<BasicLine>(parsed).body), Hex(body)) << text;
}

// Every body of one or two bytes, and many longer ones, reads back from its
// text.
TEST(ParseBasicLine, ReadsBackEveryShortBody) {
  // Runs 256 + 65536 bodies, which puts each code in first and last place, where REM, commands,
  // quotes and blanks get special treatment.
  for (int a = 0; a < 256; ++a) {
    ExpectRoundTrip({static_cast<std::uint8_t>(a)});
    for (int b = 0; b < 256; ++b)
      ExpectRoundTrip({static_cast<std::uint8_t>(a), static_cast<std::uint8_t>(b)});
  }
}

TEST(ParseBasicLine, ReadsBackLongerBodies) {
  // The codes that shape a text most: blanks, quotes, the quote image,
  // digits, the point, E and the signs, letters of keywords, keywords, the
  // number mark, inverse codes and codes without a character.
  const std::uint8_t kAlphabet[] = {0,   11, 192, 28,  29,  37,  27,  42,  21,  22,   38,  51,
                                    41,  56, 46,  53,  23,  19,  20,  245, 222, 218,  223, 234,
                                    251, 66, 126, 126, 118, 128, 129, 166, 67,  0x81, 0x84};
  // The fixed seed repeats the same bodies on each run, so a failure can be reproduced.
  std::mt19937 random(19);
  for (int k = 0; k < 30000; ++k) {
    // Lengths run from 0 to 23, so empty bodies occur too.
    Bytes body(random() % 24);
    // The sizeof below equals the number of entries only while they are one byte wide. Code 126 is
    // listed twice and so comes up twice as often as a code listed once.
    for (auto& code : body)
      code = kAlphabet[random() % sizeof kAlphabet];
    ExpectRoundTrip(body);
  }
}

TEST(FindNumberLiterals, FindsTheLiteralsOfTheCodeOnly) {
  // PRINT 10;"5";A1;.5 with hidden numbers behind 10, 5 in the string, 1
  // of A1 and .5.
  const Bytes body = {245, 29, 28, 126, 0x84, 0x20, 0,    0,    0,    25,   11,  33, 126,
                      1,   2,  3,  4,   5,    11,   25,   38,   29,   126,  1,   2,  3,
                      4,   5,  25, 27,  33,   126,  0x7F, 0x7F, 0xFF, 0xFF, 0xFF};
  const auto literals = FindNumberLiterals(body);
  ASSERT_EQ(literals.size(), 2u);
  EXPECT_EQ(literals[0].offset, 1u);
  EXPECT_EQ(literals[0].digits, "10");
  EXPECT_EQ(literals[0].hidden, (zx81::Zx81Number{0x84, 0x20, 0, 0, 0}));
  EXPECT_EQ(literals[1].offset, 29u);
  EXPECT_EQ(literals[1].digits, ".5");
}

// Lines as a person types them, and the codes a ZX81 would hold for them.
TEST(ReadTypedLine, ReadsKeywordsWhereTheZx81WouldHaveThem) {
  struct Case {
    const char* text;
    Bytes body;
  };
  const Case cases[] = {
      // PRINT "HELLO", with and without the blank.
      {"10 PRINT\"HI\"", {245, 11, 45, 46, 11}},
      {"10 PRINT \"HI\"", {245, 11, 45, 46, 11}},
      {"10 print \"HI\"", {245, 11, 45, 46, 11}},
      {"10PRINT A", {245, 38}},
      // GO TO and GO SUB as magazines spell them.
      {"20 GO TO 10", {236, 29, 28, 126, 0x84, 0x20, 0, 0, 0}},
      {"20 go sub 10", {237, 29, 28, 126, 0x84, 0x20, 0, 0, 0}},
      {"20 GOTO10", {236, 29, 28, 126, 0x84, 0x20, 0, 0, 0}},
      // TO right after a number.
      {"40 FOR I=1TO 9",
       {235, 46, 20, 29, 126, 0x81, 0, 0, 0, 0, 223, 37, 126, 0x84, 0x10, 0, 0, 0}},
      {"40 FOR I=1TO9",
       {235, 46, 20, 29, 126, 0x81, 0, 0, 0, 0, 223, 37, 126, 0x84, 0x10, 0, 0, 0}},
      // THEN after a number, a command after THEN.
      {"10 IF A=1THEN PRINT 1",
       {250, 38, 20, 29, 126, 0x81, 0, 0, 0, 0, 222, 245, 29, 126, 0x81, 0, 0, 0, 0}},
      {"10 IF A=1 THEN PRINT 1",
       {250, 38, 20, 29, 126, 0x81, 0, 0, 0, 0, 222, 245, 29, 126, 0x81, 0, 0, 0, 0}},
      // Letters that run on are a name: TOTAL is no TO, ATHEN no THEN.
      {"10 LET TOTAL=1", {241, 57, 52, 57, 38, 49, 20, 29, 126, 0x81, 0, 0, 0, 0}},
      {"10 LET x=PI", {241, 61, 20, 66}},
      // Keywords inside strings and REM lines are letters.
      {"10 REM PRINT", {234, 53, 55, 46, 51, 57}},
      {"10 PRINT \"TO\"", {245, 11, 57, 52, 11}},
      // 1E is a whole literal: the E belongs to the number.
      {"10 PRINT 1E", {245, 29, 42, 126, 0x81, 0, 0, 0, 0}},
      {"10 PRINT .", {245, 27, 126, 0, 0, 0, 0, 0}},
      // CHR$ runs on into its number; a blank the line holds stays.
      {"10 PRINT CHR$65", {245, 214, 34, 33, 126, 0x87, 0x02, 0, 0, 0}},
      {"10 PRINT  A", {245, 0, 38}},
      {"10 CLS", {251}},
  };
  for (const Case& c : cases) {
    const auto read = ReadTypedLine(c.text);
    ASSERT_TRUE(std::holds_alternative<BasicLine>(read))
        << c.text << ": " << std::get<TextError>(read).message;
    EXPECT_EQ(Hex(std::get<BasicLine>(read).body), Hex(c.body)) << c.text;
  }
}

TEST(ReadTypedLine, NamesWhatAZx81WouldRefuse) {
  struct Case {
    const char* text;
    std::size_t column;
    const char* message;
  };
  const Case cases[] = {
      {"10 RANDOMIZE", 4, "RANDOMIZE is not a ZX81 keyword; RAND is"},
      {"10 END", 4, "END is not a ZX81 keyword; STOP is"},
      {"10 DATA 1,2", 4, "DATA is not a ZX81 keyword, and the ZX81 has no command like it"},
      {"10 A=1", 4, "A is not a ZX81 command"},
      {"10 =1", 4, "a statement begins with a ZX81 command (such as LET or PRINT), not \"=1\""},
      {"10 IF A=1 PRINT 1", 11, "PRINT cannot stand here"},
      {"10 IF A THEN", 13, "THEN is followed by no command"},
      {"10", 3, "line 10 holds no statement"},
      {"0 CLS", 1, "line number 0 is not one a ZX81 takes"},
      {"10000 CLS", 1, "line number 10000 is not one a ZX81 takes"},
      {"10 PRINT A ", 11, "a blank at the end of the line"},
      {"10 PRINT \"hi\"", 11, "no small letters"},
      {"10 PRINT (1", 10, "this ( is not closed"},
      {"10 PRINT 1)", 11, "this ) closes no ("},
  };
  for (const Case& c : cases) {
    const auto read = ReadTypedLine(c.text);
    ASSERT_TRUE(std::holds_alternative<TextError>(read)) << c.text;
    const TextError& error = std::get<TextError>(read);
    EXPECT_EQ(error.column, c.column) << c.text;
    EXPECT_NE(error.message.find(c.message), std::string::npos) << c.text << ": " << error.message;
  }
}

// What ListBasicLine writes for lines typed by hand reads back as typed.
TEST(ReadTypedLine, ReadsTheListedTextBack) {
  const char* const texts[] = {"10 PRINT \"HELLO\"",        "20 GOTO 10",
                               "40 FOR I=1 TO 9 STEP .5",   "50 IF A$=\"\" THEN GOTO 20",
                               "60 LET TOTAL=INT (RND*10)", "70 PRINT AT 10,5;\"A\"\"B\";PI;A1",
                               "80 REM \\{FROG} PRINT",     "90 PRINT 1E-5;1E;2**3;A<=B"};
  for (const char* text : texts) {
    const auto typed = ReadTypedLine(text);
    ASSERT_TRUE(std::holds_alternative<BasicLine>(typed))
        << text << ": " << std::get<TextError>(typed).message;
    const BasicLine& line = std::get<BasicLine>(typed);
    const auto again = ReadTypedLine(ListBasicLine(line));
    ASSERT_TRUE(std::holds_alternative<BasicLine>(again)) << ListBasicLine(line);
    EXPECT_EQ(std::get<BasicLine>(again), line) << text;
  }
}

// Names that ReadTypedLine would take for keywords are written with their
// first letter as a byte.
TEST(ListTypedBasicLine, EscapesWhatWouldReadAsAKeyword) {
  struct Case {
    Bytes body;
    const char* text;
  };
  const Case cases[] = {
      // LET LN=1: L N are letters (the name LN).
      {{241, 49, 51, 20, 29, 126, 0x81, 0, 0, 0, 0}, "10 LET \\x31N=1"},
      // IF P<LN+1 THEN STOP
      {{250, 53, 19, 49, 51, 21, 29, 126, 0x81, 0, 0, 0, 0, 222, 227},
       "10 IF P<\\x31N+1 THEN STOP"},
      // LET TOTAL=1 needs nothing.
      {{241, 57, 52, 57, 38, 49, 20, 29, 126, 0x81, 0, 0, 0, 0}, "10 LET TOTAL=1"},
  };
  for (const Case& c : cases) {
    const BasicLine line{10, c.body};
    EXPECT_EQ(ListTypedBasicLine(line), c.text);
    const auto read = ReadTypedLine(c.text);
    ASSERT_TRUE(std::holds_alternative<BasicLine>(read))
        << c.text << ": " << std::get<TextError>(read).message;
    EXPECT_EQ(std::get<BasicLine>(read), line) << c.text;
  }
}

}  // namespace

/*
 * Holds ParseCommandLine to tables of accepted and refused lines, then to escaped paths and random
 * input. For an accepted line all four parts of the command are compared, for a refused one the
 * error alone, since the command has no meaning then. ExpectRoundTrip puts an escaped path into a
 * fixed command line and is fed single bytes, short combinations and random strings. The random
 * tests seed their generators with constants, so a failing round comes back on the next run.
 */
#include "platform/shell/command_line.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace platform {
namespace {

using Words = std::vector<std::string>;

// One accepted line and what it must give. The line is a std::string and not a character pointer
// so that a row can hold NUL bytes.
struct ParseCase {
  const char* name;
  std::string line;
  std::string command;
  Words arguments;
  // A row that leaves these two out demands that no redirection was found. They are filled by
  // position, so a row with only an output has to write std::nullopt for the input first.
  std::optional<Redirection> input = std::nullopt;
  std::optional<Redirection> output = std::nullopt;
};

Redirection Out(const char* target) {
  return {RedirectionKind::kOutput, target};
}
// Kind and target both count in the comparison, so Append("log.txt") does not match a line that
// was read as ">log.txt".
Redirection Append(const char* target) {
  return {RedirectionKind::kAppend, target};
}
Redirection In(const char* target) {
  return {RedirectionKind::kInput, target};
}

// The quoted-operator rows show that only an unquoted operator redirects. In cmd > ">x" the ">"
// stands alone, so the next word is its target and the name is >x, while in cmd ">x" the same
// quoted word is a plain argument.
TEST(ParseCommandLine, TakesLinesApart) {
  const std::vector<ParseCase> cases = {
      {"template",
       "Quenby >NIL: \"Work:games/frog.p\" \"T:caddywick.temp\"",
       "Quenby",
       {"Work:games/frog.p", "T:caddywick.temp"},
       std::nullopt,
       Out("NIL:")},
      {"viewer",
       "SYS:Utilities/MultiView \"T:caddywick.temp\" FONTNAME Spectrum FONTSIZE 8",
       "SYS:Utilities/MultiView",
       {"T:caddywick.temp", "FONTNAME", "Spectrum", "FONTSIZE", "8"}},
      {"switch",
       "Tamsel >NIL: \"a.p\" \"b.81\" P",
       "Tamsel",
       {"a.p", "b.81", "P"},
       std::nullopt,
       Out("NIL:")},
      {"blanks and tabs", " \t cmd\t a   b \t", "cmd", {"a", "b"}},
      {"empty quoted word", "cmd \"\" x", "cmd", {"", "x"}},
      {"quoted blanks", "cmd \"a b\tc\"", "cmd", {"a b\tc"}},
      {"escapes", "cmd \"**|*\"|*N|*n|*E|*e\"", "cmd", {"*|\"|\n|\n|\x1B|\x1B"}},
      {"star before other bytes", "cmd \"*x*1* \"", "cmd", {"*x*1* "}},
      {"unquoted star and quote", "cmd a*\"b **", "cmd", {"a*\"b", "**"}},
      {"word after closing quote", "cmd \"a\"b", "cmd", {"a", "b"}},
      {"quoted command word", "\"my tool\" x", "my tool", {"x"}},
      {"append", "cmd >>log.txt a", "cmd", {"a"}, std::nullopt, Append("log.txt")},
      {"input", "cmd <in.txt", "cmd", {}, In("in.txt")},
      {"spaced targets", "cmd > out < in", "cmd", {}, In("in"), Out("out")},
      {"quoted operator as target", "cmd > \">x\" <\"<y\"", "cmd", {}, In("<y"), Out(">x")},
      {"quoted targets", "cmd >\"a b\" < \"c*\"d\"", "cmd", {}, In("c\"d"), Out("a b")},
      {"quoted target beginning with >", "cmd >\">x\"", "cmd", {}, std::nullopt, Out(">x")},
      {"quoted target >", "cmd >\">\"", "cmd", {}, std::nullopt, Out(">")},
      {"append to a quoted >x", "cmd >>\">x\"", "cmd", {}, std::nullopt, Append(">x")},
      {"input from a quoted <y", "cmd <\"<y\"", "cmd", {}, In("<y"), std::nullopt},
      {"redirection first", ">NIL: cmd x", "cmd", {"x"}, std::nullopt, Out("NIL:")},
      {"quoted operator is a word", "cmd \">x\" \"<y\"", "cmd", {">x", "<y"}},
      {"operator inside a word", "cmd a>b", "cmd", {"a>b"}},
      {"comment", "cmd a ; b \"c", "cmd", {"a"}},
      {"comment ends a word", "cmd a;b", "cmd", {"a"}},
      {"semicolon quoted", "cmd \";\"", "cmd", {";"}},
      {"line end", "cmd a\n", "cmd", {"a"}},
      {"blank lines after", "cmd a\n  \n; note\n\t", "cmd", {"a"}},
      {"carriage return is a byte", "cmd a\r", "cmd", {"a\r"}},
      {"empty line", "", "", {}},
      {"blank line", " \t ", "", {}},
      {"comment line", "; only a comment", "", {}},
      {"nul inside words",
       std::string("c\0d \"e\0\"", 8),
       std::string("c\0d", 3),
       {std::string("e\0", 2)}},
  };
  for (const ParseCase& c : cases) {
    SCOPED_TRACE(c.name);
    ParseResult result = ParseCommandLine(c.line);
    // A refused line ends the whole test here, because its parts would mean nothing; a wrong part
    // below is reported and the next row still runs.
    ASSERT_TRUE(result.ok()) << ParseErrorText(result.error);
    EXPECT_EQ(result.command.command, c.command);
    EXPECT_EQ(result.command.arguments, c.arguments);
    EXPECT_EQ(result.command.input, c.input);
    EXPECT_EQ(result.command.output, c.output);
  }
}

// Several rows depend on how much the operator takes. In >>>x the scanner takes ">>" and leaves
// >x, which is no target as it begins with an operator. In "> ;x" the comment starts before any
// target does. In "<in ; cmd" the command word lies inside the comment, so a redirection is left
// without a command. The rows >a >>b collide because both kinds fill the one output slot.
TEST(ParseCommandLine, RefusesBadLines) {
  const std::vector<std::pair<std::string, ParseError>> cases = {
      {"cmd \"abc", ParseError::kUnterminatedQuote},
      {"cmd \"abc*\"", ParseError::kUnterminatedQuote},  // the last quote is escaped
      {"cmd \"", ParseError::kUnterminatedQuote},
      {"cmd \"a\nb\"", ParseError::kUnterminatedQuote},
      {"cmd >\"abc", ParseError::kUnterminatedQuote},
      {"cmd >", ParseError::kMissingTarget},
      {"cmd >>", ParseError::kMissingTarget},
      {"cmd <", ParseError::kMissingTarget},
      {"cmd > ;x", ParseError::kMissingTarget},
      {"cmd >\n", ParseError::kMissingTarget},
      {"cmd > >x", ParseError::kMissingTarget},
      {"cmd >>>x", ParseError::kMissingTarget},
      {"cmd <>x", ParseError::kMissingTarget},
      {"cmd ><x", ParseError::kMissingTarget},
      {"cmd >\"\"", ParseError::kMissingTarget},
      {"cmd > \"\"", ParseError::kMissingTarget},
      {">", ParseError::kMissingTarget},
      {"cmd <a <b", ParseError::kSecondInput},
      {"cmd >a >>b", ParseError::kSecondOutput},
      {">NIL:", ParseError::kNoCommand},
      {"<in ; cmd", ParseError::kNoCommand},
      {"cmd a\nother b", ParseError::kTextAfterLineEnd},
      {"cmd\n\n  x", ParseError::kTextAfterLineEnd},
      {"\"\" x", ParseError::kEmptyCommand},
      {"\"\"", ParseError::kEmptyCommand},
  };
  for (const auto& [line, error] : cases) {
    SCOPED_TRACE(line);
    ParseResult result = ParseCommandLine(line);
    EXPECT_EQ(result.error, error) << ParseErrorText(result.error);
    // No row expects kNone, so ok() has to be false for each of them.
    EXPECT_FALSE(result.ok());
  }
}

// Builds the command line Caddywick builds: the template's quotes around the
// escaped path, and checks the path comes back as the one argument.
void ExpectRoundTrip(const std::string& path) {
  // For the path a"b the quoted word becomes "a*"b". The words after it matter: a quote left
  // unescaped would end the word early and change the number or the values of the arguments.
  std::string line = "Tool >NIL: \"" + EscapeQuotedText(path) + "\" \"T:out\" P";
  ParseResult result = ParseCommandLine(line);
  ASSERT_TRUE(result.ok()) << ParseErrorText(result.error);
  EXPECT_EQ(result.command.command, "Tool");
  // Asserted, not expected, because the lines below index three arguments.
  ASSERT_EQ(result.command.arguments.size(), 3u);
  EXPECT_EQ(result.command.arguments[0], path);
  EXPECT_EQ(result.command.arguments[1], "T:out");
  EXPECT_EQ(result.command.arguments[2], "P");
  EXPECT_EQ(result.command.output, Out("NIL:"));
  EXPECT_EQ(result.command.input, std::nullopt);
  // Tests the two functions against each other without the parser, which helps tell a fault in the
  // escaping from one in the splitting.
  EXPECT_EQ(UnescapeQuotedText(EscapeQuotedText(path)), path);
}

// A star next to the byte is the hard case. The path *N must be written **N, or it would come back
// as a line feed, and a path ending in a single star would otherwise escape the closing quote.
TEST(EscapeQuotedText, EveryByteRoundTrips) {
  // The counter is an int because an unsigned char could never exceed 255 and the loop would not
  // end.
  for (int byte = 1; byte <= 255; ++byte) {
    SCOPED_TRACE(byte);
    char c = static_cast<char>(byte);
    ExpectRoundTrip(std::string(1, c));
    ExpectRoundTrip(std::string("a") + c + "b");
    ExpectRoundTrip(std::string(3, c));
    ExpectRoundTrip(std::string("*") + c);
    ExpectRoundTrip(std::string(1, c) + "*");
  }
  // The parser is pure, so even a NUL byte comes back (the runner refuses it).
  ExpectRoundTrip(std::string("a\0b", 3));
}

TEST(EscapeQuotedText, RandomStringsRoundTrip) {
  std::mt19937 random(20011);
  // Strings heavy in the bytes that matter, and strings of any byte.
  const std::string special = "*\"\nNnEe;<> \t\x1B";
  // Even rounds draw from the special bytes, where escapes, quotes and operators meet often; odd
  // rounds draw from all 256 values, NUL included.
  for (int round = 0; round < 4000; ++round) {
    // Lengths run from 0 to 39, so the empty path is tried too.
    std::size_t length = random() % 40;
    std::string path;
    for (std::size_t i = 0; i < length; ++i) {
      if (round % 2 == 0)
        path.push_back(special[random() % special.size()]);
      else
        path.push_back(static_cast<char>(random() % 256));
    }
    ExpectRoundTrip(path);
    // An ASSERT inside ExpectRoundTrip leaves only that function, so the loop has to stop itself,
    // or one fault could be reported thousands of times.
    if (HasFailure())
      return;
  }
}

TEST(ParseCommandLine, SurvivesArbitraryBytes) {
  // No line can make the parser read outside it; errors are returned, and a
  // line that parses gives a command word whenever it gives anything.
  std::mt19937 random(6);
  // Few letters and many special bytes, so that short lines often hold quotes, operators, comments
  // and line ends.
  const std::string alphabet = "ab *\"\n;<>\t\x1B";
  for (int round = 0; round < 20000; ++round) {
    std::string line;
    std::size_t length = random() % 24;
    for (std::size_t i = 0; i < length; ++i)
      line.push_back(alphabet[random() % alphabet.size()]);
    ParseResult result = ParseCommandLine(line);
    // An accepted line without a command word must be blank or a comment. This holds because an
    // empty quoted command gives kEmptyCommand and a lone redirection gives kNoCommand; refused
    // lines are not looked at further.
    if (result.ok() && result.command.command.empty()) {
      EXPECT_TRUE(result.command.arguments.empty()) << line;
      EXPECT_FALSE(result.command.input || result.command.output) << line;
    }
  }
}

}  // namespace
}  // namespace platform

#include "cli/cli.h"

#include <gtest/gtest.h>

#include "testing/run_program.h"
#include "testing/test_files.h"

namespace {

TEST(Cli, LocaleNames) {
  // The character set counts only where it follows the dot of a locale name, so "UTF-8" alone is
  // false, while a modifier such as "@latin" after it changes nothing.
  const struct {
    const char* name;
    bool utf8;
  } cases[] = {
      {"en_GB.UTF-8", true},
      {"C.UTF-8", true},
      {"de_DE.utf8", true},
      {"sr_RS.UTF-8@latin", true},
      {"C", false},
      {"POSIX", false},
      {"en_GB.ISO-8859-1", false},
      {"en_GB", false},
      {"", false},
      {"UTF-8", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(cli::IsUtf8LocaleName(c.name), c.utf8) << c.name;
}

TEST(Cli, TextIsConvertedOnlyForAUtf8Terminal) {
  // Escape sequences pass through Text unchanged even on a terminal, because the program's own
  // text may use them; only Name replaces them.
  const std::string latin1 = "READY... \xA9\xA3 \x1B[7mX\x1B[0m";
  EXPECT_EQ(cli::Terminal::Utf8ForTest().Text(latin1), "READY... \xC2\xA9\xC2\xA3 \x1B[7mX\x1B[0m");
  EXPECT_EQ(cli::Terminal::Latin1ForTest().Text(latin1), latin1);
  EXPECT_EQ(cli::Terminal::NotATerminal().Text(latin1), latin1);
  // The length is given because the literal begins with a NUL byte, at which a string made from a
  // plain pointer would end.
  EXPECT_EQ(cli::Latin1ToUtf8(std::string("\x00\x7F\x80\xFF", 4)),
            std::string("\x00\x7F\xC2\x80\xC3\xBF", 6));
}

TEST(Cli, NamesOnTerminals) {
  // The ISO 8859-1 column judges each byte alone: in C3 9F the C3 is printable and stays, while 9F
  // is a C1 control and becomes '?'. The "2J" is a literal of its own because a hex escape takes
  // every hex digit after it, so \x9B2 would be read as one number.
  const struct {
    std::string name;
    std::string utf8_terminal;
    std::string latin1_terminal;
  } cases[] = {
      {"frog.p", "frog.p", "frog.p"},
      {"a\x1B]0;title\x07z", "a?]0;title?z", "a?]0;title?z"},
      {"line\nfeed\r", "line?feed?", "line?feed?"},
      {"del\x7F", "del?", "del?"},
      // UTF-8 names stay UTF-8 on a UTF-8 terminal; its C1 controls do not.
      {"gr\xC3\xBC\xC3\x9F.p", "gr\xC3\xBC\xC3\x9F.p", "gr\xC3\xBC\xC3?.p"},
      {"c1\xC2\x9B"
       "2J",
       "c1?2J", "c1\xC2?2J"},
      // Bytes that are no UTF-8: one '?' each on a UTF-8 terminal.
      {"bad\xFF\xA9", "bad??", "bad\xFF\xA9"},
      {"cut\xE2\x82", "cut??", "cut\xE2?"},
      {"overlong\xC0\xAF", "overlong??", "overlong\xC0\xAF"},
      {"emoji\xF0\x9F\xAE\x8F", "emoji\xF0\x9F\xAE\x8F", "emoji\xF0?\xAE?"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(cli::Terminal::Utf8ForTest().Name(c.name), c.utf8_terminal) << c.name;
    EXPECT_EQ(cli::Terminal::Latin1ForTest().Name(c.name), c.latin1_terminal) << c.name;
    EXPECT_EQ(cli::Terminal::NotATerminal().Name(c.name), c.name);
  }
}

TEST(Cli, Utf8Sequences) {
  // The rejected rows each break one rule: E0 80 AF is an overlong slash, ED A0 80 would be the
  // surrogate U+D800, and F4 90 80 80 would be U+110000, one past the last code point.
  const struct {
    std::string text;
    std::size_t length;
    char32_t code;
  } cases[] = {
      {"A", 1, U'A'},
      {"\xC2\xA9x", 2, U'\u00A9'},
      {"\xE2\x96\x98", 3, U'\u2598'},
      {"\xF0\x9F\xAE\x8F", 4, U'\U0001FB8F'},
      {"", 0, 0},
      {"\x80", 0, 0},
      {"\xC0\xAF", 0, 0},
      {"\xE0\x80\xAF", 0, 0},
      {"\xED\xA0\x80", 0, 0},
      {"\xF4\x90\x80\x80", 0, 0},
      {"\xE2\x96", 0, 0},
      {"\xFF", 0, 0},
  };
  for (const auto& c : cases) {
    char32_t code = 0;
    EXPECT_EQ(cli::Utf8SequenceLength(c.text, code), c.length) << c.text;
    // The code point is compared only for a valid sequence; the zeros in the other rows are
    // placeholders.
    if (c.length != 0) {
      EXPECT_EQ(code, c.code) << c.text;
    }
  }
}

TEST(Cli, HelpAndVersion) {
  // Code 2 shows that the probe went on to its own argument count. The "--help" row needs three
  // arguments: with two, the probe would accept them and create a file.
  const struct {
    std::vector<std::string> args;
    int code;
    std::string out;
  } cases[] = {
      {{"--help"}, 0, "Usage: cli_probe NAME OUTPUT\n"},
      {{"-h"}, 0, "Usage: cli_probe NAME OUTPUT\n"},
      {{"--version"}, 0, "Probe 1.0, zxtools 1.0.0\n"},
      // Anything else goes to the program as before.
      {{"--help", "x", "y"}, 2, ""},
      {{"--versio"}, 2, ""},
      {{}, 2, ""},
  };
  for (const auto& c : cases) {
    const zxtest::Run run = zxtest::RunProgram(CLI_PROBE, c.args);
    EXPECT_EQ(run.code, c.code) << c.args.size();
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.err, "");
  }
  zxtest::RunOptions full;
  // Every write to /dev/full fails as if the disk were full.
  full.stdout_path = "/dev/full";
  const zxtest::Run run = zxtest::RunProgram(CLI_PROBE, {"--version"}, full);
  EXPECT_EQ(run.code, 1);
  EXPECT_EQ(run.err, "cannot write to standard output\n");
}

TEST(Cli, ClosedStandardOutputNeverReceivesTheFile) {
  zxtest::TempDir dir;
  zxtest::RunOptions closed;
  closed.close_stdout = true;
  const zxtest::Run run = zxtest::RunProgram(CLI_PROBE, {"in.p", dir.Path("out")}, closed);
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(zxtest::ReadFile(dir.Path("out")), "file text");
  // The guard remembers which descriptor it found closed.
  EXPECT_EQ(zxtest::ReadFile(dir.Path("out.closed")), "0 1 0");
  const zxtest::Run open = zxtest::RunProgram(CLI_PROBE, {"in.p", dir.Path("again")});
  EXPECT_EQ(open.code, 0);
  EXPECT_EQ(zxtest::ReadFile(dir.Path("again.closed")), "0 0 0");
}

TEST(Cli, TheOneVersionText) {
  EXPECT_EQ(cli::VersionText("Tamsel 1.0"), "Tamsel 1.0, zxtools 1.0.0\n");
  EXPECT_EQ(cli::VersionText(""), ", zxtools 1.0.0\n");
}

TEST(Cli, MessagesOnARealTerminal) {
  zxtest::TempDir dir;
  const std::string name = "in\x1B[2J.p";
  const struct {
    std::vector<std::string> env;
    bool terminal;
    std::string out;
  } cases[] = {
      {{"LC_ALL=C.UTF-8"}, true, "Cannot open in?[2J.p \xC2\xA9\n"},
      {{"LC_ALL", "LC_CTYPE", "LANG=en_GB.UTF-8"}, true, "Cannot open in?[2J.p \xC2\xA9\n"},
      {{"LC_ALL=C", "LANG=en_GB.UTF-8"}, true, "Cannot open in?[2J.p \xA9\n"},
      {{"LC_ALL=C.UTF-8"}, false, "Cannot open in\x1B[2J.p \xA9\n"},
  };
  for (const auto& c : cases) {
    zxtest::RunOptions options;
    options.env = c.env;
    options.terminal = c.terminal;
    const zxtest::Run run = zxtest::RunProgram(CLI_PROBE, {name, dir.Path("out")}, options);
    EXPECT_EQ(run.code, 0);
    EXPECT_EQ(run.out, c.out) << c.env.front();
  }
}

}  // namespace

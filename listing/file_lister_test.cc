#include "listing/file_lister.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "listing/console.h"
#include "listing/stdio_stream.h"
#include "testing/test_files.h"

namespace {

using listing::ListingOutcome;

// Texts that show which one was written.
constexpr listing::FileListerTexts kTexts = {
    .banner = "[banner \xA9]",
    .usage = "[usage]",
    .open_failure = "[open ",
    .read_failure = "[read ",
    .write_failure = "[write ",
    .invalid = "[invalid]",
    .ready = "[ready ",
    .ready_names_output = true,
    .ready_after_name = "]",
    .failure_ending = "[end]",
};

// What the test's listing does: it reads the whole input, writes "<n bytes>"
// and ends as `g_outcome` says, or with kReadFailed when reading failed.
ListingOutcome g_outcome = ListingOutcome::kListed;

ListingOutcome List(listing::ByteReader& in, listing::ListingOutput& out, std::string_view name) {
  std::size_t bytes = 0;
  // Get gives -1 both at the end and on an error, so failed() decides below which it was.
  while (in.Get() >= 0)
    ++bytes;
  out.Put("<");
  out.Put(name);
  out.Put(" ");
  out.PutDecimal(static_cast<unsigned>(bytes), 0);
  out.Put(">");
  return in.failed() ? ListingOutcome::kReadFailed : g_outcome;
}

const listing::FileLister kLister = {.texts = kTexts, .list = List, .help = "", .version = ""};

struct Outcome {
  int code;
  std::string console;
};

Outcome ListWith(const std::vector<std::string>& args, cli::Terminal terminal) {
  listing::StringSink sink;
  listing::Console console(sink, terminal);
  const int code = listing::RunFileLister(args, console, kLister);
  console.Flush();
  return {code, sink.text()};
}

Outcome ListWith(const std::vector<std::string>& args) {
  return ListWith(args, cli::Terminal::NotATerminal());
}

class RunFileLister : public ::testing::Test {
 protected:
  // g_outcome is shared by all the tests and some leave it at a failing value, which the next test
  // in the process would otherwise start from.
  void TearDown() override { g_outcome = ListingOutcome::kListed; }
  zxtest::TempDir dir;
};

TEST_F(RunFileLister, EachOutcomeOfTheListing) {
  const std::string in = dir.Write("in.p", std::string(1000, 'x'));
  const std::string out = dir.Path("out.txt");
  struct Case {
    ListingOutcome outcome;
    int code;
    std::string console;
  };
  // kWriteFailed comes from List alone here: the file takes every byte, so the text is found in it
  // in this case too.
  const Case cases[] = {
      {ListingOutcome::kListed, 0, "[banner \xA9][ready " + out + "]"},
      {ListingOutcome::kInvalid, 1, "[banner \xA9][invalid][end]"},
      {ListingOutcome::kReadFailed, 1, "[banner \xA9][read " + in + "[end]"},
      {ListingOutcome::kWriteFailed, 1, "[banner \xA9][write " + out + "[end]"},
  };
  for (const Case& c : cases) {
    g_outcome = c.outcome;
    const Outcome run = ListWith({in, out});
    EXPECT_EQ(run.code, c.code) << run.console;
    EXPECT_EQ(run.console, c.console);
    // What was listed stays in the output file, whatever the outcome.
    EXPECT_EQ(zxtest::ReadFile(out), "<" + in + " 1000>") << run.console;
  }
}

TEST_F(RunFileLister, UsageAndFilesThatCannotBeOpened) {
  const std::string in = dir.Write("in.p", "abc");
  std::filesystem::create_directory(dir.Path("folder"));
  struct Case {
    std::vector<std::string> args;
    std::string console;
  };
  const Case cases[] = {
      {{}, "[banner \xA9][usage][end]"},
      {{in}, "[banner \xA9][usage][end]"},
      {{in, dir.Path("x"), dir.Path("y")}, "[banner \xA9][usage][end]"},
      {{dir.Path("missing"), dir.Path("x")}, "[banner \xA9][open " + dir.Path("missing") + "[end]"},
      {{dir.Path("folder"), dir.Path("x")}, "[banner \xA9][open " + dir.Path("folder") + "[end]"},
      {{in, dir.Path("folder")}, "[banner \xA9][open " + dir.Path("folder") + "[end]"},
      {{in, in}, "[banner \xA9][open " + in + "[end]"},
  };
  for (const Case& c : cases) {
    const Outcome run = ListWith(c.args);
    EXPECT_EQ(run.code, 1) << run.console;
    EXPECT_EQ(run.console, c.console);
  }
  // The last case named the input as output, and opening it with "wb" would have emptied it.
  EXPECT_EQ(zxtest::ReadFile(in), "abc");
  // The path x was the output in the two cases with a bad input: the run stops before it creates
  // the file.
  EXPECT_FALSE(zxtest::FileExists(dir.Path("x")));
}

// Real files that fail: an input whose every read fails, and an output
// that takes no byte.
TEST_F(RunFileLister, ReadAndWriteErrorsOfRealFiles) {
  const std::string in = dir.Write("in.p", "abc");
  Outcome run = ListWith({"/proc/self/mem", dir.Path("out.txt")});
  EXPECT_EQ(run.code, 1);
  EXPECT_EQ(run.console, "[banner \xA9][read /proc/self/mem[end]");
  EXPECT_EQ(zxtest::ReadFile(dir.Path("out.txt")), "</proc/self/mem 0>");

  run = ListWith({in, "/dev/full"});
  EXPECT_EQ(run.code, 1);
  EXPECT_EQ(run.console, "[banner \xA9][write /dev/full[end]");

  g_outcome = ListingOutcome::kInvalid;
  run = ListWith({in, "/dev/full"});
  EXPECT_EQ(run.code, 1);
  EXPECT_EQ(run.console, "[banner \xA9][invalid][write /dev/full[end]");

  run = ListWith({"/proc/self/mem", "/dev/full"});
  EXPECT_EQ(run.code, 1);
  EXPECT_EQ(run.console, "[banner \xA9][read /proc/self/mem[write /dev/full[end]");
}

TEST_F(RunFileLister, TheReadyTextWithoutTheName) {
  listing::FileLister lister = kLister;
  lister.texts.ready_names_output = false;
  const std::string in = dir.Write("in.p", "abc");
  listing::StringSink sink;
  listing::Console console(sink, cli::Terminal::NotATerminal());
  EXPECT_EQ(listing::RunFileLister({in, dir.Path("out.txt")}, console, lister), 0);
  console.Flush();
  EXPECT_EQ(sink.text(), "[banner \xA9][ready ");
}

// On a UTF-8 terminal the texts are UTF-8 and a name's control characters
// are '?'; on a terminal of another locale only the names change.
TEST_F(RunFileLister, TextsAndNamesOnATerminal) {
  // No such file is created, so each run ends at the open failure and prints this name, which
  // holds ESC (0x1B) and BEL (0x07).
  const std::string name = dir.Path("a\x1B]0;x\x07.p");
  struct Case {
    cli::Terminal terminal;
    std::string console;
  };
  // 0xA9 becomes 0xC2 0xA9 in UTF-8: 0xC0 plus its top two bits (2), then 0x80 plus its low six
  // (0x29).
  const Case cases[] = {
      {cli::Terminal::Utf8ForTest(), "[banner \xC2\xA9][open " + dir.Path("a?]0;x?.p") + "[end]"},
      {cli::Terminal::Latin1ForTest(), "[banner \xA9][open " + dir.Path("a?]0;x?.p") + "[end]"},
      {cli::Terminal::NotATerminal(), "[banner \xA9][open " + name + "[end]"},
  };
  for (const Case& c : cases) {
    const Outcome run = ListWith({name, dir.Path("out.txt")}, c.terminal);
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(run.console, c.console);
  }
}

}  // namespace

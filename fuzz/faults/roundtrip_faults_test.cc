// The round trip of a path from Caddywick's Convert command through the
// shell's parser into tamsel's run, on real files: whatever the name holds,
// tamsel must convert the file it names.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "caddywick/caddywick.h"
#include "fuzz/faults/fault_helpers.h"
#include "platform/dos/dos.h"
#include "platform/shell/command_line.h"
#include "tamsel/run.h"
#include "testing/examples.h"
#include "testing/test_files.h"

namespace {

// Runs the test in a scratch folder, so that names are used as typed.
class InScratch {
 public:
  InScratch() : previous_(std::filesystem::current_path()) {
    std::filesystem::current_path(dir_.path());
  }
  ~InScratch() { std::filesystem::current_path(previous_); }
  const zxtest::TempDir& dir() const { return dir_; }

 private:
  zxtest::TempDir dir_;
  std::filesystem::path previous_;
};

// Converts the .P file `name` as Caddywick's Convert does: the command line
// from the template, taken apart by the shell's parser, the words to tamsel.
void ConvertThroughTheShell(const std::string& name) {
  InScratch scratch;
  const std::string frog = zxtest::ToText(zxtest::FrogProgram());
  scratch.dir().Write(name, frog + "\x0B");
  const auto line = BuildCommandLine(P_TO_81_TEMPLATE, name, "out.81");
  ASSERT_TRUE(line);
  const platform::ParseResult parsed = platform::ParseCommandLine(*line);
  ASSERT_TRUE(parsed.ok()) << *line;
  EXPECT_EQ(parsed.command.command, "Tamsel");
  // The words as written that tamsel's main takes from the words and the
  // text the shell hands the program it starts (one blank between the
  // written arguments).
  const std::vector<std::string> words =
      platform::WordsAsWritten(platform::WrittenArgumentText(parsed), parsed.command.arguments);
  zxtest::MemoryInput in("");
  zxtest::MemoryOutput console;
  EXPECT_EQ(RunTamsel(words, in.get(), console.get()), TAMSEL_OK) << console.Text();
  EXPECT_EQ(zxtest::ReadFile("out.81").value_or("<none>"), frog);
  EXPECT_EQ(zxtest::ReadFile(name).value_or("<none>"), frog + "\x0B");
}

TEST(RoundTripFaults, OddNamesReachTamsel) {
  for (const std::string name :
       {"a b.p", "star*.p", "two**stars.p", "quote\"inside.p", "new\nline.p", "semi;colon.p",
        ">arrow.p", "<in.p", "tab\there.p", "equals=sign.p",
        "\xA3"
        "pound.p",
        "?", "*N.p"}) {
    SCOPED_TRACE(name);
    ConvertThroughTheShell(name);
  }
}

// The words alone have lost the quotes that made these names values; with
// the text as written beside them they stay names (once read as keywords:
// docs/reliability.md, finding 2).
TEST(RoundTripFaults, NamesThatAreKeywordsReachTamsel) {
  for (const std::string name : {"P", "81", "checksum", "Infile", "p=x.p", "\"quoted\""}) {
    SCOPED_TRACE(name);
    ConvertThroughTheShell(name);
  }
}

}  // namespace

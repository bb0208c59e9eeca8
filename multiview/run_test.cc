/*
 * Tests the viewer at two levels. The first group calls RunMultiview in this process with streams
 * held in memory and always in terminal mode, which covers arguments, messages and return codes.
 * The second group starts the built program, to cover what depends on a real process: the display
 * variable, a closed standard output, help and version, and output to a terminal. Both share the
 * small listings defined at the top, each with the text it should turn into.
 */
#include "multiview/run.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/dos/dos.h"
#include "platform/host_names.h"
#include "testing/run_program.h"
#include "testing/test_files.h"

namespace multiview {
namespace {

// Written out rather than built from MULTIVIEW_TEMPLATE, so that a change to the template shows up
// as a failure here.
constexpr char kUsage[] = "Usage: multiview FILE/A,FONTNAME/K,FONTSIZE/K/N,GLYPHS/K,TITLE/K\n";
// A listing's bytes: a blank line, an inverse letter, a graphic, the pound.
constexpr char kListing[] = "\n\x1B[7mF\x1B[0m\xB2\xA3\n";
// With the Spectrum font the byte 0xB2 is graphic 1 and comes out as U+2598. The pound sign, 0xA3,
// is the same in both fonts.
constexpr char kListingSpectrum[] = "\n\x1B[7mF\x1B[0m\u2598\u00A3\n";
// Without that font 0xB2 is the ISO 8859-1 character of the same number, U+00B2.
constexpr char kListingPlain[] = "\n\x1B[7mF\x1B[0m\u00B2\u00A3\n";
// A grey half (code 9), drawn exactly and simply.
constexpr char kGrey[] = "\xF0\n";
constexpr char kGreyExact[] = "\U0001FB8F\n";
constexpr char kGreySimple[] = "\u2584\n";

struct RunResult {
  std::string out;
  std::string err;
  int code;
};

// Terminal mode is fixed so that no window opens, whatever display the test machine has. The input
// is empty, as these cases do not use the prompt.
RunResult RunViewer(const std::vector<std::string>& words) {
  zxtest::MemoryInput in("");
  zxtest::MemoryOutput out;
  zxtest::MemoryOutput err;
  const int code = RunMultiview(words, in.get(), out.get(), err.get(), ViewerMode::kTerminal);
  return {out.Text(), err.Text(), code};
}

TEST(MultiviewRunTest, ArgumentsFilesAndMessages) {
  zxtest::TempDir dir;
  const std::string file = dir.Write("frog.txt", kListing);
  const std::string grey = dir.Write("grey.txt", kGrey);
  // One byte over the limit, the smallest size that has to be refused.
  const std::string big = dir.Write("big", std::string(MULTIVIEW_MAX_FILE_BYTES + 1, 'x'));
  const std::string missing = dir.Path("missing.txt");
  struct Case {
    std::vector<std::string> words;
    std::string out;
    std::string err;
    int code;
  };
  // An empty file, here NIL:, is a success with no output. FONTSIZE is checked even though the
  // terminal ignores it: 64 passes, while 3 and 65 are refused. Arguments that do not fit give
  // RETURN_FAIL and the usage line, and a file that cannot be read gives RETURN_ERROR without it.
  const Case cases[] = {
      // The forms of the template, keywords in any case.
      {{file, "FONTNAME", "Spectrum", "FONTSIZE", "8"}, kListingSpectrum, "", platform::RETURN_OK},
      {{file, "fontname=SPECTRUM", "fontsize=8"}, kListingSpectrum, "", platform::RETURN_OK},
      {{"FONTNAME", "Spectrum.font", "FILE", file}, kListingSpectrum, "", platform::RETURN_OK},
      {{"FILE=" + file}, kListingPlain, "", platform::RETURN_OK},
      {{file, "FONTNAME", "Topaz", "FONTSIZE", "64"}, kListingPlain, "", platform::RETURN_OK},
      {{"NIL:"}, "", "", platform::RETURN_OK},
      // The grey halves in the terminal: exact unless GLYPHS says SIMPLE.
      {{grey, "FONTNAME", "Spectrum"}, kGreyExact, "", platform::RETURN_OK},
      {{grey, "FONTNAME", "Spectrum", "GLYPHS", "EXACT"}, kGreyExact, "", platform::RETURN_OK},
      {{grey, "FONTNAME", "Spectrum", "GLYPHS", "SIMPLE"}, kGreySimple, "", platform::RETURN_OK},
      {{grey, "glyphs=simple", "FONTNAME=Spectrum"}, kGreySimple, "", platform::RETURN_OK},
      // A title changes nothing in the terminal.
      {{file, "TITLE", "FROG", "FONTNAME", "Spectrum"}, kListingSpectrum, "", platform::RETURN_OK},
      // Arguments that do not fit.
      {{},
       "",
       "multiview: required argument missing\n" + std::string(kUsage),
       platform::RETURN_FAIL},
      {{"FONTNAME", "Spectrum"},
       "",
       "multiview: required argument missing\n" + std::string(kUsage),
       platform::RETURN_FAIL},
      {{file, "other"},
       "",
       "multiview: wrong number of arguments\n" + std::string(kUsage),
       platform::RETURN_FAIL},
      {{file, "FONTSIZE"},
       "",
       "multiview: value after keyword missing\n" + std::string(kUsage),
       platform::RETURN_FAIL},
      {{file, "FONTSIZE", "big"},
       "",
       "multiview: bad number\n" + std::string(kUsage),
       platform::RETURN_FAIL},
      {{file, "FONTSIZE", "3"},
       "",
       "multiview: FONTSIZE must be from 4 to 64\n" + std::string(kUsage),
       platform::RETURN_FAIL},
      {{file, "GLYPHS", "ROUGH"},
       "",
       "multiview: GLYPHS must be EXACT or SIMPLE\n" + std::string(kUsage),
       platform::RETURN_FAIL},
      {{file, "GLYPHS"},
       "",
       "multiview: value after keyword missing\n" + std::string(kUsage),
       platform::RETURN_FAIL},
      {{file, "TITLE"},
       "",
       "multiview: value after keyword missing\n" + std::string(kUsage),
       platform::RETURN_FAIL},
      {{file, "FONTSIZE=65"},
       "",
       "multiview: FONTSIZE must be from 4 to 64\n" + std::string(kUsage),
       platform::RETURN_FAIL},
      // Files that cannot be shown.
      {{missing},
       "",
       "multiview: cannot show \"" + missing + "\": No such file or directory\n",
       platform::RETURN_ERROR},
      {{dir.path()},
       "",
       "multiview: cannot show \"" + dir.path() + "\": Is a directory\n",
       platform::RETURN_ERROR},
      {{big},
       "",
       "multiview: cannot show \"" + big + "\": too large to view (more than 8 MiB)\n",
       platform::RETURN_ERROR},
  };
  // All three results are compared for every case, so a failing run that also writes to the output
  // is caught.
  for (const Case& c : cases) {
    const RunResult result = RunViewer(c.words);
    const std::string words = testing::PrintToString(c.words);
    EXPECT_EQ(result.out, c.out) << words;
    EXPECT_EQ(result.err, c.err) << words;
    EXPECT_EQ(result.code, c.code) << words;
  }
}

TEST(MultiviewRunTest, AQuestionMarkPromptsForTheArguments) {
  zxtest::TempDir dir;
  const std::string file = dir.Write("frog.txt", kListing);
  // The answer is one line in the same form as the command line, ended by a line feed.
  zxtest::MemoryInput in(file + " FONTNAME Spectrum\n");
  zxtest::MemoryOutput out;
  zxtest::MemoryOutput err;
  EXPECT_EQ(RunMultiview({"?"}, in.get(), out.get(), err.get(), ViewerMode::kTerminal),
            platform::RETURN_OK);
  // The prompt is the template, a colon and a space. It goes to the same stream as the listing, so
  // it stands directly in front of it.
  EXPECT_EQ(out.Text(),
            "FILE/A,FONTNAME/K,FONTSIZE/K/N,GLYPHS/K,TITLE/K: " + std::string(kListingSpectrum));
  EXPECT_EQ(err.Text(), "");
}

TEST(MultiviewRunTest, TheTemporaryFolderName) {
  // The file is written under its host name and read under its "T:" name, so the test passes only
  // if both lead to the same file.
  const auto host = platform::HostFileName("T:multiview-run-test.txt");
  ASSERT_TRUE(host.has_value());
  std::FILE* file = std::fopen(host->c_str(), "wb");
  // An ASSERT, since the calls below need an open file and the test has to stop here without one.
  ASSERT_NE(file, nullptr);
  std::fputs(kListing, file);
  std::fclose(file);
  const RunResult result = RunViewer({"T:multiview-run-test.txt", "FONTNAME", "spectrum"});
  // Removed before the results are checked, so a failed check leaves no file behind in the shared
  // folder.
  std::remove(host->c_str());
  EXPECT_EQ(result.out, kListingSpectrum);
  EXPECT_EQ(result.code, platform::RETURN_OK);
}

// Runs the built viewer with `args`, its environment changed by `env`
// ("NAME=value" sets, a bare "NAME" removes).
zxtest::Run Viewer(const std::vector<std::string>& args, const std::vector<std::string>& env) {
  // The other options keep their defaults; tests that need a terminal or a closed output fill in
  // RunOptions themselves.
  zxtest::RunOptions options;
  options.env = env;
  return zxtest::RunProgram("multiview", args, options);
}

TEST(MultiviewProgramTest, WithoutADisplayTheExampleIsShownInTheTerminal) {
  zxtest::TempDir dir;
  const std::string listing = dir.Path("frog.txt");
  // The listing is made from the example by the lister itself, so this test also covers the two
  // programs working together. Without the file nothing below makes sense, hence the ASSERT.
  ASSERT_EQ(zxtest::RunProgram("quenby", {ZX_SOURCE_DIR "/examples/frog.p", listing}).code, 0);
  const zxtest::Run result =
      Viewer({listing, "FONTNAME", "Spectrum", "FONTSIZE", "8"}, {"DISPLAY"});
  EXPECT_EQ(result.code, 0);
  EXPECT_EQ(result.err, "");
  // Each piece begins and ends with a line feed, so it matches whole lines and not part of a
  // longer one. Only chosen lines are compared: the heading, the inverse letters, both rows of
  // graphics and the pound sign.
  for (const char* line : {
           "\nQuenby 2.2 by Ardley\n\u00A9 1999 Ardley\n",
           "\n  30 PRINT \"\x1B[7mF\x1B[0m\x1B[7mR\x1B[0m\x1B[7mO\x1B[0m\x1B[7mG\x1B[0m\"\n",
           "\n  40 PRINT "
           "\"\u2598\u259D\u2580\u2596\u258C\u259E\u259B\u2592\U0001FB8F\U0001FB8E\"\n",
           "\n  50 PRINT "
           "\"\u259F\u2599\u2584\u259C\u2590\u259A\u259B\U0001FB90\U0001FB91\U0001FB92\"\n",
           "\n  70 IF I>=5 THEN PRINT AT 3,I;\"\u00A3\";INT (RND*6)\n",
           "\n\n----- END OF LISTING -----\n",
       }) {
    EXPECT_NE(result.out.find(line), std::string::npos) << line;
  }
  // Nothing may follow the last line, not even a stray switch or blank line.
  EXPECT_TRUE(result.out.ends_with("----- END OF LISTING -----\n"));
}

TEST(MultiviewProgramTest, ADisplayThatDoesNotAnswerFallsBackToTheTerminal) {
  zxtest::TempDir dir;
  const std::string listing = dir.Write("l.txt", kListing);
  // DISPLAY is set here, so the viewer does try to open it, unlike the test above; the number is
  // one where no display is expected to answer.
  const zxtest::Run result = Viewer({"FONTNAME=Spectrum", listing}, {"DISPLAY=:4097"});
  EXPECT_EQ(result.code, 0);
  EXPECT_EQ(result.out, kListingSpectrum);
}

TEST(MultiviewProgramTest, AMissingFileIsAnErrorWhateverTheDisplay) {
  zxtest::TempDir dir;
  // The file is read before the display is tried, so the missing file is reported and the fallback
  // is never reached.
  const zxtest::Run result = Viewer({dir.Path("none.txt")}, {"DISPLAY=:4097"});
  EXPECT_EQ(result.code, platform::RETURN_ERROR);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err,
            "multiview: cannot show \"" + dir.Path("none.txt") + "\": No such file or directory\n");
}

// Standard output closed at the start: the listing cannot be written, and
// that is an error, not a listing shown; an empty listing has nothing to write.
TEST(MultiviewProgramTest, AClosedStandardOutputIsAnError) {
  zxtest::TempDir dir;
  const std::string listing = dir.Write("l.txt", kListing);
  zxtest::RunOptions options;
  options.close_stdout = true;
  // With no display the viewer has to take the terminal path, the one that writes to standard
  // output.
  options.env = {"DISPLAY"};
  const zxtest::Run shown = zxtest::RunProgram("multiview", {listing}, options);
  EXPECT_EQ(shown.code, platform::RETURN_ERROR);
  EXPECT_EQ(shown.err, "multiview: cannot write the listing: Bad file descriptor\n");
  // NIL: holds no bytes, so no write is attempted and the closed output does no harm.
  const zxtest::Run empty = zxtest::RunProgram("multiview", {"NIL:"}, options);
  EXPECT_EQ(empty.code, platform::RETURN_OK);
  EXPECT_EQ(empty.err, "");
}

TEST(MultiviewProgramTest, HelpAndVersionAloneAreAnswered) {
  const std::string usage_line =
      "Usage: multiview FILE/A,FONTNAME/K,FONTSIZE/K/N,GLYPHS/K,TITLE/K\n";
  // Help goes to standard output with code 0, unlike the usage line after a fault, which goes to
  // the error stream with RETURN_FAIL.
  for (const char* help : {"--help", "-h"}) {
    const zxtest::Run run = Viewer({help}, {"DISPLAY"});
    EXPECT_EQ(run.code, 0) << help;
    // Only the start and one later phrase are compared, so the wording in between can change
    // without touching this test.
    EXPECT_TRUE(run.out.starts_with(usage_line)) << run.out;
    EXPECT_TRUE(run.out.find("GLYPHS SIMPLE") != std::string::npos) << run.out;
    EXPECT_EQ(run.err, "") << help;
  }
  const zxtest::Run version = Viewer({"--version"}, {"DISPLAY"});
  EXPECT_EQ(version.code, 0);
  EXPECT_EQ(version.out, "MultiView 1.0, zxtools 1.0.0\n");
  EXPECT_EQ(version.err, "");
  // With other words they are file names, as before.
  for (const char* word : {"--help", "--version", "-h"}) {
    // The first word fills FILE. The second finds no slot, since every other argument needs its
    // keyword, and that gives the wrong number of arguments.
    const zxtest::Run run = Viewer({word, "x"}, {"DISPLAY"});
    EXPECT_EQ(run.code, platform::RETURN_FAIL) << word;
    EXPECT_EQ(run.err, "multiview: wrong number of arguments\n" + std::string(kUsage)) << word;
  }
}

// A file name in a message: on a terminal its control characters (and, on a
// UTF-8 terminal, bytes that are no UTF-8) show as '?'; anywhere else the
// name is written as given.
TEST(MultiviewProgramTest, FileNamesInMessagesAreMadeHarmlessOnATerminal) {
  zxtest::TempDir dir;
  // The name holds an escape, a bell and a lone 0xA9, which is a valid ISO 8859-1 character but
  // not valid UTF-8. The file is never created, so each run ends in the same message.
  const std::string name = dir.Path("bad\x1B]0;x\x07name\xA9.txt");
  const std::string after = "\": No such file or directory\n";
  struct Case {
    bool terminal;
    const char* locale;
    std::string shown;
  };
  // The escape and the bell become '?' on a terminal in both locales. 0xA9 does so only under
  // UTF-8, and in the C locale it stays as it is. Off a terminal no byte changes, so a log keeps
  // the real name.
  const Case cases[] = {
      {true, "LC_ALL=C.UTF-8", dir.Path("bad?]0;x?name?.txt")},
      {true, "LC_ALL=C", dir.Path("bad?]0;x?name\xA9.txt")},
      {false, "LC_ALL=C.UTF-8", name},
  };
  for (const Case& c : cases) {
    zxtest::RunOptions options;
    options.terminal = c.terminal;
    options.env = {"DISPLAY", c.locale};
    const zxtest::Run run = zxtest::RunProgram("multiview", {name}, options);
    EXPECT_EQ(run.code, platform::RETURN_ERROR);
    // On a terminal the message is found in `out`, and otherwise in `err`.
    const std::string& message = c.terminal ? run.out : run.err;
    EXPECT_EQ(message, "multiview: cannot show \"" + c.shown + after)
        << c.terminal << " " << c.locale;
  }
}

}  // namespace
}  // namespace multiview

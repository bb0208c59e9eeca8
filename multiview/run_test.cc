#include "multiview/run.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/dos/dos.h"
#include "platform/host_names.h"
#include "testing/test_files.h"

namespace multiview {
namespace {

constexpr char kUsage[] = "Usage: multiview FILE/A,FONTNAME/K,FONTSIZE/K/N\n";
// A listing's bytes: a blank line, an inverse letter, a graphic, the pound.
constexpr char kListing[] = "\n\x1B[7mF\x1B[0m\xB2\xA3\n";
constexpr char kListingSpectrum[] = "\n\x1B[7mF\x1B[0m\u2598\u00A3\n";
constexpr char kListingPlain[] = "\n\x1B[7mF\x1B[0m\u00B2\u00A3\n";

struct RunResult {
  std::string out;
  std::string err;
  int code;
};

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
  const std::string big = dir.Write("big", std::string(MULTIVIEW_MAX_FILE_BYTES + 1, 'x'));
  const std::string missing = dir.Path("missing.txt");
  struct Case {
    std::vector<std::string> words;
    std::string out;
    std::string err;
    int code;
  };
  const Case cases[] = {
      // The forms of the template, keywords in any case.
      {{file, "FONTNAME", "Spectrum", "FONTSIZE", "8"}, kListingSpectrum, "", platform::RETURN_OK},
      {{file, "fontname=SPECTRUM", "fontsize=8"}, kListingSpectrum, "", platform::RETURN_OK},
      {{"FONTNAME", "Spectrum.font", "FILE", file}, kListingSpectrum, "", platform::RETURN_OK},
      {{"FILE=" + file}, kListingPlain, "", platform::RETURN_OK},
      {{file, "FONTNAME", "Topaz", "FONTSIZE", "64"}, kListingPlain, "", platform::RETURN_OK},
      {{"NIL:"}, "", "", platform::RETURN_OK},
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
  zxtest::MemoryInput in(file + " FONTNAME Spectrum\n");
  zxtest::MemoryOutput out;
  zxtest::MemoryOutput err;
  EXPECT_EQ(RunMultiview({"?"}, in.get(), out.get(), err.get(), ViewerMode::kTerminal),
            platform::RETURN_OK);
  EXPECT_EQ(out.Text(), "FILE/A,FONTNAME/K,FONTSIZE/K/N: " + std::string(kListingSpectrum));
  EXPECT_EQ(err.Text(), "");
}

TEST(MultiviewRunTest, TheTemporaryFolderName) {
  const auto host = platform::HostFileName("T:multiview-run-test.txt");
  ASSERT_TRUE(host.has_value());
  std::FILE* file = std::fopen(host->c_str(), "wb");
  ASSERT_NE(file, nullptr);
  std::fputs(kListing, file);
  std::fclose(file);
  const RunResult result = RunViewer({"T:multiview-run-test.txt", "FONTNAME", "spectrum"});
  std::remove(host->c_str());
  EXPECT_EQ(result.out, kListingSpectrum);
  EXPECT_EQ(result.code, platform::RETURN_OK);
}

// Runs a shell command line, with its output and error streams collected.
RunResult Shell(const zxtest::TempDir& dir, const std::string& command) {
  const std::string line =
      command + " >'" + dir.Path("stdout") + "' 2>'" + dir.Path("stderr") + "' </dev/null";
  const int status = std::system(line.c_str());
  return {zxtest::ReadFile(dir.Path("stdout")).value_or(""),
          zxtest::ReadFile(dir.Path("stderr")).value_or(""),
          WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

const std::string kMultiview = std::string(ZX_BIN_DIR) + "/multiview";
const std::string kQuenby = std::string(ZX_BIN_DIR) + "/quenby";

TEST(MultiviewProgramTest, WithoutADisplayTheExampleIsShownInTheTerminal) {
  zxtest::TempDir dir;
  const std::string listing = dir.Path("frog.txt");
  ASSERT_EQ(Shell(dir, kQuenby + " '" + ZX_SOURCE_DIR "/examples/frog.p' '" + listing + "'").code,
            0);
  const RunResult result = Shell(
      dir, "env -u DISPLAY '" + kMultiview + "' '" + listing + "' FONTNAME Spectrum FONTSIZE 8");
  EXPECT_EQ(result.code, 0);
  EXPECT_EQ(result.err, "");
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
  EXPECT_TRUE(result.out.ends_with("----- END OF LISTING -----\n"));
}

TEST(MultiviewProgramTest, ADisplayThatDoesNotAnswerFallsBackToTheTerminal) {
  zxtest::TempDir dir;
  const std::string listing = dir.Write("l.txt", kListing);
  const RunResult result =
      Shell(dir, "DISPLAY=:4097 '" + kMultiview + "' FONTNAME=Spectrum '" + listing + "'");
  EXPECT_EQ(result.code, 0);
  EXPECT_EQ(result.out, kListingSpectrum);
}

TEST(MultiviewProgramTest, AMissingFileIsAnErrorWhateverTheDisplay) {
  zxtest::TempDir dir;
  const RunResult result =
      Shell(dir, "DISPLAY=:4097 '" + kMultiview + "' '" + dir.Path("none.txt") + "'");
  EXPECT_EQ(result.code, platform::RETURN_ERROR);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err,
            "multiview: cannot show \"" + dir.Path("none.txt") + "\": No such file or directory\n");
}

}  // namespace
}  // namespace multiview

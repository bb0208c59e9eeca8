// Every listing quenby writes of the real-program corpus renders, in both
// fonts and through the whole terminal run.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "multiview/render.h"
#include "multiview/run.h"
#include "platform/dos/dos.h"
#include "testing/test_files.h"

namespace multiview {
namespace {

namespace fs = std::filesystem;

// Runs quenby on `program`, writing `listing`; its console goes to the null
// device. Returns its exit status, or -1.
int RunQuenby(const std::string& program, const std::string& listing) {
  const std::string quenby = std::string(ZX_BIN_DIR) + "/quenby";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  char* argv[] = {const_cast<char*>(quenby.c_str()), const_cast<char*>(program.c_str()),
                  const_cast<char*>(listing.c_str()), nullptr};
  pid_t pid;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  if (spawned != 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
    return -1;
  return WEXITSTATUS(status);
}

TEST(MultiviewCorpusTest, EveryQuenbyListingRenders) {
  const fs::path corpus = fs::path(ZX_CORPUS_DIR) / "zx81";
  if (!fs::is_directory(corpus))
    GTEST_SKIP() << "no corpus at " << corpus;
  std::vector<fs::path> programs;
  for (const auto& entry : fs::directory_iterator(corpus)) {
    if (entry.is_regular_file())
      programs.push_back(entry.path());
  }
  std::sort(programs.begin(), programs.end());
  ASSERT_FALSE(programs.empty());
  zxtest::TempDir dir;
  const std::string listing = dir.Path("listing.txt");
  std::size_t graphics = 0;
  for (const fs::path& program : programs) {
    SCOPED_TRACE(program.filename().string());
    std::remove(listing.c_str());
    ASSERT_NE(RunQuenby(program.string(), listing), -1);
    const auto bytes = zxtest::ReadFile(listing);
    ASSERT_TRUE(bytes.has_value());
    for (ViewerFont font : {ViewerFont::kSpectrum, ViewerFont::kPlain}) {
      const ViewerListing cells = RenderListing(*bytes, font);
      const auto line_ends =
          static_cast<std::size_t>(std::count(bytes->begin(), bytes->end(), '\n'));
      EXPECT_EQ(cells.lines.size(), line_ends + (!bytes->empty() && !bytes->ends_with('\n')));
      for (const auto& line : cells.lines) {
        for (const ViewerCell& cell : line)
          graphics += font == ViewerFont::kSpectrum && cell.graphic != nullptr;
      }
      EXPECT_FALSE(TerminalText(*bytes, font).empty());
    }
    zxtest::MemoryInput in("");
    zxtest::MemoryOutput out;
    zxtest::MemoryOutput err;
    EXPECT_EQ(RunMultiview({listing, "FONTNAME", "Spectrum", "FONTSIZE", "8"}, in.get(), out.get(),
                           err.get(), ViewerMode::kTerminal),
              platform::RETURN_OK);
    EXPECT_EQ(err.Text(), "");
  }
  EXPECT_GT(graphics, 0u);  // the corpus has block graphics
}

}  // namespace
}  // namespace multiview

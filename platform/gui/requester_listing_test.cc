/*
 * Checks the requester's listing against a real temporary folder and its path functions against
 * tables of names. The fixture fills the folder once for each test with plain files, icons, hidden
 * names, drawers and links, and the tests compare whole lists, so order, omissions and the drawer
 * flag are checked together. The path tests need no files, since those functions only handle text.
 */
#include "platform/gui/requester_listing.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/host_names.h"
#include "platform/shell/test_environment.h"
#include "testing/test_files.h"

namespace platform::gui {
namespace {

bool EndsInP(const std::string& name) {
  return name.size() >= 2 && name.compare(name.size() - 2, 2, ".p") == 0;
}
// Accepts any name, so what is missing from a list was left out by the hidden or icon rule.
bool Every(const std::string&) {
  return true;
}

// A drawer with files of every kind the list must sort or leave out.
class ListDrawerTest : public ::testing::Test {
 protected:
  // Uses the path of dir_, so dir_ must stay declared before runtime_: members are built in the
  // order of their declarations.
  ListDrawerTest() : runtime_("XDG_RUNTIME_DIR", dir_.path().c_str()) {
    for (const char* name : {"frog.p", "Apple.p", "apple.p", "notes.txt", "frog.info", "FROG.INFO",
                             ".hidden.p", "zebra.p"})
      dir_.Write(name, "x");
    // "old.p" is a drawer with a file's ending; it must be sorted among the drawers.
    for (const char* name : {"games", "Archive", ".config", "old.p"})
      mkdir(dir_.Path(name).c_str(), 0755);
    // One link leads to a drawer and must be listed as one; the next leads nowhere and must be
    // listed as a file.
    symlink("games", dir_.Path("linked").c_str());
    symlink("nothing", dir_.Path("dangling.p").c_str());
  }
  zxtest::TempDir dir_;
  platform::ScopedVariable runtime_;
};

TEST_F(ListDrawerTest, DrawersFirstThenMatchingFilesWithoutHiddenOnesOrIcons) {
  const std::vector<RequesterEntry> pFiles = {
      {"Archive", true},     {"games", true},    {"linked", true},
      {"old.p", true},       {"Apple.p", false}, {"apple.p", false},
      {"dangling.p", false}, {"frog.p", false},  {"zebra.p", false},
  };
  EXPECT_EQ(ListDrawer(dir_.path(), EndsInP, true), pFiles);
  // A trailing slash changes nothing, and neither does letting icons through, because EndsInP
  // refuses their names anyway.
  EXPECT_EQ(ListDrawer(dir_.path() + "/", EndsInP, false), pFiles);

  const std::vector<RequesterEntry> everything = {
      {"Archive", true},    {"games", true},    {"linked", true},      {"old.p", true},
      {"Apple.p", false},   {"apple.p", false}, {"dangling.p", false}, {"FROG.INFO", false},
      {"frog.info", false}, {"frog.p", false},  {"notes.txt", false},  {"zebra.p", false},
  };
  EXPECT_EQ(ListDrawer(dir_.path(), Every, false), everything);
  std::vector<RequesterEntry> noIcons = everything;
  // Entries 7 and 8 are "FROG.INFO" and "frog.info"; the end of the range, 9, is not erased.
  noIcons.erase(noIcons.begin() + 7, noIcons.begin() + 9);
  EXPECT_EQ(ListDrawer(dir_.path(), Every, true), noIcons);
}

TEST_F(ListDrawerTest, PlatformNamesAndUnreadableDrawers) {
  std::optional<std::string> t = TemporaryFolder();
  ASSERT_TRUE(t);
  // If creat fails it returns -1, which close refuses, so this one check covers both calls.
  ASSERT_EQ(close(creat((*t + "/frog.p").c_str(), 0644)), 0);
  EXPECT_EQ(ListDrawer("T:", EndsInP, true), (std::vector<RequesterEntry>{{"frog.p", false}}));
  EXPECT_EQ(ListDrawer(dir_.Path("missing"), Every, true), std::nullopt);
  // A plain file cannot be opened as a folder and gives the same result as a missing one.
  EXPECT_EQ(ListDrawer(dir_.Path("notes.txt"), Every, true), std::nullopt);
  {
    ScopedDirectory into(dir_.Path("games"));
    ASSERT_TRUE(into.ok());
    dir_.Write("games/here.p", "x");
    EXPECT_EQ(ListDrawer("", EndsInP, true), (std::vector<RequesterEntry>{{"here.p", false}}));
  }
}

TEST(RequesterPaths, JoinAndParent) {
  // In each row the first pair is the drawer and the name; the second holds the expected path and
  // an unused empty string.
  const std::pair<std::string, std::string> joins[][2] = {
      {{"/home/frog", "games"}, {"/home/frog/games", ""}},
      {{"/home/frog/", "games"}, {"/home/frog/games", ""}},
      {{"T:", "games"}, {"T:games", ""}},
      {{"", "games"}, {"games", ""}},
      {{"/", "tmp"}, {"/tmp", ""}},
      {{"/tmp", ""}, {"/tmp", ""}},
  };
  for (const auto& join : joins)
    EXPECT_EQ(JoinDrawer(join[0].first, join[0].second), join[1].first) << join[0].first;

  const std::pair<const char*, const char*> parents[] = {
      {"/home/frog/games", "/home/frog"},
      {"/home/frog/games/", "/home/frog"},
      {"/home", "/"},
      {"/", "/"},
      {"T:games/old", "T:games"},
      {"T:games", "T:"},
      {"T:", "T:"},
      {"games/old", "games"},
      {"games", ""},
      {"", ""},
  };
  for (const auto& [drawer, parent] : parents)
    EXPECT_EQ(ParentDrawer(drawer), parent) << drawer;
}

// The rows "../x.p" and "./a:b" show that dots are kept as typed, and that a colon after a slash
// belongs to the file name.
TEST(RequesterPaths, TypedNames) {
  struct Case {
    const char* drawer;
    const char* typed;
    RequesterChoice choice;
  } cases[] = {
      {"/home/frog", "frog.p", {"/home/frog", "frog.p"}},
      {"/home/frog", "/tmp/other/frog.p", {"/tmp/other", "frog.p"}},
      {"/home/frog", "/frog.p", {"/", "frog.p"}},
      {"/home/frog", "/tmp/other/", {"/tmp/other", ""}},
      {"/home/frog", "games/frog.p", {"/home/frog/games", "frog.p"}},
      {"/home/frog", "../x.p", {"/home/frog/..", "x.p"}},
      {"/home/frog", "T:frog.p", {"T:", "frog.p"}},
      {"/home/frog", "T:games/frog.p", {"T:games", "frog.p"}},
      {"/home/frog", "./a:b", {"/home/frog/.", "a:b"}},
      {"T:", "games/frog.p", {"T:games", "frog.p"}},
      {"", "frog.p", {"", "frog.p"}},
      {"/home/frog", "", {"/home/frog", ""}},
      {"/home/frog", "two words.p", {"/home/frog", "two words.p"}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ChoiceFromTypedName(c.drawer, c.typed), c.choice) << c.drawer << " " << c.typed;
}

}  // namespace
}  // namespace platform::gui

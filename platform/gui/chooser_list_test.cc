/*
 * Checks the file list's filtering on a temporary folder of real files, using FLTK widgets that
 * are never shown. The fixture writes the files first and skips the test when no display can be
 * had. Each test then loads the folder through a filter, removes the icons and compares the
 * remaining names as a set, so the listing's order does not matter.
 */
#include "platform/gui/chooser_list.h"

// Google Test first: the toolkit's headers bring in X11's macros (None).
#include <FL/Fl_File_Browser.H>
#include <FL/Fl_Group.H>
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/gui/file_patterns.h"
#include "platform/gui/test_display.h"
#include "testing/test_files.h"

namespace platform::gui {
namespace {

std::set<std::string> Names(Fl_File_Browser& list) {
  std::set<std::string> names;
  for (int line = 1; line <= list.size(); ++line)
    names.insert(list.text(line));
  return names;
}

class ChooserListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!EnsureTestDisplay())
      GTEST_SKIP() << "no display and no Xvfb";
  }
  ChooserListTest() {
    for (const char* name : {"frog.p", "FROG.P", "x.81", "a.O", "b.info", "C.INFO", "a.txt"})
      folder_.Write(name, std::string("x"));
  }
  zxtest::TempDir folder_;
};

TEST_F(ChooserListTest, InputPatternShowsProgramsInAnyCase) {
  Fl_Group window(0, 0, 200, 200);
  Fl_File_Browser list(0, 0, 200, 200);
  window.end();
  const std::string glob = GlobFromPlatformPattern("#?.(p|81|o)");
  list.filter(glob.c_str());
  list.load(folder_.path().c_str());
  RemoveIcons(&list);
  std::set<std::string> names = Names(list);
  // FLTK lists the parent folder as well, which is not one of the fixture's files.
  names.erase("../");
  EXPECT_EQ(names, (std::set<std::string>{"frog.p", "FROG.P", "x.81", "a.O"}));
  EXPECT_EQ(FindFileList(&window), &list);
}

TEST_F(ChooserListTest, RejectIconsHidesInfoFiles) {
  Fl_File_Browser list(0, 0, 200, 200);
  list.filter("*");
  list.load(folder_.path().c_str());
  std::set<std::string> before = Names(list);
  // Proves that the filter let both icons in, so their absence below is the work of RemoveIcons.
  EXPECT_EQ(before.count("b.info") + before.count("C.INFO"), 2u);
  RemoveIcons(&list);
  std::set<std::string> names = Names(list);
  names.erase("../");
  EXPECT_EQ(names, (std::set<std::string>{"frog.p", "FROG.P", "x.81", "a.O", "a.txt"}));
}

}  // namespace
}  // namespace platform::gui

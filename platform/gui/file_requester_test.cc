#include "platform/gui/file_requester.h"

// Google Test first: the toolkit's headers bring in X11's macros (None).
#include <gtest/gtest.h>
// The toolkit's headers after it.
#include <FL/Fl.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Window.H>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "platform/gui/test_display.h"
#include "platform/shell/test_environment.h"
#include "testing/test_files.h"

namespace platform::gui {
namespace {

const FileRequesterSettings INPUT = {"Select file...", "#?.(p|81|o)", true, false};
const FileRequesterSettings OUTPUT = {"Select output file...", "", true, true};

// A drawer with programs in any case, icons, other files, a hidden file and
// a drawer, and another drawer beside it.
class FileRequesterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!EnsureTestDisplay())
      GTEST_SKIP() << "no display and no Xvfb";
  }
  FileRequesterTest() {
    mkdir(root_.Path("drawer").c_str(), 0755);
    mkdir(root_.Path("drawer/games").c_str(), 0755);
    mkdir(root_.Path("other").c_str(), 0755);
    for (const char* name : {"frog.p", "FROG.P", "x.81", "a.O", "b.info", "C.INFO", "a.txt",
                             ".hidden.p", "games/old.p"})
      root_.Write(std::string("drawer/") + name, "x");
    root_.Write("other/far.p", "x");
  }
  std::string Drawer() const { return root_.Path("drawer"); }
  // Types `text` into `field` and presses Return, as the user does.
  static void TypeAndReturn(Fl_Input* field, const std::string& text) {
    field->value(text.c_str());
    field->do_callback();
  }

  zxtest::TempDir root_;
};

TEST_F(FileRequesterTest, ListsDrawersAndTheProgramsThePatternAcceptsInAnyCase) {
  FileRequesterWindow input(INPUT, Drawer(), "");
  EXPECT_EQ(input.ShownList(),
            (std::vector<std::string>{"games\tDrawer", "a.O", "FROG.P", "frog.p", "x.81"}));
  EXPECT_STREQ(input.patternField()->value(), "#?.(p|81|o)");
  EXPECT_EQ(input.drawerField()->value(), Drawer());
  EXPECT_STREQ(input.window()->label(), "Select file...");
  // Without a pattern every file but the icons and the hidden ones.
  FileRequesterWindow output(OUTPUT, Drawer(), "frog.81");
  EXPECT_EQ(output.ShownList(), (std::vector<std::string>{"games\tDrawer", "a.O", "a.txt", "FROG.P",
                                                          "frog.p", "x.81"}));
  EXPECT_STREQ(output.patternField()->value(), "#?");
  EXPECT_STREQ(output.fileField()->value(), "frog.81");
  // A new pattern, typed and entered.
  TypeAndReturn(output.patternField(), "#?.txt");
  EXPECT_EQ(output.ShownList(), (std::vector<std::string>{"games\tDrawer", "a.txt"}));
  EXPECT_EQ(output.pattern(), "#?.txt");
  EXPECT_STREQ(output.fileField()->value(), "frog.81");
  EXPECT_FALSE(output.done());
}

// What Return in the File field chooses, for each kind of name typed.
TEST_F(FileRequesterTest, TypedNamesChooseFilesWhereverTheyLie) {
  struct Case {
    std::string typed;
    bool done;
    std::string drawer;
    std::string file;
  } cases[] = {
      {"frog.p", true, Drawer(), "frog.p"},
      {root_.Path("other/far.p"), true, root_.Path("other"), "far.p"},
      {root_.Path("other/new.p"), true, root_.Path("other"), "new.p"},  // need not exist
      {"games/old.p", true, Drawer() + "/games", "old.p"},
      {"", true, Drawer(), ""},
      // A drawer, by any of these names, is entered, not chosen.
      {root_.Path("other"), false, root_.Path("other"), ""},
      {root_.Path("other") + "/", false, root_.Path("other"), ""},
      {"games", false, Drawer() + "/games", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    FileRequesterWindow requester(INPUT, Drawer(), "");
    TypeAndReturn(requester.fileField(), c.typed);
    EXPECT_EQ(requester.done(), c.done);
    EXPECT_EQ(requester.confirmed(), c.done);
    EXPECT_EQ(requester.drawer(), c.drawer);
    EXPECT_EQ(requester.file(), c.file);
    if (!c.done) {
      EXPECT_EQ(requester.drawerField()->value(), c.drawer);
    }
  }
}

TEST_F(FileRequesterTest, DrawersParentAndTheList) {
  FileRequesterWindow requester(INPUT, Drawer(), "");
  // A drawer typed into the Drawer field.
  TypeAndReturn(requester.drawerField(), root_.Path("other"));
  EXPECT_EQ(requester.ShownList(), (std::vector<std::string>{"far.p"}));
  // Parent, then a double click on "drawer".
  requester.Parent();
  EXPECT_EQ(requester.drawerField()->value(), root_.path());
  EXPECT_EQ(requester.ShownList(), (std::vector<std::string>{"drawer\tDrawer", "other\tDrawer"}));
  requester.PickEntry(0, false);  // one click on a drawer does nothing
  EXPECT_EQ(requester.drawerField()->value(), root_.path());
  requester.PickEntry(0, true);
  EXPECT_EQ(requester.drawerField()->value(), Drawer());
  // One click on a file puts its name in the File field; a double click
  // chooses it.
  requester.PickEntry(3, false);
  EXPECT_STREQ(requester.fileField()->value(), "frog.p");
  EXPECT_FALSE(requester.done());
  requester.PickEntry(1, true);
  EXPECT_TRUE(requester.confirmed());
  EXPECT_EQ(requester.drawer(), Drawer());
  EXPECT_EQ(requester.file(), "a.O");
}

TEST_F(FileRequesterTest, CancelAndAnEmptyDrawer) {
  FileRequesterWindow cancelled(INPUT, Drawer(), "frog.p");
  cancelled.Cancel();
  EXPECT_TRUE(cancelled.done());
  EXPECT_FALSE(cancelled.confirmed());
  // An empty drawer is the current directory, shown as its full path; one
  // that cannot be read lists nothing.
  ScopedDirectory into(root_.Path("other"));
  ASSERT_TRUE(into.ok());
  FileRequesterWindow here(INPUT, "", "");
  EXPECT_EQ(here.drawerField()->value(), platform::CurrentDirectory());
  EXPECT_EQ(here.ShownList(), (std::vector<std::string>{"far.p"}));
  TypeAndReturn(here.drawerField(), root_.Path("missing"));
  EXPECT_TRUE(here.ShownList().empty());
}

// No display needed.
TEST(ShownName, HoldsNoControlCharacters) {
  const std::pair<std::string, std::string> cases[] = {
      {"frog.p", "frog.p"},
      {"tab\there", "tab?here"},
      {"line\nfeed\x7F", "line?feed?"},
      {"\x1B]0;title\x07", "?]0;title?"},
      {"caf\xC3\xA9.p", "caf\xC3\xA9.p"},        // UTF-8 stays
      {"\xC2\x85next", "?next"},                 // U+0085, a C1 control
      {"pound\xA3.p", "pound?.p"},               // not UTF-8
      {"cut\xE2\x82", "cut??"},                  // a sequence cut short
      {"\xF0\x9F\xAE\x8E", "\xF0\x9F\xAE\x8E"},  // U+1FB8E
  };
  for (const auto& [name, shown] : cases)
    EXPECT_EQ(ShownName(name), shown) << name;
}

}  // namespace
}  // namespace platform::gui

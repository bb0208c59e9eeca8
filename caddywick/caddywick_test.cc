#include "caddywick/caddywick.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/gui/scripted.h"
#include "platform/gui/workbench.h"
#include "platform/host_names.h"
#include "platform/shell/test_environment.h"
#include "testing/run_program.h"
#include "testing/test_files.h"

namespace {

using platform::gui::ASLFR_DoSaveMode;
using platform::gui::ASLFR_InitialPattern;
using platform::gui::ASLFR_RejectIcons;
using platform::gui::ASLFR_TitleText;
using platform::gui::BUTTON_KIND;
using platform::gui::CYCLE_KIND;
using platform::gui::GTCY_Active;
using platform::gui::GTCY_Labels;
using platform::gui::GTTX_Border;
using platform::gui::HostWorkbenchStart;
using platform::gui::RequesterAnswer;
using platform::gui::ScriptedMessage;
using platform::gui::ScriptedPlatform;
using platform::gui::TagItem;
using platform::gui::TEXT_KIND;
using Options = ScriptedPlatform::Options;

constexpr char TEMP_REQUEST_NONE[] = "";
// These texts are compared whole with what the requester showed, line feeds included, so a change
// of wording or of a line break in the program has to be made here too.
constexpr char NO_INPUT[] = "Input file does not exist!";
constexpr char LIST_FAILED[] = "List utility did not\ncomplete successfully";
constexpr char CONVERSION_FAILED[] = "Conversion did not\ncomplete successfully";

// A failing getcwd gives an empty string instead of ending the test, so the comparison made by the
// caller is what reports it.
std::string CurrentDirectory() {
  char buffer[PATH_MAX];
  return getcwd(buffer, sizeof buffer) != nullptr ? buffer : "";
}

// Every test gets its own T: folder (inside a scratch folder) and a scratch
// folder for its files.
class CaddywickTest : public ::testing::Test {
 protected:
  // The variable is set while the fixture is constructed, before a test body or SetUp can ask for
  // a host name under T:, so TempFile, TFolder and Create all resolve inside the scratch folder.
  CaddywickTest() : runtime_("XDG_RUNTIME_DIR", scratch_.path().c_str()) {}

  // The host path of the temporary file.
  std::string TempFile() const { return *platform::HostFileName(CADDYWICK_TEMP_FILE); }
  std::string TFolder() const { return *platform::TemporaryFolder(); }

  // Runs the program on `platform` from a shell (no Workbench message).
  int Run(ScriptedPlatform& platform) { return RunCaddywick(platform.exec(), nullptr); }

  // Texts of the requesters shown, in order.
  static std::vector<std::string> Requests(const ScriptedPlatform& platform) {
    // Only the texts are kept, so a test can compare count, order and wording in one step; an
    // empty vector means that no requester appeared.
    std::vector<std::string> texts;
    for (const auto& request : platform.requests())
      texts.push_back(request.text);
    return texts;
  }

  // The calls from the first one that starts with `first` on.
  static std::vector<std::string> CallsFrom(const ScriptedPlatform& platform,
                                            const std::string& first) {
    const auto& calls = platform.calls();
    for (std::size_t i = 0; i < calls.size(); ++i) {
      // rfind with position 0 can match only at the very start, which makes this a prefix test:
      // "CurrentDir" finds a line that begins with it, but not one that has it further on.
      if (calls[i].rfind(first, 0) == 0)
        return std::vector<std::string>(calls.begin() + static_cast<long>(i), calls.end());
    }
    // Without a match the result is empty, so a caller that indexes into it must first make sure
    // that the call took place.
    return {};
  }

  // A listing or conversion tool that writes its output: creates the host
  // file of `name`.
  static void Create(const std::string& name) {
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // on disk when Create returns and the program's existence test can see it. A file already
    // there is overwritten.
    std::ofstream(*platform::HostFileName(name)) << "output";
  }

  // The order of these two members matters: scratch_ is constructed first because runtime_ takes
  // its path, and it is destroyed last, so the folder outlives the variable that names it.
  zxtest::TempDir scratch_;
  platform::ScopedVariable runtime_;
};

// ---------------------------------------------------------------------------
// Layout and start-up

struct LayoutCase {
  // One screen font with the sizes it must lead to. The numbers are written out by hand rather
  // than taken from CaddywickLayout, so an error in its formulas cannot hide in the expectation.
  int fontHeight;
  int gadgetHeight;
  int innerHeight;
  int rowOffsets[4];  // row tops less topBorder
};

// Inherits the fixture for its T: folder and the parameter interface for its LayoutCase, so each
// font height gets a full run of the program with a fresh scratch folder.
class LayoutTest : public CaddywickTest, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(LayoutTest, GadgetsAndWindowFollowTheScreenFont) {
  const LayoutCase& c = GetParam();
  Options options;
  options.fontHeight = c.fontHeight;
  options.wBorTop = 3;
  ScriptedPlatform platform(options);
  ASSERT_EQ(Run(platform), CADDYWICK_OK);
  // The title bar ends at the screen's border plus the font height plus 1: with a border of 3 that
  // is 12 for a font of 8 and 17 for a font of 13. The row offsets count from here.
  const int topBorder = 3 + c.fontHeight + 1;

  // The entries stand in the order in which the platform lists the gadgets, which is not the order
  // of their IDs: View (5) comes before Convert (3) and Direction (4). A gadget moved in the
  // program's creation order has to move here as well. The last two columns are the left edge and
  // the row, counted from 1.
  struct Expected {
    std::uint16_t id;
    std::uint32_t kind;
    const char* label;
    int left;
    int row;
  } expected[] = {
      {GID_INPUT, BUTTON_KIND, "Input", 10, 1},     {GID_MACHINE, CYCLE_KIND, "", 10, 3},
      {GID_INPUT_NAME, TEXT_KIND, " ", 90, 1},      {GID_VIEW, BUTTON_KIND, "View", 90, 3},
      {GID_CONVERT, BUTTON_KIND, "Convert", 90, 4}, {GID_DIRECTION, CYCLE_KIND, "", 10, 4},
      {GID_OUTPUT, BUTTON_KIND, "Output", 10, 2},   {GID_OUTPUT_NAME, TEXT_KIND, "", 90, 2},
  };
  const auto& gadgets = platform.gadgets();
  // Fatal on purpose: the loop indexes expected with the same i, and a ninth gadget would read
  // past its eight entries.
  ASSERT_EQ(gadgets.size(), 8u);
  for (std::size_t i = 0; i < gadgets.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(gadgets[i].id, expected[i].id);
    EXPECT_EQ(gadgets[i].kind, expected[i].kind);
    EXPECT_EQ(gadgets[i].label, expected[i].label);
    EXPECT_EQ(gadgets[i].left, expected[i].left);
    // Rows count from 1 and rowOffsets from 0. View is in row 3, so with a font of 8 its top is 12
    // + 28 = 40.
    EXPECT_EQ(gadgets[i].top, topBorder + c.rowOffsets[expected[i].row - 1]);
    EXPECT_EQ(gadgets[i].width, 80);
    EXPECT_EQ(gadgets[i].height, c.gadgetHeight);
    // Must stop the test on null, because the next line reads through the pointer.
    ASSERT_NE(gadgets[i].textAttr, nullptr);
    EXPECT_EQ(gadgets[i].textAttr->ta_YSize, c.fontHeight);
    // Compares the pointers, not the contents: the gadgets have to share a single font
    // description.
    EXPECT_EQ(gadgets[i].textAttr, gadgets[0].textAttr);
    EXPECT_NE(gadgets[i].visualInfo, nullptr);
    EXPECT_EQ(gadgets[i].flags, 0u);
    EXPECT_EQ(gadgets[i].userData, nullptr);
  }
  const auto& tags = platform.windowTags();
  // Five tags with values come first, then six switches that are simply on. The checks below go by
  // position, so a tag inserted in the middle shifts all those after it.
  ASSERT_EQ(tags.size(), 11u);
  EXPECT_EQ(tags[0].ti_Tag, platform::gui::WA_InnerWidth);
  EXPECT_EQ(tags[0].ti_Data, 170);
  EXPECT_EQ(tags[1].ti_Tag, platform::gui::WA_InnerHeight);
  EXPECT_EQ(tags[1].ti_Data, c.innerHeight);
  EXPECT_EQ(tags[2].ti_Tag, platform::gui::WA_IDCMP);
  // The set of events the window asks for is pinned as one number; listening for a further event
  // changes it.
  EXPECT_EQ(tags[2].ti_Data, 0x344);
  EXPECT_EQ(tags[3].ti_Tag, platform::gui::WA_Gadgets);
  EXPECT_NE(tags[3].ti_Data, 0);
  EXPECT_EQ(tags[4].ti_Tag, platform::gui::WA_Title);
  // A tag carries its value as an integer, so the title's address is cast back and the characters
  // are compared, not the address.
  EXPECT_STREQ(reinterpret_cast<const char*>(tags[4].ti_Data), "Caddywick");
  const std::uint32_t flagTags[] = {platform::gui::WA_DragBar,      platform::gui::WA_DepthGadget,
                                    platform::gui::WA_CloseGadget,  platform::gui::WA_Activate,
                                    platform::gui::WA_NewLookMenus, platform::gui::WA_AutoAdjust};
  for (std::size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(tags[5 + i].ti_Tag, flagTags[i]);
    EXPECT_EQ(tags[5 + i].ti_Data, 1);
  }
}

// For a font of 8 the gadget height is 8 + 4 = 12, the inner height 4 * (8 + 6) = 56, and the rows
// are 4 + 8 = 12 apart, starting one gap of 4 down: 4, 16, 28, 40. For 13 the same sums give 17,
// 76 and steps of 17. The second height catches sizes that were fixed for one font.
INSTANTIATE_TEST_SUITE_P(FontHeights, LayoutTest,
                         ::testing::Values(LayoutCase{8, 12, 56, {4, 16, 28, 40}},
                                           LayoutCase{13, 17, 76, {4, 21, 38, 55}}));

TEST_F(CaddywickTest, GadgetTagsAndRequesterTags) {
  ScriptedPlatform platform(Options{});
  ASSERT_EQ(Run(platform), CADDYWICK_OK);
  for (const auto& gadget : platform.gadgets()) {
    SCOPED_TRACE(gadget.id);
    if (gadget.kind == TEXT_KIND) {
      ASSERT_EQ(gadget.tags.size(), 1u);
      EXPECT_EQ(gadget.tags[0].ti_Tag, GTTX_Border);
      EXPECT_EQ(gadget.tags[0].ti_Data, 1);
    } else if (gadget.kind == CYCLE_KIND) {
      ASSERT_GE(gadget.tags.size(), 1u);
      EXPECT_EQ(gadget.tags[0].ti_Tag, GTCY_Labels);
      auto labels = reinterpret_cast<const char* const*>(gadget.tags[0].ti_Data);
      if (gadget.id == GID_MACHINE) {
        EXPECT_STREQ(labels[0], "ZX80");
        EXPECT_STREQ(labels[1], "ZX81");
        ASSERT_EQ(gadget.tags.size(), 2u);
        EXPECT_EQ(gadget.tags[1].ti_Tag, GTCY_Active);
        EXPECT_EQ(gadget.tags[1].ti_Data, 1);
      } else {
        EXPECT_STREQ(labels[0], "P -> 81");
        EXPECT_STREQ(labels[1], "81 -> P");
        EXPECT_EQ(gadget.tags.size(), 1u);
      }
      EXPECT_EQ(labels[2], nullptr);
    } else {
      EXPECT_TRUE(gadget.tags.empty());
    }
  }
  auto input = platform.RequesterTags("Select file...");
  ASSERT_EQ(input.size(), 3u);
  EXPECT_EQ(input[0].ti_Tag, ASLFR_TitleText);
  EXPECT_EQ(input[1].ti_Tag, ASLFR_RejectIcons);
  EXPECT_EQ(input[1].ti_Data, 1);
  EXPECT_EQ(input[2].ti_Tag, ASLFR_InitialPattern);
  EXPECT_STREQ(reinterpret_cast<const char*>(input[2].ti_Data), "#?.(p|81|p81|o|80)");
  auto output = platform.RequesterTags("Select output file...");
  ASSERT_EQ(output.size(), 3u);
  EXPECT_EQ(output[1].ti_Tag, ASLFR_RejectIcons);
  EXPECT_EQ(output[2].ti_Tag, ASLFR_DoSaveMode);
  EXPECT_EQ(output[2].ti_Data, 1);
}

// Where `call` comes in the trace: its first and its last place, or npos.
std::size_t FirstPlace(const std::vector<std::string>& calls, const std::string& call) {
  // Compares whole trace lines, unlike CallsFrom, which looks for a prefix. The npos returned for
  // a missing call is the largest size_t, so "x comes before it" would hold for a call that never
  // happened; that is why places are first checked against npos or their calls are counted.
  auto found = std::find(calls.begin(), calls.end(), call);
  return found == calls.end() ? std::string::npos : static_cast<std::size_t>(found - calls.begin());
}
std::size_t LastPlace(const std::vector<std::string>& calls, const std::string& call) {
  // Searches from the back and turns the reverse distance into a forward index: in ten calls, a
  // match two steps from the end gives 10 - 1 - 2 = 7.
  auto found = std::find(calls.rbegin(), calls.rend(), call);
  return found == calls.rend()
             ? std::string::npos
             : calls.size() - 1 - static_cast<std::size_t>(found - calls.rbegin());
}

// Only the orders that matter are pinned: each library is opened before its
// interface is taken and closed after it is dropped; the gadgets are made
// before the window that shows them and freed after it has closed; the
// temporary file is deleted after the last command and the window, by the
// last DOS call before DOS itself goes; everything is given back.
TEST_F(CaddywickTest, StartUpAndCleanUpKeepTheOrdersThatMatter) {
  scratch_.Write("frog.p", std::string("program"));
  ScriptedPlatform platform(Options{});
  platform.QueueAnswer({scratch_.path(), "frog.p"});
  platform.Queue({ScriptedMessage::GadgetUp(GID_INPUT)});
  platform.Queue({ScriptedMessage::GadgetUp(GID_VIEW)});
  platform.Queue({ScriptedMessage::CloseWindow()});
  // Plays the lister: the temporary file appears only when Quenby runs. Without it View would stop
  // at its failure requester, no viewer would start, and the check for an empty requester list
  // would fail.
  platform.OnCommand([](const std::string& line) {
    if (line.rfind("Quenby", 0) == 0)
      Create(CADDYWICK_TEMP_FILE);
  });
  ASSERT_EQ(Run(platform), CADDYWICK_OK);
  EXPECT_FALSE(platform.scriptRanOut());
  const std::vector<std::string>& calls = platform.calls();
  constexpr std::size_t none = std::string::npos;

  const struct {
    const char* name;
    int version;
  } libraries[] = {{"graphics.library", 39},
                   {"dos.library", 39},
                   {"intuition.library", 39},
                   {"gadtools.library", 37},
                   {"asl.library", 37}};
  for (const auto& library : libraries) {
    SCOPED_TRACE(library.name);
    const std::string name = library.name;
    // Builds the trace line, such as "OpenLibrary dos.library 39", so the version asked for is
    // checked together with the name.
    const std::string open = "OpenLibrary " + name + " " + std::to_string(library.version);
    // Exactly one open and one close per library: a second open without its own close would leave
    // the library in use, and a missing close would slip through the order checks below.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), open), 1);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "CloseLibrary " + name), 1);
    const std::size_t got = FirstPlace(calls, "GetInterface " + name + " main 1");
    const std::size_t dropped = FirstPlace(calls, "DropInterface " + name);
    ASSERT_NE(got, none);
    ASSERT_NE(dropped, none);
    EXPECT_LT(FirstPlace(calls, open), got);
    EXPECT_LT(dropped, FirstPlace(calls, "CloseLibrary " + name));
  }
  // Three buffers of 1024 characters, each with one more byte for the end mark. Every one must be
  // given back, so the frees are counted too.
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "AllocVec 1025"), 3);
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "FreeVec"), 3);

  const std::size_t context = FirstPlace(calls, "CreateContext");
  const std::size_t opened = FirstPlace(calls, "OpenWindowTagList");
  const std::size_t closed = FirstPlace(calls, "CloseWindow");
  const std::size_t freed = FirstPlace(calls, "FreeGadgets");
  ASSERT_NE(opened, none);
  ASSERT_NE(closed, none);
  ASSERT_NE(freed, none);
  EXPECT_LT(FirstPlace(calls, "LockPubScreen "), context);
  for (int id = 0; id < CADDYWICK_GADGET_COUNT; ++id) {
    SCOPED_TRACE(id);
    const std::size_t made = FirstPlace(calls, "CreateGadgetA " + std::to_string(id));
    ASSERT_NE(made, none);
    // Each gadget is made between the context and the window, so the chain is complete when the
    // window takes it over.
    EXPECT_LT(context, made);
    EXPECT_LT(made, opened);
  }
  EXPECT_LT(closed, freed);
  EXPECT_LT(closed, FirstPlace(calls, "UnlockPubScreen "));

  const std::size_t deleted = FirstPlace(calls, "DeleteFile T:caddywick.temp");
  ASSERT_NE(deleted, none);
  EXPECT_LT(closed, deleted);
  // The viewer is the last command of this run and reads the temporary file, so the file may go
  // only after that command has come back.
  EXPECT_LT(LastPlace(calls, "SystemTagList " + platform.commands().back()), deleted);
  // Everything after the deletion is pinned line by line. DOS has to outlive the deletion because
  // it performs it, and graphics, opened before DOS, is closed after it. The other three libraries
  // must be gone by this point.
  const std::vector<std::string> after(calls.begin() + static_cast<long>(deleted) + 1, calls.end());
  EXPECT_EQ(after, (std::vector<std::string>{
                       "DropInterface dos.library", "CloseLibrary dos.library",
                       "DropInterface graphics.library", "CloseLibrary graphics.library"}));

  EXPECT_EQ(platform.outstanding(), 0);
  EXPECT_TRUE(platform.requests().empty());
  EXPECT_FALSE(zxtest::FileExists(TempFile()));
}

// Libraries that cannot be opened, memory that runs out, objects that cannot
// be had: the requester (if any), the full clean-up, the return code.
TEST_F(CaddywickTest, StartUpFailures) {
  // One way for start-up to fail, the requester it must bring up and the return code. The text in
  // what also takes part in the logic below, so it is more than a label for failures.
  struct Case {
    const char* what;
    Options options;
    const char* request;
    int code;
  };
  // Sets the version the platform offers for one library; the cases use 0 for a library that is
  // missing.
  auto version = [](const char* name, int v) {
    Options options;
    options.libraryVersions[name] = v;
    return options;
  };
  // Makes the n-th allocation fail. With 1 nothing has been allocated yet; with 3 two buffers are
  // already held and have to be freed on the way out.
  auto allocation = [](int n) {
    Options options;
    options.failAllocation = n;
    return options;
  };
  Options noScreen, noWindow, noRequester;
  noScreen.failScreen = true;
  noWindow.failWindow = true;
  noRequester.failRequester = true;
  // Only graphics, dos and intuition lead to code 10, and silently, while a missing gadtools or
  // asl library shows a requester and still returns 0. The gadtools pair of 36 and 37 pins the
  // limit from both sides: 37 is enough.
  const Case cases[] = {
      {"graphics missing", version("graphics.library", 0), TEMP_REQUEST_NONE, 10},
      {"graphics too old", version("graphics.library", 38), TEMP_REQUEST_NONE, 10},
      {"dos too old", version("dos.library", 38), TEMP_REQUEST_NONE, 10},
      {"intuition too old", version("intuition.library", 38), TEMP_REQUEST_NONE, 10},
      {"gadtools too old", version("gadtools.library", 36),
       "Unable to open\ngadtools.library\nv37 or greater", 0},
      {"gadtools of 37", version("gadtools.library", 37), TEMP_REQUEST_NONE, 0},
      {"asl missing", version("asl.library", 0), "Unable to open\nasl.library\nv37 or greater", 0},
      {"first buffer", allocation(1), "Not enough memory!", 0},
      {"third buffer", allocation(3), "Not enough memory!", 0},
      {"no screen", noScreen, TEMP_REQUEST_NONE, 0},
      {"no window", noWindow, TEMP_REQUEST_NONE, 0},
      {"no requester", noRequester, TEMP_REQUEST_NONE, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A temporary file left from before goes on every path with DOS open.
    Create(CADDYWICK_TEMP_FILE);
    ScriptedPlatform platform(c.options);
    EXPECT_EQ(Run(platform), c.code);
    // Must hold for every case: whatever had been opened or allocated before the failure is given
    // back.
    EXPECT_EQ(platform.outstanding(), 0);
    if (c.request[0] == '\0') {
      EXPECT_TRUE(platform.requests().empty());
    } else {
      ASSERT_EQ(platform.requests().size(), 1u);
      EXPECT_EQ(platform.requests()[0].text, c.request);
      EXPECT_EQ(platform.requests()[0].title, "Caddywick");
      EXPECT_EQ(platform.requests()[0].buttons, "OK");
      // The start-up requesters come before there is a window to attach them to.
      EXPECT_FALSE(platform.requests()[0].hadWindow);
    }
    // Decided by the names of the cases, so renaming one of these three, or adding another that
    // fails before DOS is open, means changing this too. An intuition library that is too old is
    // not among them: DOS is open by then, and the file is deleted although the code is 10.
    const bool dosOpened = std::string(c.what) != "graphics missing" &&
                           std::string(c.what) != "graphics too old" &&
                           std::string(c.what) != "dos too old";
    // Deleting a file needs DOS. Where DOS could not be opened the old file stays, and the next
    // round simply writes over it.
    EXPECT_EQ(zxtest::FileExists(TempFile()), !dosOpened);
    // Nothing of the window was made unless the run got that far.
    if (c.code == 10 || c.request[0] != '\0') {
      EXPECT_TRUE(platform.gadgets().empty());
    }
  }
}

TEST_F(CaddywickTest, WorkbenchStartRunsInTheProgramDrawer) {
  zxtest::TempDir drawer;
  const std::string before = CurrentDirectory();
  auto start = HostWorkbenchStart::ForProgram(drawer.Path("caddywick"));
  ScriptedPlatform platform(Options{});
  std::string during;
  platform.QueueAnswer({drawer.path(), "frog.p"});
  platform.QueueAnswer({drawer.path(), "frog.81"});
  drawer.Write("frog.p", std::string("x"));
  platform.Queue({ScriptedMessage::GadgetUp(GID_INPUT)});
  platform.Queue({ScriptedMessage::GadgetUp(GID_CONVERT)});
  platform.OnCommand([&during](const std::string&) { during = CurrentDirectory(); });
  ASSERT_EQ(RunCaddywick(platform.exec(), start->message()), CADDYWICK_OK);
  EXPECT_EQ(std::filesystem::canonical(during), std::filesystem::canonical(drawer.path()));
  EXPECT_EQ(CurrentDirectory(), before);
  EXPECT_EQ(std::count(platform.calls().begin(), platform.calls().end(), "CurrentDir"), 2);
  // The drawer is entered after the requesters, before the screen is locked.
  auto fromDrawer = CallsFrom(platform, "CurrentDir");
  EXPECT_EQ(fromDrawer[1], "LockPubScreen ");
  // It is left first at clean-up, before the temporary file is looked for.
  const auto& calls = platform.calls();
  auto last = std::find(calls.rbegin(), calls.rend(), "CurrentDir");
  ASSERT_NE(last, calls.rend());
  ASSERT_NE(last, calls.rbegin());
  EXPECT_EQ(*(last - 1), "Lock T:caddywick.temp");
}

}  // namespace

namespace {

TEST_F(CaddywickTest, ShellStartLeavesTheCurrentDirectory) {
  zxtest::TempDir drawer;
  ScriptedPlatform shell(Options{});
  ASSERT_EQ(Run(shell), CADDYWICK_OK);
  EXPECT_EQ(std::count(shell.calls().begin(), shell.calls().end(), "CurrentDir"), 0);

  // A Workbench argument without a name (or without a lock) is left alone.
  auto start = HostWorkbenchStart::ForProgram(drawer.Path("caddywick"));
  // The message is changed in place before the run. The lock is still there, which shows that a
  // lock without a name is not enough for the program to enter the drawer.
  start->message()->sm_ArgList[0].wa_Name = nullptr;
  ScriptedPlatform nameless(Options{});
  ASSERT_EQ(RunCaddywick(nameless.exec(), start->message()), CADDYWICK_OK);
  EXPECT_EQ(std::count(nameless.calls().begin(), nameless.calls().end(), "CurrentDir"), 0);
}

// ---------------------------------------------------------------------------
// The actions

// The command lines of View and Convert for each setting of the cycle
// gadgets. View lists into the temporary file; Convert, with no output
// chosen, asks for one first (here the user names frog.out).
TEST_F(CaddywickTest, CommandLinesForEachCycleSetting) {
  const std::string input = scratch_.Write("frog.p", std::string("program"));
  const std::string output = scratch_.Path("frog.out");
  struct Case {
    std::vector<ScriptedMessage> clicks;
    std::vector<std::string> commands;
  } cases[] = {
      {{ScriptedMessage::GadgetUp(GID_VIEW)},
       {"Quenby >NIL: \"" + input + "\" \"T:caddywick.temp\"",
        "SYS:Utilities/MultiView \"T:caddywick.temp\" FONTNAME Spectrum FONTSIZE 8 TITLE "
        "\"frog.p\""}},
      {{ScriptedMessage::GadgetUp(GID_MACHINE, 0), ScriptedMessage::GadgetUp(GID_VIEW)},
       {"Varrick >NIL: \"" + input + "\" \"T:caddywick.temp\"",
        "SYS:Utilities/MultiView \"T:caddywick.temp\" FONTNAME Spectrum FONTSIZE 8 TITLE "
        "\"frog.p\""}},
      {{ScriptedMessage::GadgetUp(GID_MACHINE, 0), ScriptedMessage::GadgetUp(GID_MACHINE, 1),
        ScriptedMessage::GadgetUp(GID_VIEW)},
       {"Quenby >NIL: \"" + input + "\" \"T:caddywick.temp\"",
        "SYS:Utilities/MultiView \"T:caddywick.temp\" FONTNAME Spectrum FONTSIZE 8 TITLE "
        "\"frog.p\""}},
      {{ScriptedMessage::GadgetUp(GID_CONVERT)},
       {"Tamsel >NIL: \"" + input + "\" \"" + output + "\" P"}},
      {{ScriptedMessage::GadgetUp(GID_DIRECTION, 1), ScriptedMessage::GadgetUp(GID_CONVERT)},
       {"Tamsel >NIL: \"" + input + "\" \"" + output + "\" 81"}},
      // The machine choice does not touch Convert, nor the direction View.
      {{ScriptedMessage::GadgetUp(GID_MACHINE, 0), ScriptedMessage::GadgetUp(GID_VIEW),
        ScriptedMessage::GadgetUp(GID_DIRECTION, 1), ScriptedMessage::GadgetUp(GID_CONVERT)},
       {"Varrick >NIL: \"" + input + "\" \"T:caddywick.temp\"",
        "SYS:Utilities/MultiView \"T:caddywick.temp\" FONTNAME Spectrum FONTSIZE 8 TITLE "
        "\"frog.p\"",
        "Tamsel >NIL: \"" + input + "\" \"" + output + "\" 81"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.commands[0]);
    std::remove(output.c_str());
    ScriptedPlatform platform(Options{});
    platform.QueueAnswer({scratch_.path(), "frog.p"});
    platform.QueueAnswer({scratch_.path(), "frog.out"});
    platform.Queue({ScriptedMessage::GadgetUp(GID_INPUT)});
    for (const ScriptedMessage& click : c.clicks)
      platform.Queue({click});
    platform.OnCommand([&output](const std::string& line) {
      if (line.rfind("Tamsel", 0) == 0)
        std::ofstream(output) << "converted";
      else if (line.rfind("SYS:", 0) != 0)
        Create(CADDYWICK_TEMP_FILE);
    });
    ASSERT_EQ(Run(platform), CADDYWICK_OK);
    EXPECT_EQ(platform.commands(), c.commands);
    EXPECT_TRUE(platform.requests().empty());
    EXPECT_FALSE(zxtest::FileExists(TempFile()));
    EXPECT_EQ(platform.outstanding(), 0);
  }
}

// Once chosen, the output is used by every View and Convert and kept at
// exit; the temporary file is not used any more.
TEST_F(CaddywickTest, ChosenOutputIsUsedAndKept) {
  const std::string input = scratch_.Write("frog.p", std::string("program"));
  ScriptedPlatform platform(Options{});
  platform.QueueAnswer({scratch_.path(), "frog.p"});
  platform.QueueAnswer({scratch_.path() + "/", "frog.txt"});
  platform.Queue({ScriptedMessage::GadgetUp(GID_INPUT)});
  platform.Queue({ScriptedMessage::GadgetUp(GID_VIEW)});
  platform.Queue({ScriptedMessage::GadgetUp(GID_OUTPUT)});
  platform.Queue({ScriptedMessage::GadgetUp(GID_VIEW)});
  platform.Queue({ScriptedMessage::GadgetUp(GID_VIEW)});
  const std::string output = scratch_.Path("frog.txt");
  platform.OnCommand([&output](const std::string& line) {
    if (line.find("frog.txt") != std::string::npos && line.rfind("SYS:", 0) != 0)
      std::ofstream(output) << "listing";
    else if (line.rfind("Quenby", 0) == 0)
      Create(CADDYWICK_TEMP_FILE);
  });
  ASSERT_EQ(Run(platform), CADDYWICK_OK);
  const std::string viewer =
      "SYS:Utilities/MultiView \"" + output + "\" FONTNAME Spectrum FONTSIZE 8 TITLE \"frog.p\"";
  const std::vector<std::string> expected = {
      "Quenby >NIL: \"" + input + "\" \"T:caddywick.temp\"",
      "SYS:Utilities/MultiView \"T:caddywick.temp\" FONTNAME Spectrum FONTSIZE 8 TITLE "
      "\"frog.p\"",
      "Quenby >NIL: \"" + input + "\" \"" + output + "\"",
      viewer,
      "Quenby >NIL: \"" + input + "\" \"" + output + "\"",
      viewer,
  };
  EXPECT_EQ(platform.commands(), expected);
  EXPECT_EQ(platform.fileRequests(),
            (std::vector<std::string>{"Select file...", "Select output file..."}));
  EXPECT_EQ(platform.TextAtClose(GID_INPUT_NAME), "frog.p");
  EXPECT_EQ(platform.TextAtClose(GID_OUTPUT_NAME), "frog.txt");
  EXPECT_TRUE(zxtest::FileExists(output));
  // The first View went into the temporary file, which goes at exit.
  EXPECT_FALSE(zxtest::FileExists(TempFile()));
  // The second View made frog.txt, so the third rewrites it without asking.
  EXPECT_TRUE(platform.requests().empty());
}

// Failures judged by the existence test alone: the requester, what is
// started, the pointer around it all.
TEST_F(CaddywickTest, FailureRequesters) {
  const std::string input = scratch_.Write("frog.p", std::string("program"));
  struct Case {
    const char* what;
    std::string drawer;
    std::string file;
    std::uint16_t action;
    bool toolWrites;
    bool tempBefore;
    std::vector<std::string> requests;
    std::size_t commands;
  } cases[] = {
      {"View, no such input", scratch_.path(), "gone.p", GID_VIEW, true, false, {NO_INPUT}, 0},
      {"Convert, no such input",
       scratch_.path(),
       "gone.p",
       GID_CONVERT,
       true,
       false,
       {NO_INPUT},
       0},
      {"lister writes nothing",
       scratch_.path(),
       "frog.p",
       GID_VIEW,
       false,
       false,
       {LIST_FAILED},
       1},
      {"converter writes nothing",
       scratch_.path(),
       "frog.p",
       GID_CONVERT,
       false,
       false,
       {CONVERSION_FAILED},
       1},
      {"earlier listing counts", scratch_.path(), "frog.p", GID_VIEW, false, true, {}, 2},
      // Convert asks for its output (the user names frog.81); an earlier
      // one is replaced only after the user said so.
      {"earlier output counts",
       scratch_.path(),
       "frog.p",
       GID_CONVERT,
       false,
       true,
       {"Replace frog.81?"},
       1},
      // A drawer passes the existence test; the tool then fails on it.
      {"drawer as input", scratch_.path(), "", GID_VIEW, false, false, {LIST_FAILED}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // View lists into the temporary file, Convert into the file it asks for.
    const std::string output =
        c.action == GID_VIEW ? std::string(CADDYWICK_TEMP_FILE) : scratch_.Path("frog.81");
    std::remove(scratch_.Path("frog.81").c_str());
    if (c.tempBefore)
      Create(output);
    ScriptedPlatform platform(Options{});
    platform.QueueAnswer({c.drawer, c.file});
    platform.QueueAnswer({scratch_.path(), "frog.81"});
    platform.QueueChoice(1);
    platform.Queue({ScriptedMessage::GadgetUp(GID_INPUT)});
    platform.Queue({ScriptedMessage::GadgetUp(c.action)});
    platform.OnCommand([&c, &output](const std::string&) {
      if (c.toolWrites)
        Create(output);
    });
    ASSERT_EQ(Run(platform), CADDYWICK_OK);
    EXPECT_EQ(Requests(platform), c.requests);
    EXPECT_EQ(platform.commands().size(), c.commands);
    EXPECT_EQ(platform.pointer(), (std::vector<std::string>{"busy", "normal"}));
    for (const auto& request : platform.requests()) {
      EXPECT_TRUE(request.busyPointer);
      EXPECT_FALSE(request.hadWindow);
    }
    EXPECT_FALSE(zxtest::FileExists(TempFile()));
  }
}

// What a stand-in tool does to the output file before it returns.
enum class ToolWrites {
  kNothing,
  kNewFile,      // writes "listing" into a file that was not there
  kNewDate,      // rewrites the same bytes in place, one second later
  kReplacement,  // puts another file of the same size and date in its place
  kOtherSize,    // rewrites it in place with more bytes, the date kept
};

// The modification time every earlier output is given.
constexpr struct timespec EARLIER_DATE = {1000000000, 0};

// Sets the access and the modification time alike. It returns nothing because a fatal assertion
// needs a void function, and a failure here leaves only this helper; the calling test goes on.
void SetDate(const std::string& path, struct timespec date) {
  const struct timespec times[2] = {date, date};
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

// Each kind of write differs from the earlier file in one respect, so that every sign of a change
// is tested alone. The date is set after the stream has closed, because writing would move it
// again.
void DoTool(ToolWrites writes, const std::string& output) {
  switch (writes) {
    case ToolWrites::kNothing:
      break;
    case ToolWrites::kNewFile:
      std::ofstream(output) << "listing";
      break;
    case ToolWrites::kNewDate:
      // The same seven bytes as before in the same file, so that the date, one second later, is
      // all that tells them apart.
      std::ofstream(output) << "earlier";
      SetDate(output, {EARLIER_DATE.tv_sec + 1, 0});
      break;
    case ToolWrites::kReplacement: {
      // "another" has seven bytes like "earlier", and its date is set equal before the rename,
      // which keeps it. Size and modification time therefore match, and only the identity of the
      // file shows that it was replaced.
      const std::string fresh = output + ".new";
      std::ofstream(fresh) << "another";
      SetDate(fresh, EARLIER_DATE);
      ASSERT_EQ(std::rename(fresh.c_str(), output.c_str()), 0);
      break;
    }
    case ToolWrites::kOtherSize:
      // Opening the stream empties the existing file but keeps its identity, and the old date is
      // put back. What remains is the size: 16 bytes instead of 7.
      std::ofstream(output) << "earlier and more";
      SetDate(output, EARLIER_DATE);
      break;
  }
}

// View and Convert judged by the tool's return code and by what became of
// the output: the state of the output before the command (nothing, an
// earlier file, a drawer) against the state after.
TEST_F(CaddywickTest, ResultsAreJudgedByReturnCodeAndOutput) {
  scratch_.Write("frog.p", std::string("program"));
  enum class Before { kNothing, kEarlierFile, kDrawer };
  struct Case {
    const char* what;
    std::uint16_t action;
    Before before;
    int code;
    ToolWrites writes;
    std::vector<std::string> requests;
    std::size_t commands;  // 2: the lister and the viewer
  } cases[] = {
      {"listed", GID_VIEW, Before::kNothing, 0, ToolWrites::kNewFile, {}, 2},
      {"invalid program listed", GID_VIEW, Before::kNothing, 1, ToolWrites::kNewFile, {}, 2},
      {"earlier listing rewritten later",
       GID_VIEW,
       Before::kEarlierFile,
       1,
       ToolWrites::kNewDate,
       {},
       2},
      {"earlier listing replaced",
       GID_VIEW,
       Before::kEarlierFile,
       1,
       ToolWrites::kReplacement,
       {},
       2},
      {"earlier listing resized", GID_VIEW, Before::kEarlierFile, 1, ToolWrites::kOtherSize, {}, 2},
      {"earlier listing untouched, lister failed",
       GID_VIEW,
       Before::kEarlierFile,
       1,
       ToolWrites::kNothing,
       {LIST_FAILED},
       1},
      {"earlier listing untouched, lister not started",
       GID_VIEW,
       Before::kEarlierFile,
       -1,
       ToolWrites::kNothing,
       {LIST_FAILED},
       1},
      {"earlier listing untouched, lister content",
       GID_VIEW,
       Before::kEarlierFile,
       0,
       ToolWrites::kNothing,
       {},
       2},
      {"lister failed, nothing written",
       GID_VIEW,
       Before::kNothing,
       1,
       ToolWrites::kNothing,
       {LIST_FAILED},
       1},
      {"output is a drawer", GID_VIEW, Before::kDrawer, 0, ToolWrites::kNothing, {LIST_FAILED}, 1},
      {"converted", GID_CONVERT, Before::kNothing, 0, ToolWrites::kNewFile, {}, 1},
      {"converted over an earlier output",
       GID_CONVERT,
       Before::kEarlierFile,
       0,
       ToolWrites::kNewDate,
       {},
       1},
      {"converter failed after writing",
       GID_CONVERT,
       Before::kNothing,
       1,
       ToolWrites::kNewFile,
       {CONVERSION_FAILED},
       1},
      {"converter refused, earlier output",
       GID_CONVERT,
       Before::kEarlierFile,
       10,
       ToolWrites::kNothing,
       {CONVERSION_FAILED},
       1},
      {"converter not started",
       GID_CONVERT,
       Before::kNothing,
       -1,
       ToolWrites::kNothing,
       {CONVERSION_FAILED},
       1},
      {"converter content, output a drawer",
       GID_CONVERT,
       Before::kDrawer,
       0,
       ToolWrites::kNothing,
       {CONVERSION_FAILED},
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    zxtest::TempDir outputs;
    const std::string output = outputs.Path("out");
    if (c.before == Before::kEarlierFile) {
      std::ofstream(output) << "earlier";
      SetDate(output, EARLIER_DATE);
    } else if (c.before == Before::kDrawer) {
      ASSERT_EQ(mkdir(output.c_str(), 0755), 0);
    }
    Options options;
    options.commandReturnCode = [&c](const std::string& line) {
      return line.rfind("SYS:", 0) == 0 ? 0 : c.code;
    };
    ScriptedPlatform platform(options);
    platform.QueueAnswer({scratch_.path(), "frog.p"});
    platform.QueueAnswer({outputs.path(), "out"});
    platform.Queue({ScriptedMessage::GadgetUp(GID_INPUT)});
    platform.Queue({ScriptedMessage::GadgetUp(GID_OUTPUT)});
    platform.Queue({ScriptedMessage::GadgetUp(c.action)});
    platform.OnCommand([&c, &output](const std::string& line) {
      if (line.rfind("SYS:", 0) != 0)
        DoTool(c.writes, output);
    });
    // An earlier file is asked about first; the user lets it be replaced.
    platform.QueueChoice(1);
    std::vector<std::string> requests = c.requests;
    if (c.before == Before::kEarlierFile)
      requests.insert(requests.begin(), "Replace out?");
    ASSERT_EQ(Run(platform), CADDYWICK_OK);
    EXPECT_EQ(Requests(platform), requests);
    EXPECT_EQ(platform.commands().size(), c.commands);
    if (c.commands == 2) {
      EXPECT_EQ(platform.commands()[1], "SYS:Utilities/MultiView \"" + output +
                                            "\" FONTNAME Spectrum FONTSIZE 8 TITLE \"frog.p\"");
    }
    EXPECT_EQ(platform.outstanding(), 0);
  }
}

// ---------------------------------------------------------------------------
// No file is lost: the question before a replacement, the output a Convert
// asks for, what the title says, the machine an input's name sets

constexpr char VIEWER_OF_FROG[] = "\" FONTNAME Spectrum FONTSIZE 8 TITLE \"frog.p\"";

// Before a View or a Convert replaces a file this run did not write with
// the same action, the user is asked; Cancel keeps the file untouched.
TEST_F(CaddywickTest, AFileIsReplacedOnlyAfterTheUserSaidSo) {
  const std::string input = scratch_.Write("frog.p", std::string("program"));
  const std::string output = scratch_.Path("frog.81");
  const std::string convert = "Tamsel >NIL: \"" + input + "\" \"" + output + "\" P";
  const std::string list = "Quenby >NIL: \"" + input + "\" \"" + output + "\"";
  const std::string view = "SYS:Utilities/MultiView \"" + output + VIEWER_OF_FROG;
  struct Case {
    const char* what;
    const char* before;  // the output's bytes at start; null: no such file
    std::vector<std::uint16_t> actions;
    std::vector<std::int32_t> choices;
    std::vector<std::string> requests;
    std::vector<std::string> commands;
    std::vector<std::string> titles;
    std::string after;  // the output's bytes at the end
  } cases[] = {
      {"View over the snapshot this run converted, Cancel",
       nullptr,
       {GID_CONVERT, GID_VIEW},
       {0},
       {"Replace frog.81?"},
       {convert},
       {"Caddywick: created frog.81", "Caddywick", "Caddywick: kept frog.81"},
       "snapshot"},
      {"View over the snapshot this run converted, Replace",
       nullptr,
       {GID_CONVERT, GID_VIEW},
       {1},
       {"Replace frog.81?"},
       {convert, list, view},
       {"Caddywick: created frog.81", "Caddywick", "Caddywick: listed frog.p in frog.81"},
       "listing"},
      {"Convert over a file of before, Cancel",
       "earlier",
       {GID_CONVERT},
       {0},
       {"Replace frog.81?"},
       {},
       {"Caddywick: kept frog.81"},
       "earlier"},
      {"Convert over a file of before, Replace",
       "earlier",
       {GID_CONVERT},
       {1},
       {"Replace frog.81?"},
       {convert},
       {"Caddywick: replaced frog.81"},
       "snapshot"},
      {"View over a file of before, Cancel",
       "earlier",
       {GID_VIEW},
       {0},
       {"Replace frog.81?"},
       {},
       {"Caddywick: kept frog.81"},
       "earlier"},
      {"Convert twice: the second replaces its own snapshot",
       nullptr,
       {GID_CONVERT, GID_CONVERT},
       {},
       {},
       {convert, convert},
       {"Caddywick: created frog.81", "Caddywick", "Caddywick: replaced frog.81"},
       "snapshot"},
      {"View twice: the second replaces its own listing",
       nullptr,
       {GID_VIEW, GID_VIEW},
       {},
       {},
       {list, view, list, view},
       {"Caddywick: listed frog.p in frog.81", "Caddywick", "Caddywick: listed frog.p in frog.81"},
       "listing"},
      {"Convert over the listing this run wrote, Cancel",
       nullptr,
       {GID_VIEW, GID_CONVERT},
       {0},
       {"Replace frog.81?"},
       {list, view},
       {"Caddywick: listed frog.p in frog.81", "Caddywick", "Caddywick: kept frog.81"},
       "listing"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::remove(output.c_str());
    if (c.before != nullptr)
      std::ofstream(output) << c.before;
    ScriptedPlatform platform(Options{});
    platform.QueueAnswer({scratch_.path(), "frog.p"});
    platform.QueueAnswer({scratch_.path(), "frog.81"});
    platform.Queue({ScriptedMessage::GadgetUp(GID_INPUT)});
    platform.Queue({ScriptedMessage::GadgetUp(GID_OUTPUT)});
    for (std::uint16_t action : c.actions)
      platform.Queue({ScriptedMessage::GadgetUp(action)});
    for (std::int32_t choice : c.choices)
      platform.QueueChoice(choice);
    platform.OnCommand([&output](const std::string& line) {
      if (line.rfind("Tamsel", 0) == 0)
        std::ofstream(output) << "snapshot";
      else if (line.rfind("Quenby", 0) == 0)
        std::ofstream(output) << "listing";
    });
    ASSERT_EQ(Run(platform), CADDYWICK_OK);
    EXPECT_EQ(Requests(platform), c.requests);
    for (const auto& request : platform.requests()) {
      EXPECT_EQ(request.title, "Caddywick");
      EXPECT_EQ(request.buttons, "Replace|Cancel");
    }
    EXPECT_EQ(platform.commands(), c.commands);
    EXPECT_EQ(platform.windowTitles(), c.titles);
    EXPECT_EQ(zxtest::ReadFile(output), c.after);
    EXPECT_EQ(platform.outstanding(), 0);
  }
}

// A file this run wrote and someone changed since is asked about again.
TEST_F(CaddywickTest, AFileChangedSinceThisRunWroteItIsAskedAbout) {
  const std::string input = scratch_.Write("frog.p", std::string("program"));
  const std::string output = scratch_.Path("frog.txt");
  ScriptedPlatform platform(Options{});
  platform.QueueAnswer({scratch_.path(), "frog.p"});
  platform.QueueAnswer({scratch_.path(), "frog.txt"});
  platform.Queue({ScriptedMessage::GadgetUp(GID_INPUT)});
  platform.Queue({ScriptedMessage::GadgetUp(GID_OUTPUT)});
  platform.Queue({ScriptedMessage::GadgetUp(GID_VIEW)});
  platform.Queue({ScriptedMessage::GadgetUp(GID_VIEW)});
  // While the viewer shows the listing, the user edits and saves it.
  platform.OnCommand([&output](const std::string& line) {
    if (line.rfind("Quenby", 0) == 0)
      std::ofstream(output) << "listing";
    else
      std::ofstream(output) << "listing and the user's notes";
  });
  ASSERT_EQ(Run(platform), CADDYWICK_OK);
  EXPECT_EQ(Requests(platform), (std::vector<std::string>{"Replace frog.txt?"}));
  EXPECT_EQ(platform.commands().size(), 2u);
  EXPECT_EQ(zxtest::ReadFile(output), "listing and the user's notes");
}

// Convert with no output chosen opens the Output requester first, in the
// input's drawer on the input's name with the converted extension (in the
// case of the input's). Cancel converts nothing and leaves the output
// unchosen; a confirmed name is the output from then on.
TEST_F(CaddywickTest, ConvertWithoutOutputAsksForOne) {
  struct Case {
    const char* input;
    std::uint16_t direction;
    const char* proposed;
    bool confirmed;
    const char* switchName;
  } cases[] = {
      {"frog.p", 0, "frog.81", true, "P"},      {"HELP.P", 0, "HELP.81", true, "P"},
      {"frog.81", 1, "frog.p", true, "81"},     {"FROG.81", 1, "FROG.P", true, "81"},
      {"frog.p81", 0, "frog.81", true, "P"},    {"frog", 0, "frog.81", true, "P"},
      {"frog.p", 0, "frog.81", false, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    const std::string input = scratch_.Write(c.input, std::string("program"));
    const std::string output = scratch_.Path(c.proposed);
    std::remove(output.c_str());
    ScriptedPlatform platform(Options{});
    platform.QueueAnswer({scratch_.path(), c.input});
    platform.QueueAnswer({scratch_.path(), c.proposed, c.confirmed});
    platform.Queue({ScriptedMessage::GadgetUp(GID_INPUT)});
    platform.Queue({ScriptedMessage::GadgetUp(GID_DIRECTION, c.direction)});
    platform.Queue({ScriptedMessage::GadgetUp(GID_CONVERT)});
    // A second Convert does not ask again once a name was given.
    platform.Queue({ScriptedMessage::GadgetUp(GID_CONVERT)});
    platform.OnCommand([&output](const std::string&) { std::ofstream(output) << "snapshot"; });
    ASSERT_EQ(Run(platform), CADDYWICK_OK);
    const std::vector<std::string> opened = {"Select file...", "Select output file..."};
    const std::vector<std::string> cancelled = {"Select file...", "Select output file...",
                                                "Select output file..."};
    EXPECT_EQ(platform.fileRequests(), c.confirmed ? opened : cancelled);
    ASSERT_GE(platform.requestedFiles().size(), 2u);
    EXPECT_EQ(platform.requestedFiles()[1], c.proposed);
    EXPECT_EQ(platform.requestedDrawers()[1], scratch_.path());
    if (c.confirmed) {
      const std::string line = "Tamsel >NIL: \"" + input + "\" \"" + output + "\" " + c.switchName;
      EXPECT_EQ(platform.commands(), (std::vector<std::string>{line, line}));
      EXPECT_EQ(platform.TextAtClose(GID_OUTPUT_NAME), c.proposed);
      EXPECT_EQ(
          platform.windowTitles(),
          (std::vector<std::string>{std::string("Caddywick: created ") + c.proposed, "Caddywick",
                                    std::string("Caddywick: replaced ") + c.proposed}));
    } else {
      EXPECT_TRUE(platform.commands().empty());
      EXPECT_TRUE(platform.windowTitles().empty());
      EXPECT_FALSE(zxtest::FileExists(output));
    }
    EXPECT_TRUE(platform.requests().empty());
    EXPECT_FALSE(zxtest::FileExists(TempFile()));
    std::remove(input.c_str());
  }
}

// Choosing an input sets the machine by its extension, in any case: .o and
// .80 the ZX80, .p, .81 and .p81 the ZX81; the cycle gadget shows it; any
// other name leaves the choice, and the user can still change it.
TEST_F(CaddywickTest, TheInputsExtensionSetsTheMachine) {
  struct Case {
    std::vector<const char*> inputs;
    std::vector<ScriptedMessage> clicks;  // after the inputs
    std::vector<std::string> cycleShown;
    const char* lister;
  } cases[] = {
      {{"frog.o"}, {}, {"1:active 0"}, "Varrick"},
      {{"FROG.80"}, {}, {"1:active 0"}, "Varrick"},
      {{"frog.p"}, {}, {}, "Quenby"},
      {{"frog.o", "frog.P81"}, {}, {"1:active 0", "1:active 1"}, "Quenby"},
      {{"frog.o", "frog.81"}, {}, {"1:active 0", "1:active 1"}, "Quenby"},
      {{"frog.o", "frog.txt"}, {}, {"1:active 0"}, "Varrick"},
      {{"frog.o"}, {ScriptedMessage::GadgetUp(GID_MACHINE, 1)}, {"1:active 0"}, "Quenby"},
      {{"o"}, {}, {}, "Quenby"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.inputs.back());
    ScriptedPlatform platform(Options{});
    for (const char* name : c.inputs) {
      scratch_.Write(name, std::string("program"));
      platform.QueueAnswer({scratch_.path(), name});
      platform.Queue({ScriptedMessage::GadgetUp(GID_INPUT)});
    }
    for (const ScriptedMessage& click : c.clicks)
      platform.Queue({click});
    platform.Queue({ScriptedMessage::GadgetUp(GID_VIEW)});
    ASSERT_EQ(Run(platform), CADDYWICK_OK);
    std::vector<std::string> cycle;
    for (const std::string& shown : platform.shownTexts()) {
      if (shown.rfind("1:", 0) == 0)
        cycle.push_back(shown);
    }
    EXPECT_EQ(cycle, c.cycleShown);
    ASSERT_FALSE(platform.commands().empty());
    EXPECT_EQ(platform.commands()[0].substr(0, platform.commands()[0].find(' ')), c.lister);
  }
}

// A Workbench start opens both file requesters in the home folder (HOME);
// a start from a shell, or one without a HOME that fits the buffer, in the
// current directory (an empty drawer).
TEST_F(CaddywickTest, RequestersOfAWorkbenchStartOpenAtHome) {
  zxtest::TempDir drawer;
  // 1025 characters, one more than a buffer holds, so this is the shortest HOME that has to be
  // turned down.
  const std::string longHome(CADDYWICK_BUFFER_SIZE + 1, 'h');
  struct Case {
    const char* what;
    bool workbench;
    const char* home;  // null: not set
    std::string drawer;
  } cases[] = {
      {"Workbench start", true, "/home/frog", "/home/frog"},
      {"shell start", false, "/home/frog", ""},
      {"Workbench start, no HOME", true, nullptr, ""},
      {"Workbench start, empty HOME", true, "", ""},
      {"Workbench start, HOME too long", true, longHome.c_str(), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    platform::ScopedVariable home("HOME", c.home);
    // The message is made for the shell case as well, but not passed on, so the two starts differ
    // in nothing else.
    auto start = HostWorkbenchStart::ForProgram(drawer.Path("caddywick"));
    ScriptedPlatform platform(Options{});
    // No answers are queued, so each requester is left without a choice. Input is opened twice to
    // show that the cancelled first time does not move its drawer.
    platform.Queue({ScriptedMessage::GadgetUp(GID_INPUT)});
    platform.Queue({ScriptedMessage::GadgetUp(GID_OUTPUT)});
    platform.Queue({ScriptedMessage::GadgetUp(GID_INPUT)});
    ASSERT_EQ(RunCaddywick(platform.exec(), c.workbench ? start->message() : nullptr),
              CADDYWICK_OK);
    // Nothing was confirmed: each requester opens where it started.
    EXPECT_EQ(platform.requestedDrawers(),
              (std::vector<std::string>{c.drawer, c.drawer, c.drawer}));
    for (const char* title : {"Select file...", "Select output file..."}) {
      const auto tags = platform.RequesterTags(title);
      const bool hasDrawer = std::any_of(tags.begin(), tags.end(), [](const TagItem& tag) {
        // Looks for the tag itself: without a usable home the program has to leave the tag out,
        // not pass it with an empty drawer.
        return tag.ti_Tag == platform::gui::ASLFR_InitialDrawer;
      });
      EXPECT_EQ(hasDrawer, !c.drawer.empty()) << title;
    }
    // The command buffer that carried HOME holds nothing of it afterwards:
    // a cancelled Input leaves an empty path.
    EXPECT_EQ(platform.TextAtClose(GID_INPUT_NAME), c.drawer.empty() ? "" : "frog");
  }
}

TEST_F(CaddywickTest, ViewAtOnceListsTheCurrentDirectory) {
  ScriptedPlatform platform(Options{});
  platform.Queue({ScriptedMessage::GadgetUp(GID_VIEW)});
  ASSERT_EQ(Run(platform), CADDYWICK_OK);
  // With no input chosen the path is empty and still passes the existence test, so the lister is
  // started with an empty argument instead of the missing input being reported. Nothing is
  // written, hence the list failure below.
  EXPECT_EQ(platform.commands(),
            (std::vector<std::string>{"Quenby >NIL: \"\" \"T:caddywick.temp\""}));
  EXPECT_EQ(Requests(platform), (std::vector<std::string>{LIST_FAILED}));
}

// The drawer and file fields joined as the platform joins them; the text
// gadget shows the last part; a cancelled requester rebuilds the path from
// the fields it kept.
TEST_F(CaddywickTest, ChooseFileJoinsDrawerAndFile) {
  std::filesystem::create_directory(TFolder() + "/games");
  Create("T:games/frog.p");
  Create("T:frog.p");
  struct Case {
    std::vector<RequesterAnswer> answers;
    std::string path;
    std::string shown;
  } cases[] = {
      {{{"T:games", "frog.p"}}, "T:games/frog.p", "frog.p"},
      {{{"T:", "frog.p"}}, "T:frog.p", "frog.p"},
      {{{"T:games/", "frog.p"}}, "T:games/frog.p", "frog.p"},
      {{{"T:games", "frog.p"}, {"", "", false}}, "T:games/frog.p", "frog.p"},
      {{{"T:games", "frog.p"}, {"T:", "frog.p"}}, "T:frog.p", "frog.p"},
      {{{"T:games", ""}}, "T:games", "games"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    ScriptedPlatform platform(Options{});
    for (const auto& answer : c.answers) {
      platform.QueueAnswer(answer);
      platform.Queue({ScriptedMessage::GadgetUp(GID_INPUT)});
    }
    platform.Queue({ScriptedMessage::GadgetUp(GID_VIEW)});
    ASSERT_EQ(Run(platform), CADDYWICK_OK);
    ASSERT_EQ(platform.commands().size(), 1u);
    EXPECT_EQ(platform.commands()[0], "Quenby >NIL: \"" + c.path + "\" \"T:caddywick.temp\"");
    EXPECT_EQ(platform.TextAtClose(GID_INPUT_NAME), c.shown);
    EXPECT_EQ(platform.shownTexts().size(), c.answers.size());
  }
}

TEST_F(CaddywickTest, TextGadgetKeepsAReferenceIntoThePath) {
  ScriptedPlatform platform(Options{});
  platform.QueueAnswer({"T:", "first.p"});
  platform.QueueAnswer({"T:", "second.p"});
  platform.Queue({ScriptedMessage::GadgetUp(GID_OUTPUT)});
  platform.Queue({ScriptedMessage::GadgetUp(GID_OUTPUT)});
  ASSERT_EQ(Run(platform), CADDYWICK_OK);
  // Each entry is a gadget ID and its new text; 7 is GID_OUTPUT_NAME. The input's gadget must not
  // be touched by a choice of output.
  EXPECT_EQ(platform.shownTexts(), (std::vector<std::string>{"7:first.p", "7:second.p"}));
  EXPECT_EQ(platform.TextAtClose(GID_OUTPUT_NAME), "second.p");
  EXPECT_EQ(platform.TextAtClose(GID_INPUT_NAME), "");
}

// ---------------------------------------------------------------------------
// The event loop

TEST_F(CaddywickTest, MessagesAreHandledOneAtATimeInOrder) {
  const std::string input = scratch_.Write("frog.p", std::string("program"));
  ScriptedPlatform platform(Options{});
  platform.QueueAnswer({scratch_.path(), "frog.p"});
  // Several messages at once: the loop takes them all, in order.
  platform.Queue({ScriptedMessage::GadgetUp(GID_INPUT),
                  ScriptedMessage::RefreshWindow(),
                  ScriptedMessage::GadgetUp(9),
                  {platform::gui::IDCMP_MENUPICK, 0, 0},
                  ScriptedMessage::GadgetUp(GID_VIEW)});
  int views = 0;
  // The extra click is posted only during the first viewer command; without the counter each
  // viewer would ask for another and the run would not end.
  platform.OnCommand([&platform, &views](const std::string& line) {
    if (line.rfind("Quenby", 0) == 0)
      Create(CADDYWICK_TEMP_FILE);
    // A click on View while the viewer is open waits for the viewer.
    if (line.rfind("SYS:", 0) == 0 && ++views == 1)
      platform.Post(ScriptedMessage::GadgetUp(GID_VIEW));
  });
  ASSERT_EQ(Run(platform), CADDYWICK_OK);
  const std::string list = "Quenby >NIL: \"" + input + "\" \"T:caddywick.temp\"";
  const std::string view =
      "SYS:Utilities/MultiView \"T:caddywick.temp\" FONTNAME Spectrum FONTSIZE 8 TITLE \"frog.p\"";
  // The second pair starts only after the first viewer has returned. Handled at once, the posted
  // click would have put a lister line before the first view was over.
  EXPECT_EQ(platform.commands(), (std::vector<std::string>{list, view, list, view}));
  auto refresh = CallsFrom(platform, "GT_BeginRefresh");
  ASSERT_GE(refresh.size(), 2u);
  // The end follows the beginning directly, so nothing is drawn or fetched while the refresh is
  // open.
  EXPECT_EQ(refresh[1], "GT_EndRefresh TRUE");
  EXPECT_EQ(platform.pointer(), (std::vector<std::string>{"busy", "normal", "busy", "normal"}));
  // Every message was replied, after its action.
  EXPECT_EQ(std::count(platform.calls().begin(), platform.calls().end(), "GT_ReplyIMsg"), 7);
}

TEST_F(CaddywickTest, NoMessageIsFetchedAfterTheCloseBox) {
  scratch_.Write("frog.p", std::string("program"));
  ScriptedPlatform platform(Options{});
  platform.QueueAnswer({scratch_.path(), "frog.p"});
  platform.Queue({ScriptedMessage::GadgetUp(GID_INPUT)});
  // Both messages arrive in one batch, so the click is already waiting when the close box is
  // handled. A loop that first emptied the port would still run the lister.
  platform.Queue({ScriptedMessage::CloseWindow(), ScriptedMessage::GadgetUp(GID_VIEW)});
  ASSERT_EQ(Run(platform), CADDYWICK_OK);
  EXPECT_TRUE(platform.commands().empty());
  // Shows that the close message ended the run, and not the end of the script.
  EXPECT_FALSE(platform.scriptRanOut());
  EXPECT_EQ(platform.outstanding(), 0);
}

}  // namespace

namespace {

// ---------------------------------------------------------------------------
// Command lines

TEST(BuildCommandLine, PutsEachPathInItsQuotedArgument) {
  // A star is doubled, a quote gets a star in front and a line feed becomes "*N", so a\"b turns
  // into a*\"b. The path \"%s\" shows that inserted text is not searched again for a place to
  // fill: it reaches the line as it is. Empty paths keep their quotes, so the argument is there
  // but empty.
  struct Case {
    const char* commandTemplate;
    std::string first;
    std::string second;
    std::string line;
  } cases[] = {
      {ZX81_LIST_TEMPLATE, "frog.p", "T:caddywick.temp",
       "Quenby >NIL: \"frog.p\" \"T:caddywick.temp\""},
      {ZX80_LIST_TEMPLATE, "", "", "Varrick >NIL: \"\" \"\""},
      {P_TO_81_TEMPLATE, "a\"b", "c*d", "Tamsel >NIL: \"a*\"b\" \"c**d\" P"},
      {FROM_81_TO_P_TEMPLATE, "line\nfeed", "%s", "Tamsel >NIL: \"line*Nfeed\" \"%s\" 81"},
      {VIEWER_TEMPLATE, "*\"*N", "frog\"s.p",
       "SYS:Utilities/MultiView \"***\"**N\" FONTNAME Spectrum FONTSIZE 8 TITLE \"frog*\"s.p\""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(BuildCommandLine(c.commandTemplate, c.first, c.second), c.line) << c.line;
}

TEST(BuildCommandLine, RefusesLinesLongerThanTheBuffer) {
  // The template has 22 characters, of which the two \"%s\" take 4, leaving 18. The first path is
  // then 1024 - 18 - 1 = 1005 long, and one more character fills the line to exactly 1024, which
  // is still allowed; two make 1025 and are refused.
  const std::size_t fixed = std::strlen(ZX81_LIST_TEMPLATE) - 4;
  const std::string fits(CADDYWICK_BUFFER_SIZE - fixed - 1, 'a');
  auto line = BuildCommandLine(ZX81_LIST_TEMPLATE, fits, "b");
  ASSERT_TRUE(line.has_value());
  EXPECT_EQ(line->size(), CADDYWICK_BUFFER_SIZE);
  EXPECT_FALSE(BuildCommandLine(ZX81_LIST_TEMPLATE, fits, "bb").has_value());
  // Escapes count: each "*" takes two characters of the line.
  const std::string stars((CADDYWICK_BUFFER_SIZE - fixed) / 2 + 1, '*');
  // 504 stars are escaped to 1008 characters, and with the 18 fixed ones the line has 1026.
  // Unescaped it would have 522 and fit, so the length has to be measured after the escaping.
  EXPECT_FALSE(BuildCommandLine(ZX81_LIST_TEMPLATE, stars, "").has_value());
}

// A platform name of exactly `length` characters under "T:", made of
// folders (created on the host) and a last part that is not created.
// Returns the drawer and the last part.
std::pair<std::string, std::string> LongName(std::size_t length) {
  std::string drawer = "T:";
  char letter = 'a';
  // Adds folders of 150 characters while more than 200 remain, so no part comes near the usual
  // limit of 255 bytes for a name. For 1000 the drawer grows from 2 to 153, 304 and so on up to
  // 908, and the last part gets the remaining 92.
  while (length - drawer.size() > 200) {
    std::string folder = drawer + std::string(150, letter++);
    // create_directory makes one level only, so each folder has to exist before the next one is
    // made inside it.
    std::filesystem::create_directory(*platform::HostFileName(folder));
    drawer = folder + "/";
  }
  // The slash is left out of the drawer because the caller or the platform puts it back when
  // joining: 907 + 1 + 92 = 1000. A bare \"T:\" has none to remove.
  return {drawer.substr(0, drawer.size() - (drawer.back() == '/' ? 1 : 0)),
          std::string(length - drawer.size(), 'z')};
}

// A drawer and file that do not fit leave the drawer alone in the path; a
// command line that would not fit is not run and the action's failure
// requester is shown (none for the viewer).
TEST_F(CaddywickTest, LongPathsNeverOverrunTheBuffers) {
  auto [drawer, folderName] = LongName(1000);
  const std::string longDrawer = drawer + "/" + folderName;
  std::filesystem::create_directory(*platform::HostFileName(longDrawer));
  for (std::uint16_t action : {GID_VIEW, GID_CONVERT}) {
    ScriptedPlatform platform(Options{});
    platform.QueueAnswer({longDrawer, std::string(30, 'f')});
    // Convert asks for its output first.
    platform.QueueAnswer({"T:", "out.81"});
    platform.Queue({ScriptedMessage::GadgetUp(GID_INPUT)});
    platform.Queue({ScriptedMessage::GadgetUp(action)});
    ASSERT_EQ(Run(platform), CADDYWICK_OK);
    EXPECT_EQ(platform.TextAtClose(GID_INPUT_NAME), folderName);
    EXPECT_TRUE(platform.commands().empty());
    EXPECT_EQ(Requests(platform),
              (std::vector<std::string>{action == GID_VIEW ? LIST_FAILED : CONVERSION_FAILED}));
  }

  // The lister's line fits, the viewer's does not: no viewer, no requester.
  Create("T:frog.p");
  const std::size_t viewerFixed = std::strlen(VIEWER_TEMPLATE) - 2;
  auto [outDrawer, outFile] = LongName(CADDYWICK_BUFFER_SIZE + 1 - viewerFixed);
  const std::string output = outDrawer + "/" + outFile;
  ScriptedPlatform platform(Options{});
  platform.QueueAnswer({"T:", "frog.p"});
  platform.QueueAnswer({outDrawer, outFile});
  platform.Queue({ScriptedMessage::GadgetUp(GID_INPUT)});
  platform.Queue({ScriptedMessage::GadgetUp(GID_OUTPUT)});
  platform.Queue({ScriptedMessage::GadgetUp(GID_VIEW)});
  platform.OnCommand([&output](const std::string&) { Create(output); });
  ASSERT_EQ(Run(platform), CADDYWICK_OK);
  EXPECT_EQ(platform.commands(),
            (std::vector<std::string>{"Quenby >NIL: \"T:frog.p\" \"" + output + "\""}));
  EXPECT_TRUE(platform.requests().empty());
}

// The arguments one probe run received, from its "probe.args" file.
std::vector<std::vector<std::string>> ProbeRuns(const std::string& file) {
  // Each argument is stored as its length, a colon and its bytes, and a line feed ends a run:
  // \"6:frog.p2:ab\" and a line feed give one run of frog.p and ab.
  std::vector<std::vector<std::string>> runs;
  std::string bytes = zxtest::ReadFile(file).value_or("");
  std::size_t at = 0;
  std::vector<std::string> run;
  while (at < bytes.size()) {
    // Looked at only between arguments. The bytes of an argument are skipped by their length, so a
    // line feed or a colon inside a name is not taken for a mark.
    if (bytes[at] == '\n') {
      runs.push_back(run);
      run.clear();
      ++at;
      continue;
    }
    std::size_t colon = bytes.find(':', at);
    std::size_t length = std::stoul(bytes.substr(at, colon - at));
    run.push_back(bytes.substr(colon + 1, length));
    at = colon + 1 + length;
  }
  return runs;
}

// Every byte a host file name may hold reaches the tool unchanged, through
// the escapes of the command line and the shell's reading of them.
TEST_F(CaddywickTest, EveryPathReachesTheToolAsOneArgument) {
  zxtest::TempDir tools;
  // The probe takes the lister's place under the lower-case name, while the command line begins
  // with \"Quenby\"; the test depends on the platform's shell finding the one for the other.
  ASSERT_EQ(symlink(ARGS_PROBE, tools.Path("quenby").c_str()), 0);
  // The bytes are split over two names of 126 and 128 characters. Together they would have 254,
  // and with \".txt\" added 258, more than the 255 bytes a file name can usually have. Zero and
  // the slash are left out because no file name can hold them.
  std::string low, high;
  for (int byte = 1; byte < 128; ++byte) {
    if (byte != '/')
      low += static_cast<char>(byte);
  }
  for (int byte = 128; byte < 256; ++byte)
    high += static_cast<char>(byte);
  const std::string names[] = {
      low,
      high,
      "a\"b",
      "\"",
      "*",
      "**",
      "x*",
      "*\"",
      "*N",
      "line\nfeed",
      "two  words",
      "*E",
      "\"quoted\" \"twice\"",
      ">NIL:",
      ";comment",
  };
  for (const std::string& name : names) {
    SCOPED_TRACE(testing::PrintToString(name));
    const std::string input = scratch_.Write(name, std::string("x"));
    const std::string output = scratch_.Path(name + ".txt");
    // The arguments of the name before must not be left, or they could be read as this round's
    // result.
    std::remove(tools.Path("probe.args").c_str());
    // The tool is found on PATH; the probe writes into the current folder,
    // the drawer of the Workbench start.
    platform::ScopedVariable path("PATH", tools.path().c_str());
    auto start = HostWorkbenchStart::ForProgram(tools.Path("caddywick"));
    Options options;
    // Only the lister's line is really run; the viewer is recorded but not started.
    options.runCommand = [](const std::string& line) { return line.rfind("Quenby", 0) == 0; };
    ScriptedPlatform platform(options);
    platform.QueueAnswer({scratch_.path(), name});
    platform.QueueAnswer({scratch_.path(), name + ".txt"});
    platform.Queue({ScriptedMessage::GadgetUp(GID_INPUT)});
    platform.Queue({ScriptedMessage::GadgetUp(GID_OUTPUT)});
    platform.Queue({ScriptedMessage::GadgetUp(GID_VIEW)});
    ASSERT_EQ(RunCaddywick(platform.exec(), start->message()), CADDYWICK_OK);
    auto runs = ProbeRuns(tools.Path("probe.args"));
    ASSERT_EQ(runs.size(), 1u);
    // Two arguments and no more: a name that was split at a blank, or cut short by a quote or a
    // semicolon, would change the count or the text.
    EXPECT_EQ(runs[0], (std::vector<std::string>{input, output}));
  }
}

}  // namespace

namespace {

// The real lister and converter on PATH (links in a drawer of their own),
// and the example program in the scratch folder.
class RealToolsTest : public CaddywickTest {
 protected:
  void SetUp() override {
    const std::string bin = ZX_BIN_DIR;
    for (const char* tool : {"quenby", "tamsel"}) {
      // Skipping here also keeps the test body from running, so a build without these tools
      // reports a skip and not a failure.
      if (access((bin + "/" + tool).c_str(), X_OK) != 0)
        GTEST_SKIP() << tool << " is not built";
      // The links are the only programs in the folder that PATH is about to name, so the commands
      // cannot reach other programs of the same name elsewhere.
      ASSERT_EQ(symlink((bin + "/" + tool).c_str(), drawer.Path(tool).c_str()), 0);
    }
    program = zxtest::ReadFile(std::string(ZX_SOURCE_DIR) + "/examples/frog.p").value_or("");
    ASSERT_FALSE(program.empty());
    input = scratch_.Write("frog.p", program);
    // Set from SetUp and held by a pointer, so that PATH changes only once the links are in place
    // and stays changed for the whole test body.
    path = std::make_unique<platform::ScopedVariable>("PATH", drawer.path().c_str());
  }
  zxtest::TempDir drawer;
  std::string program;
  std::string input;
  // Declared last, so it is destroyed first, while the folder it names still exists.
  std::unique_ptr<platform::ScopedVariable> path;
};

// The real lister and converter, started through the platform's shell in a
// Workbench start.
TEST_F(RealToolsTest, ListAndConvert) {
  auto start = HostWorkbenchStart::ForProgram(drawer.Path("caddywick"));
  Options options;
  // Every command but the viewer goes to the real shell; the viewer's line serves only as the
  // signal that the listing is finished.
  options.runCommand = [](const std::string& line) { return line.rfind("SYS:", 0) != 0; };
  ScriptedPlatform platform(options);
  platform.QueueAnswer({scratch_.path(), "frog.p"});
  platform.QueueAnswer({scratch_.path(), "frog.81"});
  platform.Queue({ScriptedMessage::GadgetUp(GID_INPUT)});
  platform.Queue({ScriptedMessage::GadgetUp(GID_VIEW)});
  platform.Queue({ScriptedMessage::GadgetUp(GID_OUTPUT)});
  platform.Queue({ScriptedMessage::GadgetUp(GID_CONVERT)});
  std::string listing;
  const std::string temp = TempFile();
  // The listing has to be read at this moment, between the lister and the clean-up, because the
  // temporary file is gone when the program returns. The output is chosen only after View, so the
  // listing goes there and not into frog.81.
  platform.OnCommand([&](const std::string& line) {
    if (line.rfind("SYS:", 0) == 0)
      listing = zxtest::ReadFile(temp).value_or("");
  });
  ASSERT_EQ(RunCaddywick(platform.exec(), start->message()), CADDYWICK_OK);
  EXPECT_TRUE(platform.requests().empty());
  EXPECT_NE(listing.find("frog.p"), std::string::npos);
  // The example is the bare memory image up to E_LINE (it ends in the 0x80
  // that ends the variables), so the .81 holds every byte of it.
  EXPECT_EQ(program.back(), '\x80');
  EXPECT_EQ(zxtest::ReadFile(scratch_.Path("frog.81")), program);
  EXPECT_FALSE(zxtest::FileExists(temp));
}

}  // namespace

namespace {

// The real tools' failures reach the user: a View whose lister cannot read
// the input does not show the earlier listing again, and a Convert onto the
// input itself, which the converter refuses, says so (the input is kept).
TEST_F(RealToolsTest, FailuresAreReported) {
  // A drawer named like a program: it exists, but the lister cannot read it.
  ASSERT_EQ(mkdir(scratch_.Path("broken.p").c_str(), 0755), 0);
  Options options;
  options.runCommand = [](const std::string& line) { return line.rfind("SYS:", 0) != 0; };
  ScriptedPlatform platform(options);
  platform.QueueAnswer({scratch_.path(), "frog.p"});
  platform.QueueAnswer({scratch_.path(), "broken.p"});
  platform.QueueAnswer({scratch_.path(), "frog.p"});
  platform.QueueAnswer({scratch_.path(), "frog.p"});
  platform.Queue({ScriptedMessage::GadgetUp(GID_INPUT)});
  platform.Queue({ScriptedMessage::GadgetUp(GID_VIEW)});
  platform.Queue({ScriptedMessage::GadgetUp(GID_INPUT)});
  platform.Queue({ScriptedMessage::GadgetUp(GID_VIEW)});
  platform.Queue({ScriptedMessage::GadgetUp(GID_INPUT)});
  platform.Queue({ScriptedMessage::GadgetUp(GID_OUTPUT)});
  platform.Queue({ScriptedMessage::GadgetUp(GID_CONVERT)});
  // The output is a file this run did not write: the user lets it go.
  platform.QueueChoice(1);
  ASSERT_EQ(Run(platform), CADDYWICK_OK);
  const std::string temp = "\"T:caddywick.temp\"";
  EXPECT_EQ(platform.commands(), (std::vector<std::string>{
                                     "Quenby >NIL: \"" + input + "\" " + temp,
                                     "SYS:Utilities/MultiView " + temp +
                                         " FONTNAME Spectrum FONTSIZE 8 TITLE \"frog.p\"",
                                     "Quenby >NIL: \"" + scratch_.Path("broken.p") + "\" " + temp,
                                     "Tamsel >NIL: \"" + input + "\" \"" + input + "\" P",
                                 }));
  EXPECT_EQ(Requests(platform),
            (std::vector<std::string>{LIST_FAILED, "Replace frog.p?", CONVERSION_FAILED}));
  EXPECT_EQ(zxtest::ReadFile(input), program);
}

}  // namespace

namespace {

// A lone --help or -h shows the usage, --version the version; both end at
// once with 0, without a display. Other arguments are ignored as before
// (here: no display, so the window system cannot be opened: 10).
TEST(CaddywickProgram, AnswersHelpAndVersion) {
  if (!zxtest::HaveProgram("caddywick"))
    GTEST_SKIP() << "caddywick is not built (a build without the window programs)";
  // Written out in full instead of using CADDYWICK_USAGE, so that a change to the constant has to
  // be confirmed here.
  const std::string usage =
      "Usage: caddywick\n"
      "\n"
      "Opens a window to list a ZX81 or ZX80 program (View: quenby or varrick\n"
      "writes the listing, multiview shows it) and to convert a ZX81 snapshot\n"
      "between .P and .81 (Convert: tamsel). Takes no other arguments; see\n"
      "caddywick(1).\n";
  // Arguments, exit code and exact standard output of one run. \"--help\" together with
  // \"--version\" is no longer a lone option, so it is ignored like a file name, and the run goes
  // on to the window system and ends with 10.
  struct Case {
    std::vector<std::string> args;
    int code;
    std::string out;
  } cases[] = {
      {{"--help"}, 0, usage},
      {{"-h"}, 0, usage},
      {{"--version"}, 0, "Caddywick 1.1 (27.08.2001), zxtools 1.0.0\n"},
      {{"--help", "--version"}, 10, ""},
      {{"frog.p"}, 10, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0]);
    zxtest::RunOptions options;
    // Both display variables are listed without a value, so that no run opens a window even when
    // the tests are started from a desktop.
    options.env = {"DISPLAY", "WAYLAND_DISPLAY"};
    const zxtest::Run run = zxtest::RunProgram("caddywick", c.args, options);
    EXPECT_EQ(run.code, c.code);
    EXPECT_EQ(run.out, c.out);
    // Holds for the runs that end with 10 as well: a missing display is told by the exit code
    // alone, with nothing on either stream.
    EXPECT_EQ(run.err, "");
  }
}

}  // namespace

#include "caddywick/caddywick.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/gui/scripted.h"
#include "platform/gui/workbench.h"
#include "platform/host_names.h"
#include "platform/shell/test_environment.h"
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
constexpr char NO_INPUT[] = "Input file does not exist!";
constexpr char LIST_FAILED[] = "List utility did not\ncomplete successfully";
constexpr char CONVERSION_FAILED[] = "Conversion did not\ncomplete successfully";

std::string CurrentDirectory() {
  char buffer[PATH_MAX];
  return getcwd(buffer, sizeof buffer) != nullptr ? buffer : "";
}

// Every test gets its own T: folder (inside a scratch folder) and a scratch
// folder for its files.
class CaddywickTest : public ::testing::Test {
 protected:
  CaddywickTest() : runtime_("XDG_RUNTIME_DIR", scratch_.path().c_str()) {}

  // The host path of the temporary file.
  std::string TempFile() const { return *platform::HostFileName(CADDYWICK_TEMP_FILE); }
  std::string TFolder() const { return *platform::TemporaryFolder(); }

  // Runs the program on `platform` from a shell (no Workbench message).
  int Run(ScriptedPlatform& platform) { return RunCaddywick(platform.exec(), nullptr); }

  // Texts of the requesters shown, in order.
  static std::vector<std::string> Requests(const ScriptedPlatform& platform) {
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
      if (calls[i].rfind(first, 0) == 0)
        return std::vector<std::string>(calls.begin() + static_cast<long>(i), calls.end());
    }
    return {};
  }

  // A listing or conversion tool that writes its output: creates the host
  // file of `name`.
  static void Create(const std::string& name) {
    std::ofstream(*platform::HostFileName(name)) << "output";
  }

  zxtest::TempDir scratch_;
  platform::ScopedVariable runtime_;
};

// ---------------------------------------------------------------------------
// Layout and start-up

struct LayoutCase {
  int fontHeight;
  int gadgetHeight;
  int innerHeight;
  int rowOffsets[4];  // row tops less topBorder
};

class LayoutTest : public CaddywickTest, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(LayoutTest, GadgetsAndWindowFollowTheScreenFont) {
  const LayoutCase& c = GetParam();
  Options options;
  options.fontHeight = c.fontHeight;
  options.wBorTop = 3;
  ScriptedPlatform platform(options);
  ASSERT_EQ(Run(platform), CADDYWICK_OK);
  const int topBorder = 3 + c.fontHeight + 1;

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
  ASSERT_EQ(gadgets.size(), 8u);
  for (std::size_t i = 0; i < gadgets.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(gadgets[i].id, expected[i].id);
    EXPECT_EQ(gadgets[i].kind, expected[i].kind);
    EXPECT_EQ(gadgets[i].label, expected[i].label);
    EXPECT_EQ(gadgets[i].left, expected[i].left);
    EXPECT_EQ(gadgets[i].top, topBorder + c.rowOffsets[expected[i].row - 1]);
    EXPECT_EQ(gadgets[i].width, 80);
    EXPECT_EQ(gadgets[i].height, c.gadgetHeight);
    ASSERT_NE(gadgets[i].textAttr, nullptr);
    EXPECT_EQ(gadgets[i].textAttr->ta_YSize, c.fontHeight);
    EXPECT_EQ(gadgets[i].textAttr, gadgets[0].textAttr);
    EXPECT_NE(gadgets[i].visualInfo, nullptr);
    EXPECT_EQ(gadgets[i].flags, 0u);
    EXPECT_EQ(gadgets[i].userData, nullptr);
  }
  const auto& tags = platform.windowTags();
  ASSERT_EQ(tags.size(), 11u);
  EXPECT_EQ(tags[0].ti_Tag, platform::gui::WA_InnerWidth);
  EXPECT_EQ(tags[0].ti_Data, 170);
  EXPECT_EQ(tags[1].ti_Tag, platform::gui::WA_InnerHeight);
  EXPECT_EQ(tags[1].ti_Data, c.innerHeight);
  EXPECT_EQ(tags[2].ti_Tag, platform::gui::WA_IDCMP);
  EXPECT_EQ(tags[2].ti_Data, 0x344);
  EXPECT_EQ(tags[3].ti_Tag, platform::gui::WA_Gadgets);
  EXPECT_NE(tags[3].ti_Data, 0);
  EXPECT_EQ(tags[4].ti_Tag, platform::gui::WA_Title);
  EXPECT_STREQ(reinterpret_cast<const char*>(tags[4].ti_Data), "Caddywick");
  const std::uint32_t flagTags[] = {platform::gui::WA_DragBar,      platform::gui::WA_DepthGadget,
                                    platform::gui::WA_CloseGadget,  platform::gui::WA_Activate,
                                    platform::gui::WA_NewLookMenus, platform::gui::WA_AutoAdjust};
  for (std::size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(tags[5 + i].ti_Tag, flagTags[i]);
    EXPECT_EQ(tags[5 + i].ti_Data, 1);
  }
}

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
  auto input = platform.requesterTags("Select file...");
  ASSERT_EQ(input.size(), 3u);
  EXPECT_EQ(input[0].ti_Tag, ASLFR_TitleText);
  EXPECT_EQ(input[1].ti_Tag, ASLFR_RejectIcons);
  EXPECT_EQ(input[1].ti_Data, 1);
  EXPECT_EQ(input[2].ti_Tag, ASLFR_InitialPattern);
  EXPECT_STREQ(reinterpret_cast<const char*>(input[2].ti_Data), "#?.(p|81|o)");
  auto output = platform.requesterTags("Select output file...");
  ASSERT_EQ(output.size(), 3u);
  EXPECT_EQ(output[1].ti_Tag, ASLFR_RejectIcons);
  EXPECT_EQ(output[2].ti_Tag, ASLFR_DoSaveMode);
  EXPECT_EQ(output[2].ti_Data, 1);
}

TEST_F(CaddywickTest, StartUpAndCleanUpRunInOrder) {
  ScriptedPlatform platform(Options{});
  platform.Queue({ScriptedMessage::CloseWindow()});
  ASSERT_EQ(Run(platform), CADDYWICK_OK);
  EXPECT_FALSE(platform.scriptRanOut());
  const std::vector<std::string> startUp = {
      "OpenLibrary graphics.library 39",
      "GetInterface graphics.library main 1",
      "OpenLibrary dos.library 39",
      "GetInterface dos.library main 1",
      "OpenLibrary intuition.library 39",
      "GetInterface intuition.library main 1",
      "AllocVec 1025",
      "AllocVec 1025",
      "AllocVec 1025",
      "OpenLibrary gadtools.library 37",
      "GetInterface gadtools.library main 1",
      "OpenLibrary asl.library 37",
      "GetInterface asl.library main 1",
      "AllocAslRequest Select file...",
      "AllocAslRequest Select output file...",
      "LockPubScreen ",
      "GetVisualInfoA",
      "CreateContext",
      "CreateGadgetA 0",
      "CreateGadgetA 1",
      "CreateGadgetA 2",
      "CreateGadgetA 5",
      "CreateGadgetA 3",
      "CreateGadgetA 4",
      "CreateGadgetA 6",
      "CreateGadgetA 7",
      "OpenWindowTagList",
      "Wait",
      "GT_ReplyIMsg",
  };
  const std::vector<std::string> cleanUp = {
      "Lock T:caddywick.temp",
      "FreeVisualInfo",
      "UnlockPubScreen ",
      "CloseWindow",
      "FreeGadgets",
      "FreeAslRequest Select file...",
      "FreeAslRequest Select output file...",
      "DropInterface asl.library",
      "CloseLibrary asl.library",
      "DropInterface gadtools.library",
      "CloseLibrary gadtools.library",
      "FreeVec",
      "FreeVec",
      "FreeVec",
      "DropInterface intuition.library",
      "CloseLibrary intuition.library",
      "DropInterface dos.library",
      "CloseLibrary dos.library",
      "DropInterface graphics.library",
      "CloseLibrary graphics.library",
  };
  std::vector<std::string> expected = startUp;
  expected.insert(expected.end(), cleanUp.begin(), cleanUp.end());
  EXPECT_EQ(platform.calls(), expected);
  EXPECT_EQ(platform.outstanding(), 0);
  EXPECT_TRUE(platform.requests().empty());
  EXPECT_TRUE(platform.commands().empty());
  EXPECT_FALSE(zxtest::FileExists(TempFile()));
}

// Libraries that cannot be opened, memory that runs out, objects that cannot
// be had: the requester (if any), the full clean-up, the return code.
TEST_F(CaddywickTest, StartUpFailures) {
  struct Case {
    const char* what;
    Options options;
    const char* request;
    int code;
  };
  auto version = [](const char* name, int v) {
    Options options;
    options.libraryVersions[name] = v;
    return options;
  };
  auto allocation = [](int n) {
    Options options;
    options.failAllocation = n;
    return options;
  };
  Options noScreen, noWindow, noRequester;
  noScreen.failScreen = true;
  noWindow.failWindow = true;
  noRequester.failRequester = true;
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
    EXPECT_EQ(platform.outstanding(), 0);
    if (c.request[0] == '\0') {
      EXPECT_TRUE(platform.requests().empty());
    } else {
      ASSERT_EQ(platform.requests().size(), 1u);
      EXPECT_EQ(platform.requests()[0].text, c.request);
      EXPECT_EQ(platform.requests()[0].title, "Caddywick");
      EXPECT_EQ(platform.requests()[0].buttons, "OK");
      EXPECT_FALSE(platform.requests()[0].hadWindow);
    }
    const bool dosOpened = std::string(c.what) != "graphics missing" &&
                           std::string(c.what) != "graphics too old" &&
                           std::string(c.what) != "dos too old";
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
  start->message()->sm_ArgList[0].wa_Name = nullptr;
  ScriptedPlatform nameless(Options{});
  ASSERT_EQ(RunCaddywick(nameless.exec(), start->message()), CADDYWICK_OK);
  EXPECT_EQ(std::count(nameless.calls().begin(), nameless.calls().end(), "CurrentDir"), 0);
}

// ---------------------------------------------------------------------------
// The actions

// The command lines of View and Convert for each setting of the cycle
// gadgets.
TEST_F(CaddywickTest, CommandLinesForEachCycleSetting) {
  const std::string input = scratch_.Write("frog.p", std::string("program"));
  struct Case {
    std::vector<ScriptedMessage> clicks;
    std::vector<std::string> commands;
  } cases[] = {
      {{ScriptedMessage::GadgetUp(GID_VIEW)},
       {"Quenby >NIL: \"" + input + "\" \"T:caddywick.temp\"",
        "SYS:Utilities/MultiView \"T:caddywick.temp\" FONTNAME Spectrum FONTSIZE 8"}},
      {{ScriptedMessage::GadgetUp(GID_MACHINE, 0), ScriptedMessage::GadgetUp(GID_VIEW)},
       {"Varrick >NIL: \"" + input + "\" \"T:caddywick.temp\"",
        "SYS:Utilities/MultiView \"T:caddywick.temp\" FONTNAME Spectrum FONTSIZE 8"}},
      {{ScriptedMessage::GadgetUp(GID_MACHINE, 0), ScriptedMessage::GadgetUp(GID_MACHINE, 1),
        ScriptedMessage::GadgetUp(GID_VIEW)},
       {"Quenby >NIL: \"" + input + "\" \"T:caddywick.temp\"",
        "SYS:Utilities/MultiView \"T:caddywick.temp\" FONTNAME Spectrum FONTSIZE 8"}},
      {{ScriptedMessage::GadgetUp(GID_CONVERT)},
       {"Tamsel >NIL: \"" + input + "\" \"T:caddywick.temp\" P"}},
      {{ScriptedMessage::GadgetUp(GID_DIRECTION, 1), ScriptedMessage::GadgetUp(GID_CONVERT)},
       {"Tamsel >NIL: \"" + input + "\" \"T:caddywick.temp\" 81"}},
      // The machine choice does not touch Convert, nor the direction View.
      {{ScriptedMessage::GadgetUp(GID_MACHINE, 0), ScriptedMessage::GadgetUp(GID_CONVERT),
        ScriptedMessage::GadgetUp(GID_DIRECTION, 1), ScriptedMessage::GadgetUp(GID_VIEW)},
       {"Tamsel >NIL: \"" + input + "\" \"T:caddywick.temp\" P",
        "Varrick >NIL: \"" + input + "\" \"T:caddywick.temp\"",
        "SYS:Utilities/MultiView \"T:caddywick.temp\" FONTNAME Spectrum FONTSIZE 8"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.commands[0]);
    ScriptedPlatform platform(Options{});
    platform.QueueAnswer({scratch_.path(), "frog.p"});
    platform.Queue({ScriptedMessage::GadgetUp(GID_INPUT)});
    for (const ScriptedMessage& click : c.clicks)
      platform.Queue({click});
    platform.OnCommand([](const std::string& line) {
      if (line.rfind("SYS:", 0) != 0)
        Create(CADDYWICK_TEMP_FILE);
    });
    ASSERT_EQ(Run(platform), CADDYWICK_OK);
    EXPECT_EQ(platform.commands(), c.commands);
    EXPECT_TRUE(platform.requests().empty());
    EXPECT_FALSE(zxtest::FileExists(TempFile()));
    EXPECT_EQ(platform.outstanding(), 0);
  }
}

TEST_F(CaddywickTest, ChosenOutputIsUsedAndKept) {
  const std::string input = scratch_.Write("frog.p", std::string("program"));
  ScriptedPlatform platform(Options{});
  platform.QueueAnswer({scratch_.path(), "frog.p"});
  platform.QueueAnswer({scratch_.path() + "/", "frog.81"});
  platform.Queue({ScriptedMessage::GadgetUp(GID_INPUT)});
  platform.Queue({ScriptedMessage::GadgetUp(GID_CONVERT)});
  platform.Queue({ScriptedMessage::GadgetUp(GID_OUTPUT)});
  platform.Queue({ScriptedMessage::GadgetUp(GID_CONVERT)});
  platform.Queue({ScriptedMessage::GadgetUp(GID_VIEW)});
  const std::string output = scratch_.Path("frog.81");
  platform.OnCommand([&output](const std::string& line) {
    if (line.find("frog.81") != std::string::npos)
      std::ofstream(output) << "converted";
    else if (line.rfind("Tamsel", 0) == 0)
      Create(CADDYWICK_TEMP_FILE);
  });
  ASSERT_EQ(Run(platform), CADDYWICK_OK);
  const std::vector<std::string> expected = {
      "Tamsel >NIL: \"" + input + "\" \"T:caddywick.temp\" P",
      "Tamsel >NIL: \"" + input + "\" \"" + output + "\" P",
      "Quenby >NIL: \"" + input + "\" \"" + output + "\"",
      "SYS:Utilities/MultiView \"" + output + "\" FONTNAME Spectrum FONTSIZE 8",
  };
  EXPECT_EQ(platform.commands(), expected);
  EXPECT_EQ(platform.fileRequests(),
            (std::vector<std::string>{"Select file...", "Select output file..."}));
  EXPECT_EQ(platform.textAtClose(GID_INPUT_NAME), "frog.p");
  EXPECT_EQ(platform.textAtClose(GID_OUTPUT_NAME), "frog.81");
  EXPECT_TRUE(zxtest::FileExists(output));
  // The first Convert went into the temporary file, which goes at exit.
  EXPECT_FALSE(zxtest::FileExists(TempFile()));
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
      {"earlier output counts", scratch_.path(), "frog.p", GID_CONVERT, false, true, {}, 1},
      // A drawer passes the existence test; the tool then fails on it.
      {"drawer as input", scratch_.path(), "", GID_VIEW, false, false, {LIST_FAILED}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.tempBefore)
      Create(CADDYWICK_TEMP_FILE);
    ScriptedPlatform platform(Options{});
    platform.QueueAnswer({c.drawer, c.file});
    platform.Queue({ScriptedMessage::GadgetUp(GID_INPUT)});
    platform.Queue({ScriptedMessage::GadgetUp(c.action)});
    platform.OnCommand([&c](const std::string&) {
      if (c.toolWrites)
        Create(CADDYWICK_TEMP_FILE);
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

TEST_F(CaddywickTest, ViewAtOnceListsTheCurrentDirectory) {
  ScriptedPlatform platform(Options{});
  platform.Queue({ScriptedMessage::GadgetUp(GID_VIEW)});
  ASSERT_EQ(Run(platform), CADDYWICK_OK);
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
    platform.Queue({ScriptedMessage::GadgetUp(GID_CONVERT)});
    ASSERT_EQ(Run(platform), CADDYWICK_OK);
    ASSERT_EQ(platform.commands().size(), 1u);
    EXPECT_EQ(platform.commands()[0], "Tamsel >NIL: \"" + c.path + "\" \"T:caddywick.temp\" P");
    EXPECT_EQ(platform.textAtClose(GID_INPUT_NAME), c.shown);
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
  EXPECT_EQ(platform.shownTexts(), (std::vector<std::string>{"7:first.p", "7:second.p"}));
  EXPECT_EQ(platform.textAtClose(GID_OUTPUT_NAME), "second.p");
  EXPECT_EQ(platform.textAtClose(GID_INPUT_NAME), "");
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
      "SYS:Utilities/MultiView \"T:caddywick.temp\" FONTNAME Spectrum FONTSIZE 8";
  EXPECT_EQ(platform.commands(), (std::vector<std::string>{list, view, list, view}));
  auto refresh = CallsFrom(platform, "GT_BeginRefresh");
  ASSERT_GE(refresh.size(), 2u);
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
  platform.Queue({ScriptedMessage::CloseWindow(), ScriptedMessage::GadgetUp(GID_VIEW)});
  ASSERT_EQ(Run(platform), CADDYWICK_OK);
  EXPECT_TRUE(platform.commands().empty());
  EXPECT_FALSE(platform.scriptRanOut());
  EXPECT_EQ(platform.outstanding(), 0);
}

}  // namespace

namespace {

// ---------------------------------------------------------------------------
// Command lines

TEST(BuildCommandLine, PutsEachPathInItsQuotedArgument) {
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
      {VIEWER_TEMPLATE, "*\"*N", "",
       "SYS:Utilities/MultiView \"***\"**N\" FONTNAME Spectrum FONTSIZE 8"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(BuildCommandLine(c.commandTemplate, c.first, c.second), c.line) << c.line;
}

TEST(BuildCommandLine, RefusesLinesLongerThanTheBuffer) {
  const std::size_t fixed = std::strlen(ZX81_LIST_TEMPLATE) - 4;
  const std::string fits(CADDYWICK_BUFFER_SIZE - fixed - 1, 'a');
  auto line = BuildCommandLine(ZX81_LIST_TEMPLATE, fits, "b");
  ASSERT_TRUE(line.has_value());
  EXPECT_EQ(line->size(), CADDYWICK_BUFFER_SIZE);
  EXPECT_FALSE(BuildCommandLine(ZX81_LIST_TEMPLATE, fits, "bb").has_value());
  // Escapes count: each "*" takes two characters of the line.
  const std::string stars((CADDYWICK_BUFFER_SIZE - fixed) / 2 + 1, '*');
  EXPECT_FALSE(BuildCommandLine(ZX81_LIST_TEMPLATE, stars, "").has_value());
}

// A platform name of exactly `length` characters under "T:", made of
// folders (created on the host) and a last part that is not created.
// Returns the drawer and the last part.
std::pair<std::string, std::string> LongName(std::size_t length) {
  std::string drawer = "T:";
  char letter = 'a';
  while (length - drawer.size() > 200) {
    std::string folder = drawer + std::string(150, letter++);
    std::filesystem::create_directory(*platform::HostFileName(folder));
    drawer = folder + "/";
  }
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
    platform.Queue({ScriptedMessage::GadgetUp(GID_INPUT)});
    platform.Queue({ScriptedMessage::GadgetUp(action)});
    ASSERT_EQ(Run(platform), CADDYWICK_OK);
    EXPECT_EQ(platform.textAtClose(GID_INPUT_NAME), folderName);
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
  std::vector<std::vector<std::string>> runs;
  std::string bytes = zxtest::ReadFile(file).value_or("");
  std::size_t at = 0;
  std::vector<std::string> run;
  while (at < bytes.size()) {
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
  ASSERT_EQ(symlink(ARGS_PROBE, tools.Path("quenby").c_str()), 0);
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
    std::remove(tools.Path("probe.args").c_str());
    auto start = HostWorkbenchStart::ForProgram(tools.Path("caddywick"));
    Options options;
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
    EXPECT_EQ(runs[0], (std::vector<std::string>{input, output}));
  }
}

}  // namespace

namespace {

// The real lister and converter, started through the platform's shell from
// the program's drawer.
TEST_F(CaddywickTest, RealToolsListAndConvert) {
  const std::string bin = ZX_BIN_DIR;
  for (const char* tool : {"quenby", "tamsel"}) {
    if (access((bin + "/" + tool).c_str(), X_OK) != 0)
      GTEST_SKIP() << tool << " is not built";
  }
  zxtest::TempDir drawer;
  for (const char* tool : {"quenby", "tamsel"})
    ASSERT_EQ(symlink((bin + "/" + tool).c_str(), drawer.Path(tool).c_str()), 0);
  const std::string program =
      zxtest::ReadFile(std::string(ZX_SOURCE_DIR) + "/examples/frog.p").value_or("");
  ASSERT_FALSE(program.empty());
  scratch_.Write("frog.p", program);

  auto start = HostWorkbenchStart::ForProgram(drawer.Path("caddywick"));
  Options options;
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
  platform.OnCommand([&](const std::string& line) {
    if (line.rfind("SYS:", 0) == 0)
      listing = zxtest::ReadFile(temp).value_or("");
  });
  ASSERT_EQ(RunCaddywick(platform.exec(), start->message()), CADDYWICK_OK);
  EXPECT_TRUE(platform.requests().empty());
  EXPECT_NE(listing.find("frog.p"), std::string::npos);
  EXPECT_EQ(zxtest::ReadFile(scratch_.Path("frog.81")), program.substr(0, program.size() - 1));
  EXPECT_FALSE(zxtest::FileExists(temp));
}

}  // namespace

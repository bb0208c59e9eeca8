#include "platform/shell/shell.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "platform/file_claims.h"
#include "platform/host_names.h"
#include "platform/shell/command_line.h"
#include "platform/shell/test_environment.h"
#include "testing/test_files.h"

namespace platform {
namespace {

using zxtest::FileExists;
using zxtest::ReadFile;
using zxtest::TempDir;

// Writes an executable script into `folder` and returns its path.
std::string WriteScript(const std::string& folder, const std::string& name,
                        const std::string& body) {
  std::string path = folder + "/" + name;
  std::FILE* file = std::fopen(path.c_str(), "wb");
  EXPECT_NE(file, nullptr) << path;
  if (file == nullptr)
    return path;
  // The tests set a PATH of their own; the script gets the system's back.
  std::fputs("#!/bin/sh\nPATH=/usr/bin:/bin\n", file);
  std::fputs(body.c_str(), file);
  std::fclose(file);
  chmod(path.c_str(), 0755);
  return path;
}

// Prints each argument followed by a NUL byte, so any byte survives.
constexpr char PRINT_ARGUMENTS[] = "for a in \"$@\"; do printf '%s\\0' \"$a\"; done\n";

std::string RealPath(const std::string& path) {
  char buffer[PATH_MAX];
  return realpath(path.c_str(), buffer) != nullptr ? buffer : "";
}

std::string Joined(const std::vector<std::string>& words) {
  std::string text;
  for (const std::string& word : words)
    text += word + '\0';
  return text;
}

// A scratch folder that is the current directory, with a private T: folder
// and a PATH of our own for the test: path1, path2 and, last, the scratch
// folder itself (so the scripts written there are found by their names).
class ShellTest : public ::testing::Test {
 protected:
  ShellTest()
      : cwd_(dir_.path()),
        runtime_("XDG_RUNTIME_DIR", nullptr),
        tmpdir_("TMPDIR", dir_.path().c_str()),
        path_("PATH", (dir_.path() + "/path1:" + dir_.path() + "/path2:" + dir_.path()).c_str()) {
    mkdir(dir_.Path("path1").c_str(), 0755);
    mkdir(dir_.Path("path2").c_str(), 0755);
  }
  void SetUp() override { ASSERT_TRUE(cwd_.ok()); }

  TempDir dir_;
  ScopedDirectory cwd_;
  ScopedVariable runtime_;
  ScopedVariable tmpdir_;
  ScopedVariable path_;
};

// The current folder is not searched: only PATH (here path1 and path2) and
// the folder of the running program, which holds none of these names.
TEST_F(ShellTest, FindsCommandsOnPathAsWrittenThenInLowerCaseNeverInTheCurrentFolder) {
  ScopedVariable path("PATH", (dir_.path() + "/path1:" + dir_.path() + "/path2").c_str());
  WriteScript(dir_.path(), "here", "");
  WriteScript(dir_.path(), "Both", "");
  WriteScript(dir_.Path("path1"), "Both", "");
  WriteScript(dir_.Path("path1"), "quenby", "");
  WriteScript(dir_.Path("path2"), "Quenby", "");  // path1's lower-case one is nearer
  WriteScript(dir_.Path("path2"), "second", "");
  WriteScript(dir_.Path("path2"), "MixedCase", "");
  WriteScript(dir_.path(), "lower", "");
  mkdir(dir_.Path("sub").c_str(), 0755);
  WriteScript(dir_.Path("sub"), "tool", "");
  // Neither a file without execute permission nor a folder is a command.
  dir_.Write("plain", "not a program");
  WriteScript(dir_.Path("path2"), "plain", "");
  mkdir(dir_.Path("folder").c_str(), 0755);
  WriteScript(dir_.Path("path2"), "folder", "");

  const std::vector<std::pair<const char*, std::optional<std::string>>> cases = {
      {"here", std::nullopt},
      {"HERE", std::nullopt},
      {"Both", dir_.Path("path1") + "/Both"},
      {"Quenby", dir_.Path("path1") + "/quenby"},
      {"QUENBY", dir_.Path("path1") + "/quenby"},
      {"second", dir_.Path("path2") + "/second"},
      {"MixedCase", dir_.Path("path2") + "/MixedCase"},
      {"mixedcase", std::nullopt},  // only upper to lower, never back
      {"LOWER", std::nullopt},
      {"sub/Tool", "sub/tool"},
      {"Sub/tool", std::nullopt},  // only the last component is lowered
      {"./here", "./here"},
      {"plain", dir_.Path("path2") + "/plain"},
      {"folder", dir_.Path("path2") + "/folder"},
      {"missing", std::nullopt},
      {"", std::nullopt},
      {"sub/", std::nullopt},
  };
  for (const auto& [word, found] : cases)
    EXPECT_EQ(FindCommand(word), found) << word;
}

TEST_F(ShellTest, EmptyPathEntryIsTheCurrentDirectory) {
  WriteScript(dir_.Path("path1"), "tool", "");
  {
    ScopedVariable path("PATH", ":/nonexistent");
    ScopedDirectory into(dir_.Path("path1"));
    EXPECT_EQ(FindCommand("TOOL"), "./tool");
  }
  ScopedVariable no_path("PATH", nullptr);
  EXPECT_EQ(FindCommand("tool"), std::nullopt);
}

// The folder of the running test program.
std::string ProgramFolder() {
  char buffer[4096];
  ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (length <= 0)
    return "";
  std::string path(buffer, static_cast<std::size_t>(length));
  return path.substr(0, path.rfind('/'));
}

TEST_F(ShellTest, MultiViewIsTheViewerProgram) {
  if (FileExists(ProgramFolder() + "/" + MULTIVIEW_PROGRAM))
    GTEST_SKIP() << "a viewer lies beside the test program";
  EXPECT_EQ(FindCommand("SYS:Utilities/MultiView"), std::nullopt);
  WriteScript(dir_.Path("path2"), "multiview", "");
  for (const char* word : {"SYS:Utilities/MultiView", "sys:utilities/multiview"})
    EXPECT_EQ(FindCommand(word), dir_.Path("path2") + "/multiview") << word;
  // Only the full name: the word itself is looked up as usual otherwise.
  EXPECT_EQ(FindCommand("SYS:Utilities/MultiViewer"), std::nullopt);
  EXPECT_EQ(FindCommand("MultiView"), dir_.Path("path2") + "/multiview");
}

// A copy of this program started by the next tests with ZX_SHELL_CHILD set
// to a command word prints where that command is found and ends before any
// test runs.
const bool kRunAsShellChild = [] {
  const char* word = std::getenv("ZX_SHELL_CHILD");
  if (word == nullptr)
    return false;
  std::printf("[%s]\n", FindCommand(word).value_or("none").c_str());
  std::fflush(stdout);
  std::_Exit(0);
}();

// Copies this test program into the folder "suite" of `dir`, runs the copy
// from `cwd` to look up `word`, and gives what it printed.
std::string FoundByACopyInSuite(const TempDir& dir, const std::string& cwd,
                                const std::string& word) {
  mkdir(dir.Path("suite").c_str(), 0755);
  if (!FileExists(dir.Path("suite/tests"))) {
    std::optional<std::string> program = ReadFile("/proc/self/exe");
    EXPECT_TRUE(program);
    std::string copy = dir.Write("suite/tests", program.value_or(""));
    chmod(copy.c_str(), 0755);
  }
  ScopedVariable child("ZX_SHELL_CHILD", word.c_str());
  ScopedDirectory into(cwd);
  EXPECT_TRUE(into.ok());
  EXPECT_EQ(SystemTagList("\"" + dir.Path("suite/tests") + "\" >\"" + dir.Path("out") + "\""), 0);
  return ReadFile(dir.Path("out")).value_or("");
}

TEST_F(ShellTest, MultiViewBesideTheProgramComesFirst) {
  // A copy of this test program with a viewer beside it, and another viewer
  // on PATH: the one beside the program wins.
  WriteScript(dir_.Path("path1"), "multiview", "");
  mkdir(dir_.Path("suite").c_str(), 0755);
  WriteScript(dir_.Path("suite"), "multiview", "");
  EXPECT_EQ(FoundByACopyInSuite(dir_, dir_.path(), "SYS:Utilities/MultiView"),
            "[" + RealPath(dir_.Path("suite")) + "/multiview]\n");
}

// A tool beside the running program comes before PATH and before one in the
// current folder; started in the program's own folder (a Workbench start)
// the tool there is found, as the program's folder.
TEST_F(ShellTest, CommandsBesideTheProgramComeFirst) {
  mkdir(dir_.Path("suite").c_str(), 0755);
  mkdir(dir_.Path("elsewhere").c_str(), 0755);
  WriteScript(dir_.Path("suite"), "quenby", "");
  WriteScript(dir_.Path("path1"), "quenby", "");
  WriteScript(dir_.Path("elsewhere"), "Quenby", "");
  WriteScript(dir_.Path("elsewhere"), "Varrick", "");
  const std::string suite = RealPath(dir_.Path("suite"));
  struct Case {
    std::string cwd;
    std::string word;
    std::string printed;
  } cases[] = {
      {dir_.Path("elsewhere"), "Quenby", "[" + suite + "/quenby]\n"},
      {dir_.Path("suite"), "Quenby", "[" + suite + "/quenby]\n"},
      {dir_.Path("elsewhere"), "Varrick", "[none]\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cwd + " " + c.word);
    EXPECT_EQ(FoundByACopyInSuite(dir_, c.cwd, c.word), c.printed);
  }
}

TEST_F(ShellTest, CommandsInTheTemporaryFolder) {
  std::optional<std::string> t = TemporaryFolder();
  ASSERT_TRUE(t);
  ASSERT_EQ(t->rfind(dir_.path(), 0), 0u);
  WriteScript(*t, "tool", "exit 7\n");
  EXPECT_EQ(FindCommand("T:Tool"), *t + "/tool");
  EXPECT_EQ(SystemTagList("T:tool"), 7);
}

TEST_F(ShellTest, ArgumentsReachTheCommandExactly) {
  WriteScript(dir_.path(), "args", PRINT_ARGUMENTS);
  std::string every_byte;
  for (int byte = 1; byte <= 255; ++byte)
    every_byte.push_back(static_cast<char>(byte));
  struct Case {
    std::string line;
    std::vector<std::string> arguments;
  };
  const std::vector<Case> cases = {
      {"Args >out \"Work:games/frog.p\" \"T:caddywick.temp\" P",
       {"Work:games/frog.p", "T:caddywick.temp", "P"}},
      {"args >out", {}},
      {"args >out \"\" \"a b\" *x \"**|*\"|*N|*e\"", {"", "a b", "*x", "*|\"|\n|\x1B"}},
      {"args >out \"" + EscapeQuotedText(every_byte) + "\"", {every_byte}},
      {"args >out \"$HOME\" `x` '$(y)' \\z", {"$HOME", "`x`", "'$(y)'", "\\z"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(SystemTagList(c.line), 0);
    EXPECT_EQ(ReadFile(dir_.Path("out")), Joined(c.arguments));
  }
}

TEST_F(ShellTest, TheArgumentTextAsWrittenGoesAlong) {
  // The started program also gets its argument text as written (quotes and
  // escapes kept, redirections left out), for its ReadArgs; a value the
  // caller's own environment holds is replaced.
  WriteScript(dir_.path(), "written", "printf '%s' \"$ZXTOOLS_ARGUMENTS\"\n");
  ScopedVariable stale("ZXTOOLS_ARGUMENTS", "stale");
  struct Case {
    std::string line;
    std::string written;
  };
  const Case cases[] = {
      {"Written >out \"P\" \"T:caddywick.temp\" P", "\"P\" \"T:caddywick.temp\" P"},
      {"written \"a*\"b\"  *x\t\"\" >out ; comment", "\"a*\"b\" *x \"\""},
      {"written >out", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(SystemTagList(c.line), 0);
    EXPECT_EQ(ReadFile(dir_.Path("out")), c.written);
  }
}

TEST_F(ShellTest, RandomPathsReachTheCommandAsOneArgument) {
  // The command lines the GUI builds: each path escaped inside the
  // template's quotes comes out as the same argv word.
  WriteScript(dir_.path(), "args", PRINT_ARGUMENTS);
  std::mt19937 random(2001);
  for (int round = 0; round < 25; ++round) {
    std::string path;
    std::size_t length = 1 + random() % 60;
    for (std::size_t i = 0; i < length; ++i)
      path.push_back(static_cast<char>(1 + random() % 255));
    std::string line = "Args >NIL: \"" + EscapeQuotedText(path) + "\" \"T:x\" P >>\"out\"";
    ASSERT_EQ(SystemTagList(line), SHELL_NOT_STARTED);  // two output redirections
    line = "Args \"" + EscapeQuotedText(path) + "\" \"T:x\" P >out";
    ASSERT_EQ(SystemTagList(line), 0);
    ASSERT_EQ(ReadFile(dir_.Path("out")), Joined({path, "T:x", "P"})) << round;
  }
}

TEST_F(ShellTest, RedirectsOutputAppendsAndInput) {
  WriteScript(dir_.path(), "say", "echo \"$@\"\n");
  WriteScript(dir_.path(), "copy", "exec cat\n");
  EXPECT_EQ(SystemTagList("say one >\"my file\""), 0);
  EXPECT_EQ(ReadFile(dir_.Path("my file")), "one\n");
  EXPECT_EQ(SystemTagList("say two >> \"my file\""), 0);
  EXPECT_EQ(ReadFile(dir_.Path("my file")), "one\ntwo\n");
  EXPECT_EQ(SystemTagList("say three >\"my file\""), 0);
  EXPECT_EQ(ReadFile(dir_.Path("my file")), "three\n");
  EXPECT_EQ(SystemTagList("copy <\"my file\" >copied"), 0);
  EXPECT_EQ(ReadFile(dir_.Path("copied")), "three\n");

  // NIL: swallows the output; T: names the private folder.
  EXPECT_EQ(SystemTagList("say gone >NIL:"), 0);
  EXPECT_EQ(SystemTagList("say gone >nil:"), 0);
  EXPECT_FALSE(FileExists(dir_.Path("NIL:")));
  EXPECT_FALSE(FileExists(dir_.Path("nil:")));
  EXPECT_EQ(SystemTagList("say kept >T:caddywick.temp"), 0);
  EXPECT_EQ(ReadFile(*TemporaryFolder() + "/caddywick.temp"), "kept\n");
  EXPECT_FALSE(FileExists(dir_.Path("T:caddywick.temp")));
  EXPECT_EQ(SystemTagList("copy <T:caddywick.temp >>copied"), 0);
  EXPECT_EQ(ReadFile(dir_.Path("copied")), "three\nkept\n");
  EXPECT_EQ(SystemTagList("copy <NIL: >copied"), 0);
  EXPECT_EQ(ReadFile(dir_.Path("copied")), "");
  EXPECT_EQ(SystemTagList("copy <NIL: >NIL:"), 0);

  // Output never goes to the file the command reads, by any name, nor over
  // the program itself: the line is refused before anything is truncated.
  symlink("my file", dir_.Path("alias").c_str());
  for (const char* line : {"copy <\"my file\" >\"my file\"", "copy <\"my file\" >>alias",
                           "copy >copy", "copy >>./copy"}) {
    EXPECT_EQ(SystemTagList(line), SHELL_NOT_STARTED) << line;
  }
  EXPECT_EQ(ReadFile(dir_.Path("my file")), "three\n");
  EXPECT_EQ(ReadFile(dir_.Path("copy")), "#!/bin/sh\nPATH=/usr/bin:/bin\nexec cat\n");
}

// A link planted in the T: folder is never followed by a redirection: the
// file it points to is neither written nor read.
TEST_F(ShellTest, RedirectionsIntoTDoNotFollowPlantedLinks) {
  WriteScript(dir_.path(), "say", "echo \"$1\"");
  WriteScript(dir_.path(), "copy", "exec cat");
  const std::optional<std::string> t = TemporaryFolder();
  ASSERT_TRUE(t);
  dir_.Write("victim", std::string("precious\n"));
  ASSERT_EQ(symlink(dir_.Path("victim").c_str(), (*t + "/planted").c_str()), 0);
  EXPECT_EQ(SystemTagList("say overwritten >T:planted"), SHELL_NOT_STARTED);
  EXPECT_EQ(SystemTagList("say appended >>T:planted"), SHELL_NOT_STARTED);
  EXPECT_EQ(SystemTagList("copy <T:planted >out"), SHELL_NOT_STARTED);
  EXPECT_EQ(ReadFile(dir_.Path("victim")), "precious\n");
  EXPECT_FALSE(FileExists(dir_.Path("out")) && ReadFile(dir_.Path("out")) == "precious\n");
}

// A "T:" target or command stays inside the T: folder: one that would leave
// it, or that passes through a link planted in it, is refused, and nothing
// is made or read outside.
TEST_F(ShellTest, TNamesThatWouldLeaveTheFolderAreRefused) {
  WriteScript(dir_.path(), "say", "echo \"$1\"");
  WriteScript(dir_.path(), "copy", "exec cat");
  const std::optional<std::string> t = TemporaryFolder();
  ASSERT_TRUE(t);
  TempDir outside;
  outside.Write("x", std::string("outside\n"));
  WriteScript(outside.path(), "tool", "exit 7\n");
  ASSERT_EQ(symlink(outside.path().c_str(), (*t + "/lnk").c_str()), 0);
  ASSERT_EQ(symlink((outside.path() + "/tool").c_str(), (*t + "/tool").c_str()), 0);
  ASSERT_EQ(mkdir((*t + "/a").c_str(), 0700), 0);
  const std::string lines[] = {
      "say no >T:../escape", "say no >>T:a/../../escape", "say no >T:lnk/new", "say no >T:/escape",
      "copy <T:../x >out",   "copy <T:lnk/x >out",        "T:lnk/tool",        "T:tool",
      "T:../tool",
  };
  for (const std::string& line : lines) {
    std::string why;
    EXPECT_EQ(RunningCommand::Start(line, &why), nullptr) << line;
    EXPECT_NE(why, "") << line;
  }
  EXPECT_FALSE(FileExists(dir_.Path("escape")));
  EXPECT_FALSE(FileExists(outside.Path("new")));
  EXPECT_FALSE(FileExists(dir_.Path("out")));
  EXPECT_FALSE(FileExists("/escape"));
  EXPECT_EQ(FindCommand("T:tool"), std::nullopt);
  EXPECT_EQ(FindCommand("T:lnk/tool"), std::nullopt);
  EXPECT_EQ(ReadFile(outside.Path("x")), "outside\n");
}

// The redirections claim their files in the one registry of the process, so
// a file some other part of the process holds open is respected: no output
// over a file held for reading, no input from one held for writing.
TEST_F(ShellTest, RedirectionsRespectFilesTheProcessHolds) {
  WriteScript(dir_.path(), "say", "echo \"$@\"\n");
  WriteScript(dir_.path(), "copy", "exec cat\n");
  const std::string held = dir_.Write("held", "kept");
  {
    std::optional<FileClaim> reading = ClaimPath(held, ClaimAccess::kRead);
    ASSERT_TRUE(reading);
    EXPECT_EQ(SystemTagList("say x >held"), SHELL_NOT_STARTED);
    EXPECT_EQ(SystemTagList("say x >>held"), SHELL_NOT_STARTED);
    EXPECT_EQ(SystemTagList("copy <held >copied"), 0);  // reading beside a reader
    EXPECT_EQ(ReadFile(dir_.Path("copied")), "kept");
  }
  {
    std::optional<FileClaim> writing = ClaimPath(held, ClaimAccess::kWrite);
    ASSERT_TRUE(writing);
    std::string why;
    EXPECT_EQ(RunningCommand::Start("copy <held >copied", &why), nullptr);
    EXPECT_EQ(why, "held: Device or resource busy");
  }
  EXPECT_EQ(ReadFile(held), "kept");
  // Released claims hold nothing back.
  EXPECT_EQ(SystemTagList("say x >held"), 0);
  EXPECT_EQ(ReadFile(held), "x\n");
}

TEST_F(ShellTest, ReturnCodes) {
  WriteScript(dir_.path(), "code", "exit \"$1\"\n");
  WriteScript(dir_.path(), "signalled", "kill -TERM $$\n");
  dir_.Write("plain", "not a program");
  mkdir(dir_.Path("folder").c_str(), 0755);
  dir_.Write("kept", "old text");
  // An executable text without "#!" is not handed to a shell.
  std::string bare = dir_.Write("bare", "exit 3\n");
  chmod(bare.c_str(), 0755);
  const std::vector<std::pair<std::string, int>> cases = {
      {"code 0", 0},
      {"code 5", 5},
      {"code 20", 20},
      {"code 255", 255},
      {"signalled", SHELL_SIGNAL_RETURN},
      {"", 0},
      {"  ; nothing to do", 0},
      {"missing", SHELL_NOT_STARTED},
      {"plain", SHELL_NOT_STARTED},
      {"bare", SHELL_NOT_STARTED},
      {"code \"1", SHELL_NOT_STARTED},
      {"code 1 >", SHELL_NOT_STARTED},
      {"code 1 >folder", SHELL_NOT_STARTED},
      {"code 1 <folder", SHELL_NOT_STARTED},
      {"code 1 <missing", SHELL_NOT_STARTED},
      {"code 1 >nofolder/out", SHELL_NOT_STARTED},
      {"code 1\ncode 2", SHELL_NOT_STARTED},
      {std::string("code \"1\0\"", 9), SHELL_NOT_STARTED},
      {std::string("code >\"x\0\"", 10), SHELL_NOT_STARTED},
      // An unknown command never truncates its output file.
      {"missing >kept", SHELL_NOT_STARTED},
  };
  for (const auto& [line, code] : cases) {
    EXPECT_EQ(SystemTagList(line), code) << line;
    EXPECT_EQ(SystemTagList(line, [] {}), code) << line;
  }
  EXPECT_EQ(ReadFile(dir_.Path("kept")), "old text");
}

TEST_F(ShellTest, SaysWhyACommandCannotStart) {
  std::string why = "stale";
  EXPECT_EQ(RunningCommand::Start("Quenby x", &why), nullptr);
  EXPECT_EQ(why, "Quenby: unknown command");
  EXPECT_EQ(RunningCommand::Start("cmd \"x", &why), nullptr);
  EXPECT_EQ(why, "unterminated quote");
  EXPECT_EQ(RunningCommand::Start("", &why), nullptr);
  EXPECT_EQ(why, "");
}

TEST_F(ShellTest, CallsBackWhileTheCommandRuns) {
  // The command ends only after the callback has run at least once, so the
  // test needs no timing.
  WriteScript(dir_.path(), "waiter", "while [ ! -e go ]; do sleep 0.01; done\nexit 3\n");
  int calls = 0;
  int code = SystemTagList(
      "waiter",
      [&] {
        if (calls++ == 0)
          dir_.Write("go", "");
      },
      std::chrono::milliseconds(5));
  EXPECT_EQ(code, 3);
  EXPECT_GE(calls, 1);
}

TEST_F(ShellTest, RunningCommandCanBePolled) {
  WriteScript(dir_.path(), "waiter", "while [ ! -e go ]; do sleep 0.01; done\nexit 4\n");
  std::unique_ptr<RunningCommand> running = RunningCommand::Start("waiter");
  ASSERT_NE(running, nullptr);
  EXPECT_GT(running->pid(), 0);
  EXPECT_EQ(running->Poll(), std::nullopt);  // it cannot end before "go" exists
  dir_.Write("go", "");
  EXPECT_EQ(running->Wait(), 4);
  EXPECT_EQ(running->Poll(), 4);
  EXPECT_EQ(running->Wait(), 4);
}

TEST_F(ShellTest, DroppingAHandleWaitsForTheCommand) {
  WriteScript(dir_.path(), "slow", "sleep 0.05\necho done >finished\n");
  RunningCommand::Start("slow").reset();
  EXPECT_EQ(ReadFile(dir_.Path("finished")), "done\n");
}

}  // namespace
}  // namespace platform

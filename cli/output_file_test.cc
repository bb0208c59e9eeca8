#include "cli/output_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "cli/files.h"
#include "testing/test_files.h"

namespace {

// The names in a folder, sorted, without "." and "..".
std::vector<std::string> Names(const std::string& folder) {
  std::vector<std::string> names;
  if (DIR* dir = opendir(folder.c_str())) {
    while (dirent* entry = readdir(dir)) {
      const std::string name = entry->d_name;
      if (name != "." && name != "..")
        names.push_back(name);
    }
    closedir(dir);
  }
  std::sort(names.begin(), names.end());
  return names;
}

mode_t ModeOf(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// Opens, writes and commits; the error of the step that failed, or "".
std::string Write(const std::string& name, const std::string& bytes) {
  cli::OutputFile out("test");
  std::string error;
  if (!out.Open(name, &error))
    return "open: " + error;
  if (!cli::WriteAll(out.fd(), bytes))
    return "write";
  if (!out.Commit(&error))
    return "commit: " + error;
  return "";
}

// The outputs that are replaced whole, and where the bytes land.
TEST(OutputFile, ReplacedWholeWithItsModeAndLinks) {
  zxtest::TempDir dir;
  mkdir(dir.Path("files").c_str(), 0755);
  mkdir(dir.Path("links").c_str(), 0755);
  const std::string target = dir.Write("files/target", "old");
  chmod(target.c_str(), 0640);
  symlink("../files/target", dir.Path("links/relative").c_str());
  symlink(dir.Path("links/relative").c_str(), dir.Path("links/chain").c_str());
  const std::string hard = dir.Write("files/hard", "old");
  chmod(hard.c_str(), 0604);
  link(hard.c_str(), dir.Path("files/other-name").c_str());
  const mode_t saved_umask = umask(027);
  const struct {
    const char* output;
    const char* file;  // the file that gets the bytes
    mode_t mode;       // and its mode afterwards
  } cases[] = {
      {"files/target", "files/target", 0640}, {"links/relative", "files/target", 0640},
      {"links/chain", "files/target", 0640},  {"files/hard", "files/hard", 0604},
      {"files/fresh", "files/fresh", 0640},  // 0666 less the umask
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Write(dir.Path(c.output), c.output), "") << c.output;
    EXPECT_EQ(zxtest::ReadFile(dir.Path(c.file)), c.output) << c.output;
    EXPECT_EQ(ModeOf(dir.Path(c.file)), c.mode) << c.output;
  }
  umask(saved_umask);
  struct stat st;
  ASSERT_EQ(lstat(dir.Path("links/relative").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  ASSERT_EQ(lstat(dir.Path("links/chain").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(zxtest::ReadFile(dir.Path("files/other-name")), "old");
  EXPECT_EQ(Names(dir.Path("files")),
            (std::vector<std::string>{"fresh", "hard", "other-name", "target"}));
  EXPECT_EQ(Names(dir.Path("links")), (std::vector<std::string>{"chain", "relative"}));
}

// Until Commit the bytes go to a file of mode 0600 that has no name in the
// folder (or a ".test-" one where the file system has no unnamed files);
// the old output stays; an output abandoned leaves nothing behind.
TEST(OutputFile, TheTemporaryFileWhileWritten) {
  zxtest::TempDir dir;
  const std::string output = dir.Write("out.p", "old");
  chmod(output.c_str(), 0644);
  {
    cli::OutputFile out("test");
    ASSERT_TRUE(out.Open(output, nullptr));
    EXPECT_FALSE(out.direct());
    ASSERT_TRUE(cli::WriteAll(out.fd(), "new bytes"));
    struct stat st;
    ASSERT_EQ(fstat(out.fd(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    const std::vector<std::string> names = Names(dir.path());
    EXPECT_TRUE(names == std::vector<std::string>{"out.p"} ||
                (names.size() == 2 && names[0].starts_with(".test-") && names[1] == "out.p"));
    EXPECT_EQ(zxtest::ReadFile(output), "old");
  }
  EXPECT_EQ(zxtest::ReadFile(output), "old");
  EXPECT_EQ(ModeOf(output), 0644u);
  EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"out.p"});
}

// The bit of O_TMPFILE that is not O_DIRECTORY.
constexpr unsigned kUnnamedFileBit = 020000000;

// Makes every open for an unnamed file (O_TMPFILE) fail in this process
// with EOPNOTSUPP, as on a file system without such files.
bool RefuseUnnamedFiles() {
  struct sock_filter filter[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_openat, 0, 3),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, args[2])),
      BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, kUnnamedFileBit, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (EOPNOTSUPP & SECCOMP_RET_DATA)),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  struct sock_fprog program = {static_cast<unsigned short>(sizeof filter / sizeof filter[0]),
                               filter};
  return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
         prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

// In a child without unnamed files: what the named temporary file does.
// Returns the child's exit status (0: every check held; 10 and up: the
// check that failed), or 128 + the signal that ended it.
int InAChildWithoutUnnamedFiles(const std::string& folder, const std::string& output,
                                bool end_by_signal) {
  const pid_t child = fork();
  if (child == 0) {
    if (!RefuseUnnamedFiles())
      _exit(2);
    cli::OutputFile out("test");
    if (!out.Open(output, nullptr) || !cli::WriteAll(out.fd(), "new bytes"))
      _exit(10);
    // One ".test-" file of 16 hex digits beside the output, mode 0600.
    const std::vector<std::string> names = Names(folder);
    if (names.size() != 2 || !names[0].starts_with(".test-") || names[0].size() != 22 ||
        ModeOf(folder + "/" + names[0]) != 0600)
      _exit(11);
    if (end_by_signal)
      raise(SIGTERM);
    if (!out.Commit(nullptr))
      _exit(12);
    if (Names(folder) != std::vector<std::string>{"out.p"})
      _exit(13);
    // One abandoned: its temporary file goes, the output stays.
    {
      cli::OutputFile abandoned("test");
      if (!abandoned.Open(output, nullptr) || !cli::WriteAll(abandoned.fd(), "lost"))
        _exit(14);
    }
    _exit(Names(folder) == std::vector<std::string>{"out.p"} ? 0 : 15);
  }
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child)
    return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Where the file system has no unnamed files the temporary file has a name:
// 0600 while written, renamed over the output by Commit, removed when
// abandoned and when SIGTERM ends the run (the old output stays).
TEST(OutputFile, ANamedTemporaryFileWhereThereAreNoUnnamedOnes) {
  zxtest::TempDir dir;
  const std::string output = dir.Write("out.p", "old");
  chmod(output.c_str(), 0640);
  EXPECT_EQ(InAChildWithoutUnnamedFiles(dir.path(), output, false), 0);
  EXPECT_EQ(zxtest::ReadFile(output), "new bytes");
  EXPECT_EQ(ModeOf(output), 0640u);
  dir.Write("out.p", "old");
  EXPECT_EQ(InAChildWithoutUnnamedFiles(dir.path(), output, true), 128 + SIGTERM);
  EXPECT_EQ(zxtest::ReadFile(output), "old");
  EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"out.p"});
}

// A replaced file keeps its owner and group where the system allows it
// (root may give any; another user only a group it is in).
TEST(OutputFile, TheOwnerAndGroupAreKept) {
  if (geteuid() != 0)
    GTEST_SKIP() << "only root can give a file to another owner";
  zxtest::TempDir dir;
  const std::string output = dir.Write("out.p", "old");
  ASSERT_EQ(chown(output.c_str(), 4321, 8765), 0);
  chmod(output.c_str(), 0664);
  EXPECT_EQ(Write(output, "new"), "");
  struct stat st;
  ASSERT_EQ(stat(output.c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, 4321u);
  EXPECT_EQ(st.st_gid, 8765u);
  EXPECT_EQ(st.st_mode & 07777, 0664u);
  EXPECT_EQ(zxtest::ReadFile(output), "new");
}

// Outputs that are refused: nothing is made or changed, and the reason is
// one sentence.
TEST(OutputFile, RefusedOutputs) {
  zxtest::TempDir dir;
  mkdir(dir.Path("folder").c_str(), 0755);
  dir.Write("plain", "old");
  symlink("missing-target", dir.Path("dangling").c_str());
  symlink("loop-b", dir.Path("loop-a").c_str());
  symlink("loop-a", dir.Path("loop-b").c_str());
  const struct {
    std::string name;
    std::string error;
  } cases[] = {
      {"", "open: the name is empty"},
      {dir.Path("folder"), "open: it is a folder"},
      {dir.Path("folder/"), "open: it is a folder"},
      {dir.Path("missing/out"), "open: No such file or directory"},
      {dir.Path("plain/out"), "open: Not a directory"},
      {dir.Path("dangling"), "open: it is a link to a missing file"},
      {dir.Path("loop-a"), "open: Too many levels of symbolic links"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Write(c.name, "new"), c.error) << c.name;
  EXPECT_EQ(Names(dir.path()),
            (std::vector<std::string>{"dangling", "folder", "loop-a", "loop-b", "plain"}));
  EXPECT_EQ(Names(dir.Path("folder")), std::vector<std::string>{});
  EXPECT_EQ(zxtest::ReadFile(dir.Path("plain")), "old");
}

// A file that may not be written is not replaced, even in a folder that may
// be written; nor is anything made in a folder that may not be written.
// Root may write both, so under root the checks run in a child that has
// become the user nobody.
TEST(OutputFile, WhatMayNotBeWrittenIsRefused) {
  zxtest::TempDir dir;
  chmod(dir.path().c_str(), 0777);
  const std::string locked = dir.Write("locked.p", "old");
  chmod(locked.c_str(), 0444);
  mkdir(dir.Path("shut").c_str(), 0555);
  const auto check = [&] {
    return Write(locked, "new") == "open: the file may not be written" &&
           Write(dir.Path("shut/new.p"), "new") == "open: Permission denied";
  };
  if (geteuid() != 0) {
    EXPECT_TRUE(check());
  } else {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      const bool dropped = setgid(65534) == 0 && setuid(65534) == 0;
      _exit(!dropped ? 2 : check() ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: a refusal failed; 2: the user could not be changed";
  }
  EXPECT_EQ(zxtest::ReadFile(locked), "old");
  EXPECT_EQ(Names(dir.Path("shut")), std::vector<std::string>{});
  EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{"locked.p", "shut"}));
  chmod(dir.Path("shut").c_str(), 0755);
}

// Devices, the null device by both names, and "-" are written directly.
TEST(OutputFile, OtherOutputsAreWrittenDirectly) {
  for (const std::string name : {"NIL:", "nil:", "/dev/null"}) {
    cli::OutputFile out("test");
    ASSERT_TRUE(out.Open(name, nullptr)) << name;
    EXPECT_TRUE(out.direct()) << name;
    EXPECT_TRUE(cli::WriteAll(out.fd(), "gone"));
    EXPECT_TRUE(out.Commit(nullptr)) << name;
  }
  {
    cli::OutputFile out("test");
    ASSERT_TRUE(out.Open("-", nullptr));
    EXPECT_EQ(out.fd(), STDOUT_FILENO);
    EXPECT_TRUE(out.Commit(nullptr));
    EXPECT_GE(fcntl(STDOUT_FILENO, F_GETFD), 0);  // never closed
  }
  cli::OutputFile full("test");
  if (full.Open("/dev/full", nullptr)) {
    EXPECT_FALSE(cli::WriteAll(full.fd(), "x"));
  }
}

TEST(OutputFile, OneOpenOnly) {
  zxtest::TempDir dir;
  cli::OutputFile out("test");
  std::string error;
  EXPECT_FALSE(out.Commit(&error));
  EXPECT_EQ(error, "it is not open");
  ASSERT_TRUE(out.Open(dir.Path("a"), nullptr));
  EXPECT_FALSE(out.Open(dir.Path("b"), &error));
  EXPECT_EQ(error, "it is opened a second time");
}

TEST(WriteWholeFile, WritesOrSaysWhy) {
  zxtest::TempDir dir;
  const std::vector<std::uint8_t> bytes = {0x00, 0xFF, 0x0B};
  std::string error;
  EXPECT_TRUE(cli::WriteWholeFile(dir.Path("out"), bytes, &error));
  EXPECT_EQ(zxtest::ReadFile(dir.Path("out")), std::string("\x00\xFF\x0B", 3));
  EXPECT_FALSE(cli::WriteWholeFile(dir.path(), bytes, &error));
  EXPECT_EQ(error, "it is a folder");
  EXPECT_FALSE(cli::WriteWholeFile("/dev/full", bytes, &error));
  EXPECT_EQ(error, "No space left on device");
}

}  // namespace

// zxbasic against outputs that cannot be written and inputs that cannot be
// read: a full device, a full small tmpfs (where one can be mounted, as for
// root), a file-size limit, a folder that may not be written, a failing
// read, an ending signal while the input is read; in each the old output,
// its links and its mode are as they were and no other file is left.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "fuzz/faults/fault_helpers.h"
#include "testing/test_files.h"

namespace {

std::vector<std::string> FolderNames(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// A ZX81 program of 100 random bytes of variables area followed by `size`
// random bytes behind E_LINE, so that both the file and its text (those
// bytes as hexadecimal) are larger than 64 KiB when `size` is.
std::string LargeProgram(std::size_t size) {
  std::string image(116, '\0');
  const unsigned d_file = 16509;
  const unsigned vars = d_file;
  const unsigned e_line = 16393 + 116 + 100;
  auto put = [&](std::size_t offset, unsigned value) {
    image[offset] = static_cast<char>(value & 0xFF);
    image[offset + 1] = static_cast<char>(value >> 8);
  };
  put(3, d_file);
  put(7, vars);
  put(11, e_line);
  std::mt19937 random(81);
  for (std::size_t k = 0; k < 100 + size; ++k)
    image += static_cast<char>(random() % 0x60);  // no end marker 0x80
  return image;
}

using zxfault::FileSizeLimit;
using zxfault::SmallTmpfs;

// A text and a program each larger than 64 KiB fail on a full tmpfs and
// under a file-size limit; the old output, its hard and symbolic links and
// its mode survive, and no temporary file is left.
TEST(ZxbasicFullOutput, TheOldOutputAndItsLinksSurvive) {
  if (!zxfault::HaveProgram("zxbasic"))
    GTEST_SKIP() << "zxbasic is not built";
  zxtest::TempDir dir;
  const std::string program = LargeProgram(70 << 10);
  const std::string in_p = dir.Write("big.p", program);
  // The text of the same program, made once.
  ASSERT_EQ(zxfault::RunProgram("zxbasic", {"list", in_p, "-o", dir.Path("big.bas")}).code, 0);
  const std::string text = zxfault::Bytes(dir.Path("big.bas"));
  ASSERT_GT(text.size(), 64u << 10);
  ASSERT_GT(program.size(), 64u << 10);
  SmallTmpfs tmpfs(dir.Path("small"));
  std::vector<std::string> folders = {dir.Path("limited")};
  std::filesystem::create_directory(folders[0]);
  if (tmpfs.mounted())
    folders.push_back(dir.Path("small"));
  else
    std::cout << "no tmpfs can be mounted here: the file-size limit only\n";
  for (const std::string& folder : folders) {
    const bool limited = folder == dir.Path("limited");
    for (const std::string name : {"old.bas", "old.p"}) {
      const bool list = name == "old.bas";
      const std::string target = folder + "/" + name;
      const std::string hard = folder + "/hard";
      const std::string soft = dir.Path("soft");
      std::ofstream(target) << "old contents";
      std::filesystem::permissions(target, std::filesystem::perms(0640));
      std::filesystem::create_hard_link(target, hard);
      std::filesystem::create_symlink(target, soft);
      for (const std::string& output : {soft, hard, target}) {
        SCOPED_TRACE(folder + " " + output);
        zxtest::Run run;
        {
          std::optional<FileSizeLimit> limit;
          if (limited) {
            limit.emplace();
            ASSERT_TRUE(limit->set());
          }
          run = list ? zxfault::RunProgram("zxbasic", {"list", in_p, "-o", output})
                     : zxfault::RunProgram("zxbasic", {"make", dir.Path("big.bas"), "-o", output});
        }
        EXPECT_EQ(run.code, 1);
        EXPECT_NE(run.err.find(": cannot be written: "), std::string::npos) << run.err;
        EXPECT_EQ(zxfault::Bytes(target), "old contents");
        EXPECT_TRUE(std::filesystem::is_symlink(soft));
        EXPECT_EQ(std::filesystem::read_symlink(soft), target);
        EXPECT_TRUE(std::filesystem::equivalent(target, hard));
        EXPECT_EQ(std::filesystem::status(target).permissions(), std::filesystem::perms(0640));
        EXPECT_EQ(FolderNames(folder), (std::vector<std::string>{"hard", name}));
      }
      std::filesystem::remove(soft);
      std::filesystem::remove(hard);
      std::filesystem::remove(target);
    }
  }
  EXPECT_EQ(zxfault::Bytes(in_p), program);
  EXPECT_EQ(zxfault::Bytes(dir.Path("big.bas")), text);
}

// A device that is full, and standard output on it.
TEST(ZxbasicFullOutput, AFullDevice) {
  if (!zxfault::HaveProgram("zxbasic"))
    GTEST_SKIP() << "zxbasic is not built";
  zxtest::TempDir dir;
  const std::string text = dir.Write("hello.bas", "10 PRINT \"HELLO\"\n20 GOTO 10\n");
  const auto made = zxfault::RunProgram("zxbasic", {"make", text, "-o", "/dev/full"});
  EXPECT_EQ(made.code, 1);
  EXPECT_EQ(made.err, "zxbasic: /dev/full: cannot be written: No space left on device\n");
  zxtest::RunOptions to_full;
  to_full.stdout_path = "/dev/full";
  const auto listed = zxfault::RunProgram("zxbasic", {"make", text, "-o", "-"}, to_full);
  EXPECT_EQ(listed.code, 1);
  EXPECT_EQ(listed.err, "zxbasic: cannot write to standard output\n");
  EXPECT_EQ(FolderNames(dir.path()), std::vector<std::string>{"hello.bas"});
}

// A folder that may not be written; where the test runs as root, zxbasic
// runs as another user (nobody) through setpriv, as root writes anywhere.
TEST(ZxbasicFullOutput, AFolderThatMayNotBeWritten) {
  if (!zxfault::HaveProgram("zxbasic"))
    GTEST_SKIP() << "zxbasic is not built";
  const bool root = geteuid() == 0;
  zxtest::TempDir dir;
  std::filesystem::permissions(dir.path(), std::filesystem::perms(0777));
  const std::string text = dir.Write("hello.bas", "10 CLS\n");
  std::filesystem::permissions(text, std::filesystem::perms(0644));
  const std::string locked = dir.Path("locked");
  std::filesystem::create_directory(locked);
  const std::string old = locked + "/old.p";
  std::ofstream(old) << "old contents";
  std::filesystem::permissions(old, std::filesystem::perms(0666));
  std::filesystem::permissions(locked, std::filesystem::perms(0555));
  const std::vector<std::string> command = {"make", text, "-o", old};
  std::vector<std::string> as_nobody = {"--reuid=65534", "--regid=65534", "--clear-groups",
                                        zxfault::ProgramPath("zxbasic")};
  as_nobody.insert(as_nobody.end(), command.begin(), command.end());
  const auto run = root ? zxfault::RunProgram("/usr/bin/setpriv", as_nobody)
                        : zxfault::RunProgram("zxbasic", command);
  std::filesystem::permissions(locked, std::filesystem::perms(0700));
  EXPECT_EQ(run.code, 1);
  EXPECT_NE(run.err.find("cannot be written"), std::string::npos) << run.err;
  EXPECT_EQ(zxfault::Bytes(old), "old contents");
  EXPECT_EQ(FolderNames(locked), std::vector<std::string>{"old.p"});
}

// Inputs whose reads fail: no output is made, an existing one stays.
TEST(ZxbasicReadFaults, AFailingReadLeavesTheOutput) {
  if (!zxfault::HaveProgram("zxbasic"))
    GTEST_SKIP() << "zxbasic is not built";
  const int fd = ::open("/proc/self/mem", O_RDONLY);
  char byte;
  if (fd < 0 || ::read(fd, &byte, 1) >= 0) {
    if (fd >= 0)
      ::close(fd);
    GTEST_SKIP() << "/proc/self/mem does not fail as expected here";
  }
  ::close(fd);
  zxtest::TempDir dir;
  const std::string kept = dir.Write("kept", "old");
  for (const char* command : {"list", "make"}) {
    const auto run = zxfault::RunProgram("zxbasic", {command, "/proc/self/mem", "-o", kept});
    EXPECT_EQ(run.code, 1) << command;
    EXPECT_EQ(run.err, "zxbasic: /proc/self/mem: cannot be read: Input/output error\n") << command;
    EXPECT_EQ(zxtest::ReadFile(kept), "old") << command;
    EXPECT_EQ(FolderNames(dir.path()), std::vector<std::string>{"kept"});
  }
}

// The status of child `pid` once it ends, or std::nullopt when it has not
// ended within `limit` (it is then killed and reaped, so no wait is
// unbounded).
std::optional<int> WaitAtMost(pid_t pid, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  int status = 0;
  while (std::chrono::steady_clock::now() < deadline) {
    const pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid)
      return status;
    if (done < 0)
      return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  kill(pid, SIGKILL);
  waitpid(pid, &status, 0);
  return std::nullopt;
}

// SIGTERM, SIGINT or SIGHUP while make reads its text from a pipe that
// goes on: the run ends by the signal and the old output is as it was.
// The test holds the pipe open for writing before the program starts (so
// the program never finds it without a writer, whatever the load), waits
// until the program has read the part written, and waits for its end for
// a bounded time only.
TEST(ZxbasicSignals, AnEndingSignalLeavesTheOldOutput) {
  if (!zxfault::HaveProgram("zxbasic"))
    GTEST_SKIP() << "zxbasic is not built";
  zxtest::TempDir dir;
  const std::string fifo = dir.Path("text.fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string out = dir.Write("out.p", "old contents");
  for (const int sig : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(strsignal(sig));
    // Read and write, so that the open does not wait for a reader; the
    // program does not inherit it.
    const int writer = ::open(fifo.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    const pid_t pid = fork();
    if (pid < 0)
      ::close(writer);
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      sigset_t none;
      sigemptyset(&none);
      sigprocmask(SIG_SETMASK, &none, nullptr);
      signal(sig, SIG_DFL);
      const std::string path = zxfault::ProgramPath("zxbasic");
      execl(path.c_str(), "zxbasic", "make", fifo.c_str(), "-o", out.c_str(),
            static_cast<char*>(nullptr));
      _exit(127);
    }
    // Writes part of a text and keeps the pipe open.
    const std::string part = "10 PRINT \"HELLO\"\n20 GOTO 10\n";
    const bool wrote =
        ::write(writer, part.data(), part.size()) == static_cast<ssize_t>(part.size());
    EXPECT_TRUE(wrote);
    // The program has read the part when the pipe holds nothing (or it has
    // ended already, which the status below shows).
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    int left = 1;
    while (wrote && std::chrono::steady_clock::now() < deadline &&
           ioctl(writer, FIONREAD, &left) == 0 && left > 0)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(left, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    kill(pid, sig);
    const std::optional<int> status = WaitAtMost(pid, std::chrono::seconds(20));
    ::close(writer);
    ASSERT_TRUE(status.has_value()) << "zxbasic did not end within 20 s of the signal";
    EXPECT_TRUE(WIFSIGNALED(*status));
    EXPECT_EQ(WTERMSIG(*status), sig);
    EXPECT_EQ(zxfault::Bytes(out), "old contents");
    EXPECT_EQ(FolderNames(dir.path()), (std::vector<std::string>{"out.p", "text.fifo"}));
  }
}

}  // namespace

// Fault tests of zxinspect, the real program: inputs that cannot be read (a
// folder, a file whose read fails, a missing file), outputs that refuse
// writes (a full device, a closed standard output), and an existing PNG
// that survives every failed write with its bytes and links - under a
// file-size limit, on a full file system, in a read-only folder and when
// an ending signal comes in the middle of the write.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "fuzz/faults/fault_helpers.h"
#include "testing/test_files.h"
#include "testing/zx81_builder.h"

namespace {

using zxfault::Checksum;

// The names in `folder`, sorted.
std::vector<std::string> Names(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

class ZxinspectFaults : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(zxfault::HaveProgram("zxinspect"));
    frog_ = dir_.Write("frog.p", zxtest::Zx81ProgramImage({{10, "{PRINT}\"FROG\""}}));
  }
  zxtest::TempDir dir_;
  std::string frog_;
};

TEST_F(ZxinspectFaults, InputsThatCannotBeRead) {
  std::filesystem::create_directory(dir_.Path("folder.p"));
  const struct {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{dir_.Path("folder.p")},
       "zxinspect: cannot read " + dir_.Path("folder.p") + ": it is a folder\n"},
      // Its read fails (EIO) where its open did not.
      {{"--machine", "zx81", "/proc/self/mem"},
       "zxinspect: cannot read /proc/self/mem: Input/output error\n"},
      {{dir_.Path("missing.p")},
       "zxinspect: cannot read " + dir_.Path("missing.p") + ": No such file or directory\n"},
  };
  for (const auto& c : cases) {
    const zxfault::Run run = zxfault::RunProgram("zxinspect", c.args);
    EXPECT_EQ(run.code, 1) << c.message;
    EXPECT_EQ(run.err, c.message);
    EXPECT_EQ(run.out, "");
  }
}

TEST_F(ZxinspectFaults, OutputsThatRefuseWrites) {
  zxfault::RunOptions full;
  full.stdout_path = "/dev/full";
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{frog_}, {"--json", frog_}, {"--help"}}) {
    const zxfault::Run run = zxfault::RunProgram("zxinspect", args, full);
    EXPECT_EQ(run.code, 1) << args[0];
    EXPECT_NE(run.err, "") << args[0];
  }
  const zxfault::Run png = zxfault::RunProgram("zxinspect", {"--screen", "/dev/full", frog_});
  EXPECT_EQ(png.code, 1);
  EXPECT_TRUE(png.err.starts_with("zxinspect: cannot write /dev/full: ")) << png.err;
}

// Standard output closed: the report has nowhere to go, so nothing is
// written (not even the PNG) and the run fails.
TEST_F(ZxinspectFaults, AClosedStandardOutput) {
  zxfault::RunOptions closed;
  closed.close_stdout = true;
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {frog_}, {"--json", frog_}, {"--screen", dir_.Path("s.png"), frog_}, {"--version"}}) {
    const zxfault::Run run = zxfault::RunProgram("zxinspect", args, closed);
    EXPECT_EQ(run.code, 1) << args[0];
    EXPECT_EQ(run.err,
              "zxinspect: standard output is closed: there is nowhere to write the report\n");
  }
  EXPECT_FALSE(zxtest::FileExists(dir_.Path("s.png")));
}

using zxfault::SmallTmpfs;

// The file-size limit with SIGXFSZ ignored, so that a write past it fails
// with EFBIG.
struct FileSizeLimit : zxfault::FileSizeLimit {
  explicit FileSizeLimit(rlim_t bytes) : zxfault::FileSizeLimit(bytes, true) {}
};

// An existing PNG, reached by its name, a hard link and a symbolic link,
// keeps its bytes and links when the new one cannot be written: under a
// 100-byte file-size limit (the PNG is near 1000 bytes), on a full tmpfs,
// and on a read-only one (the last two where mounting is allowed).
TEST_F(ZxinspectFaults, AnExistingPngSurvivesAFailedWrite) {
  const std::string before = Checksum(frog_);
  std::vector<std::string> kinds = {"limited"};
  std::filesystem::create_directory(dir_.Path("limited"));
  SmallTmpfs tmpfs(dir_.Path("small"));
  if (tmpfs.mounted())
    kinds.insert(kinds.end(), {"full", "read-only"});
  else
    std::cout << "no tmpfs can be mounted here: the file-size limit only\n";
  for (const std::string& kind : kinds) {
    SCOPED_TRACE(kind);
    const std::string folder = dir_.Path(kind == "limited" ? "limited" : "small");
    const std::string target = folder + "/old.png";
    const std::string hard = folder + "/hard.png";
    const std::string soft = dir_.Path("soft.png");
    for (const char* name : {"old.png", "hard.png", "filler"})
      std::filesystem::remove(folder + "/" + name);
    std::ofstream(target) << "old contents";
    std::filesystem::create_hard_link(target, hard);
    std::filesystem::create_symlink(target, soft);
    std::vector<std::string> names = Names(folder);
    if (kind == "full") {
      tmpfs.Fill("filler");
      names = Names(folder);
    } else if (kind == "read-only") {
      ASSERT_TRUE(tmpfs.ReadOnly());
    }
    for (const std::string& output : {target, hard, soft}) {
      SCOPED_TRACE(output);
      zxfault::Run run;
      {
        std::optional<FileSizeLimit> limit;
        if (kind == "limited") {
          limit.emplace(100);
          ASSERT_TRUE(limit->set());
        }
        // The report to /dev/null: the limit holds for the captured
        // output too.
        zxfault::RunOptions options;
        options.stdout_path = "/dev/null";
        run = zxfault::RunProgram("zxinspect", {"--screen", output, frog_}, options);
      }
      EXPECT_EQ(run.code, 1);
      const std::string reason = kind == "limited" ? "File too large\n"
                                 : kind == "full"  ? "No space left on device\n"
                                                   : "Read-only file system\n";
      EXPECT_EQ(run.err, "zxinspect: cannot write " + output + ": " + reason);
      EXPECT_EQ(zxfault::Bytes(target), "old contents");
      EXPECT_TRUE(std::filesystem::equivalent(target, hard));
      EXPECT_EQ(std::filesystem::hard_link_count(target), 2u);
      EXPECT_TRUE(std::filesystem::is_symlink(soft));
      EXPECT_EQ(std::filesystem::read_symlink(soft), target);
      EXPECT_EQ(Names(folder), names);
    }
    std::filesystem::remove(soft);
  }
  EXPECT_EQ(Checksum(frog_), before);
  EXPECT_EQ(Names(dir_.path()), (std::vector<std::string>{"frog.p", "limited", "small"}));
}

// SIGTERM, SIGINT or SIGHUP at moments spread over the writing of a large
// PNG (scale 16): whenever the run ends by the signal, the old PNG is as it
// was, and the folder holds no other file; a run the signal came too late
// for wrote the whole new PNG.
TEST_F(ZxinspectFaults, AnEndingSignalMidWriteLeavesTheOldPng) {
  const std::string reference = dir_.Path("reference.png");
  ASSERT_EQ(zxfault::RunProgram("zxinspect", {"--scale", "16", "--screen", reference, frog_}).code,
            0);
  const std::string whole = zxfault::Bytes(reference);
  std::filesystem::remove(reference);
  std::filesystem::create_directory(dir_.Path("out"));
  const std::string png = dir_.Path("out/screen.png");
  int ended = 0;
  for (const int sig : {SIGTERM, SIGINT, SIGHUP}) {
    struct sigaction current;
    sigaction(sig, nullptr, &current);
    if (current.sa_handler == SIG_IGN)
      continue;  // ignored here (as under nohup), so in the program too
    for (int delay_ms = 0; delay_ms < 120; delay_ms += 8) {
      SCOPED_TRACE(std::string(strsignal(sig)) + " after " + std::to_string(delay_ms) + " ms");
      std::ofstream(png) << "old contents";
      zxfault::RunOptions options;
      options.stdout_path = "/dev/null";
      std::atomic<bool> done = false;
      zxfault::Run run;
      std::thread runner([&] {
        try {
          run =
              zxfault::RunProgram("zxinspect", {"--scale", "16", "--screen", png, frog_}, options);
        } catch (const std::exception& e) {
          run.err = e.what();  // run.code stays -1: the test fails, it does not end
        } catch (...) {
          run.err = "an exception that is no std::exception";
        }
        done = true;
      });
      // Joined on every way out of this scope, so that nothing below can
      // leave the runner unjoined.
      struct Joiner {
        std::thread& thread;
        ~Joiner() {
          if (thread.joinable())
            thread.join();
        }
      } joiner{runner};
      std::this_thread::sleep_for(std::chrono::milliseconds(delay_ms));
      // The zxinspect this test started: the one child whose command line
      // names `png`.
      // Processes come and go while /proc is read: neither the walk nor a
      // read may throw, so errors end the walk and a failed read reads
      // nothing.
      std::error_code walk_error;
      for (std::filesystem::directory_iterator it("/proc", walk_error), end;
           !walk_error && it != end; it.increment(walk_error)) {
        const std::string pid = it->path().filename().string();
        if (done || pid.empty() || pid.find_first_not_of("0123456789") != std::string::npos)
          continue;
        // Read with read(2): a process gone between the walk and the read
        // fails the read (ESRCH), which a stream would throw.
        std::string args;
        if (const int fd = open((it->path() / "cmdline").c_str(), O_RDONLY | O_CLOEXEC); fd >= 0) {
          char buffer[4096];
          for (ssize_t got; (got = read(fd, buffer, sizeof buffer)) > 0;)
            args.append(buffer, static_cast<std::size_t>(got));
          close(fd);
        }
        if (args.find(png) != std::string::npos && args.find("zxinspect") != std::string::npos)
          kill(std::stoi(pid), sig);
      }
      runner.join();
      if (run.code == 128 + sig) {
        ++ended;
        EXPECT_EQ(zxfault::Bytes(png), "old contents");
      } else {
        EXPECT_EQ(run.code, 0);
        EXPECT_EQ(zxfault::Bytes(png), whole);
      }
      EXPECT_EQ(Names(dir_.Path("out")), std::vector<std::string>{"screen.png"});
    }
  }
  std::cout << ended << " runs ended by a signal\n";
}

}  // namespace

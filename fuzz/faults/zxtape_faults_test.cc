// Fault tests of zxtape, the real program: a TZX and a WAV cut short at
// every length, standard output that refuses writes or is closed, outputs
// that are the input or a folder, a missing output folder, standard input as
// the tape; no input is ever changed and nothing is left behind.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "fuzz/faults/fault_helpers.h"
#include "testing/test_files.h"
#include "testing/zx81_builder.h"

namespace {

using zxfault::Checksum;
using zxtest::Bytes;

Bytes Program() {
  return zxtest::Zx81ProgramImage({{10, "{PRINT} \"TAPE\""}});
}

class ZxtapeFaults : public ::testing::Test {
 protected:
  void SetUp() override {
    program_ = dir_.Write("tape.p", Program());
    tzx_ = dir_.Path("tape.tzx");
    wav_ = dir_.Path("tape.wav");
    ASSERT_EQ(zxfault::RunProgram("zxtape", {"write", program_, "-o", tzx_}).code, 0);
    ASSERT_EQ(zxfault::RunProgram("zxtape",
                                  {"write", program_, "-o", wav_, "--rate", "8000", "--bits", "8"})
                  .code,
              0);
  }
  zxtest::TempDir dir_;
  std::string program_, tzx_, wav_;
};

TEST_F(ZxtapeFaults, TzxCutShortAtEveryLength) {
  const std::string bytes = *zxtest::ReadFile(tzx_);
  const std::string out = dir_.Path("out");
  ASSERT_EQ(mkdir(out.c_str(), 0777), 0);
  for (std::size_t n = 0; n < bytes.size(); ++n) {
    SCOPED_TRACE(n);
    const std::string cut = dir_.Write("cut.tzx", bytes.substr(0, n));
    const auto run = zxfault::RunProgram("zxtape", {"read", cut, "-o", out});
    EXPECT_EQ(run.code, 1);
    EXPECT_NE(run.err.find("zxtape: "), std::string::npos);
    EXPECT_EQ(run.err.find("whole"), std::string::npos);
  }
  EXPECT_TRUE(zxfault::FolderChecksums(out).empty());
}

TEST_F(ZxtapeFaults, WavCutShortAtManyLengths) {
  const std::string bytes = *zxtest::ReadFile(wav_);
  const std::string out = dir_.Path("out");
  ASSERT_EQ(mkdir(out.c_str(), 0777), 0);
  // Every length through the header, then every 997th byte up to the end
  // of the program's signal (the 2 s gap of 8000 one-byte samples follows
  // it): never a crash, never a whole program from a cut one.
  const std::size_t program_end = bytes.size() - 2 * 8000 - 100;
  std::vector<std::size_t> lengths;
  for (std::size_t n = 0; n < 64; ++n)
    lengths.push_back(n);
  for (std::size_t n = 64; n < program_end; n += 997)
    lengths.push_back(n);
  for (std::size_t n : lengths) {
    SCOPED_TRACE(n);
    const std::string cut = dir_.Write("cut.wav", bytes.substr(0, n));
    const auto run = zxfault::RunProgram("zxtape", {"list", cut});
    EXPECT_EQ(run.code, 1) << run.out;
    EXPECT_LT(run.code, 128) << "ended by a signal";
  }
}

TEST_F(ZxtapeFaults, StandardOutputThatCannotBeWritten) {
  zxfault::RunOptions full;
  full.stdout_path = "/dev/full";
  zxfault::RunOptions closed;
  closed.close_stdout = true;
  const auto on_full = zxfault::RunProgram("zxtape", {"list", tzx_}, full);
  EXPECT_EQ(on_full.code, 1);
  EXPECT_EQ(on_full.err, "zxtape: cannot write the standard output\n");
  const auto on_closed = zxfault::RunProgram("zxtape", {"list", tzx_}, closed);
  EXPECT_EQ(on_closed.code, 1);
  EXPECT_EQ(on_closed.err, "zxtape: the standard output is closed\n");
  // A tape written to standard output.
  for (const char* type : {"tzx", "wav"}) {
    SCOPED_TRACE(type);
    const auto closed_tape =
        zxfault::RunProgram("zxtape", {"write", program_, "--type", type, "-o", "-"}, closed);
    EXPECT_EQ(closed_tape.code, 1);
    EXPECT_EQ(closed_tape.err, "zxtape: cannot write the standard output: it is closed\n");
    const auto full_tape =
        zxfault::RunProgram("zxtape", {"write", program_, "--type", type, "-o", "-"}, full);
    EXPECT_EQ(full_tape.code, 1);
    EXPECT_EQ(full_tape.err, "zxtape: cannot write -: No space left on device\n");
  }
  // A TZX goes down a pipe; a WAV, whose header is written last, does not.
  const std::string fifo = dir_.Path("pipe");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  for (const char* type : {"tzx", "wav"}) {
    SCOPED_TRACE(type);
    std::string piped;
    std::thread reader([&] {
      if (std::FILE* f = std::fopen(fifo.c_str(), "rb")) {
        char buffer[4096];
        while (const std::size_t n = std::fread(buffer, 1, sizeof buffer, f))
          piped.append(buffer, n);
        std::fclose(f);
      }
    });
    zxfault::RunOptions to_pipe;
    to_pipe.stdout_path = fifo;
    const auto run =
        zxfault::RunProgram("zxtape", {"write", program_, "--type", type, "-o", "-"}, to_pipe);
    reader.join();
    if (std::string(type) == "tzx") {
      EXPECT_EQ(run.code, 0);
      EXPECT_TRUE(piped == *zxtest::ReadFile(tzx_));
    } else {
      EXPECT_EQ(run.code, 1);
      EXPECT_EQ(piped, "");
      EXPECT_EQ(run.err,
                "zxtape: cannot write -: a WAV goes only to a file (a pipe or a terminal cannot "
                "take its header back)\n");
    }
  }
}

// "-" reads standard input when it is a file; a pipe or a device is
// refused with a message that says so (it could not be read from its start
// again), never "No such file or directory".
TEST_F(ZxtapeFaults, StandardInputAsTheTape) {
  const std::string refused =
      "zxtape: cannot read -: standard input is read only when it is a file, not a pipe or a "
      "terminal (name the file instead)\n";
  const struct {
    std::string stdin_path;
    int code;
    std::string out_start, err;
  } cases[] = {
      {tzx_, 0, "-: TZX 1.20, 3 blocks\n", ""},
      {wav_, 0, "-: WAV (Microsoft), Unsigned 8 bit PCM, 8000 Hz, mono\n", ""},
      {"/dev/null", 1, "", refused},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stdin_path);
    zxfault::RunOptions options;
    options.stdin_path = c.stdin_path;
    const auto run = zxfault::RunProgram("zxtape", {"list", "-"}, options);
    EXPECT_EQ(run.code, c.code) << run.err;
    EXPECT_EQ(run.out.substr(0, c.out_start.size()), c.out_start);
    EXPECT_EQ(run.err, c.err);
  }
  // A pipe: its writer opens it and closes it at once.
  const std::string fifo = dir_.Path("in-pipe");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::thread writer([&] {
    if (std::FILE* f = std::fopen(fifo.c_str(), "wb"))
      std::fclose(f);
  });
  zxfault::RunOptions from_pipe;
  from_pipe.stdin_path = fifo;
  const auto run = zxfault::RunProgram("zxtape", {"read", "-", "-o", dir_.Path("")}, from_pipe);
  writer.join();
  EXPECT_EQ(run.code, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, refused);
}

TEST_F(ZxtapeFaults, OutputsThatMayNotBeWritten) {
  const std::string before_program = Checksum(program_);
  const std::string before_tzx = Checksum(tzx_);
  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  const std::vector<Case> cases = {
      {{"write", program_, "--type", "wav", "-o", program_},
       "zxtape: cannot write " + program_ + ": it is the input file\n"},
      {{"write", program_, "-o", dir_.path() + "/"},
       "zxtape: the tape " + dir_.path() +
           "/ ends in neither .wav nor .tzx (or give --type)\n"
           "Try 'zxtape --help' for more information.\n"},
      {{"write", program_, "--type", "tzx", "-o", dir_.path()},
       "zxtape: cannot write " + dir_.path() + ": it is a folder\n"},
      {{"write", program_, "-o", dir_.Path("missing/x.tzx")},
       "zxtape: cannot write " + dir_.Path("missing/x.tzx") + ": No such file or directory\n"},
      {{"read", tzx_, "-o", dir_.Path("missing")},
       "zxtape: cannot write into " + dir_.Path("missing") + ": it is no folder\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.err);
    const auto run = zxfault::RunProgram("zxtape", c.args);
    EXPECT_NE(run.code, 0);
    EXPECT_EQ(run.err, c.err);
  }
  EXPECT_EQ(Checksum(program_), before_program);
  EXPECT_EQ(Checksum(tzx_), before_tzx);
  EXPECT_FALSE(zxtest::FileExists(dir_.Path("missing")));
}

}  // namespace

#include "cli/files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "cli/output_file.h"
#include "testing/test_files.h"

namespace {

std::string Text(const std::vector<std::uint8_t>& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

TEST(UniqueFd, ClosesWhatItOwns) {
  int pipe_ends[2];
  ASSERT_EQ(pipe(pipe_ends), 0);
  {
    cli::UniqueFd reader(pipe_ends[0]);
    cli::UniqueFd moved(std::move(reader));
    EXPECT_FALSE(reader.valid());
    EXPECT_EQ(moved.get(), pipe_ends[0]);
  }
  EXPECT_EQ(fcntl(pipe_ends[0], F_GETFD), -1);
  cli::UniqueFd writer(pipe_ends[1]);
  const int released = writer.release();
  EXPECT_FALSE(writer.valid());
  EXPECT_GE(fcntl(released, F_GETFD), 0);
  close(released);
}

TEST(WriteAll, EveryByteOrAnError) {
  int pipe_ends[2];
  ASSERT_EQ(pipe(pipe_ends), 0);
  cli::UniqueFd reader(pipe_ends[0]);
  cli::UniqueFd writer(pipe_ends[1]);
  // More than a pipe holds: the writes come back short and go on.
  std::string big(1 << 20, '\0');
  for (std::size_t i = 0; i < big.size(); ++i)
    big[i] = static_cast<char>(i * 7);
  std::string got;
  std::thread drain([&] {
    char chunk[4096];
    ssize_t n;
    while ((n = read(reader.get(), chunk, sizeof chunk)) > 0)
      got.append(chunk, static_cast<std::size_t>(n));
  });
  EXPECT_TRUE(cli::WriteAll(writer.get(), big));
  EXPECT_TRUE(cli::WriteAll(writer.get(), std::string_view()));
  writer = cli::UniqueFd();
  drain.join();
  EXPECT_EQ(got, big);

  EXPECT_FALSE(cli::WriteAll(-1, "x"));
  EXPECT_EQ(errno, EBADF);
  cli::UniqueFd full(open("/dev/full", O_WRONLY | O_CLOEXEC));
  if (full.valid()) {
    EXPECT_FALSE(cli::WriteAll(full.get(), "x"));
    EXPECT_EQ(errno, ENOSPC);
  }
}

TEST(ReadWholeFile, BytesOrWhyNot) {
  zxtest::TempDir dir;
  dir.Write("four", std::string("\x01\x02\xFF\x00", 4));
  dir.Write("five", "12345");
  dir.Write("empty", "");
  mkdir(dir.Path("folder").c_str(), 0755);
  const struct {
    std::string name;
    std::size_t max_size;
    cli::ReadError error;
    std::string bytes_or_message;
  } cases[] = {
      {dir.Path("four"), 4, cli::ReadError::kNone, std::string("\x01\x02\xFF\x00", 4)},
      {dir.Path("four"), SIZE_MAX, cli::ReadError::kNone, std::string("\x01\x02\xFF\x00", 4)},
      {dir.Path("five"), 4, cli::ReadError::kTooLarge, "it is larger than 4 bytes"},
      {dir.Path("empty"), 0, cli::ReadError::kNone, ""},
      {dir.Path("missing"), 4, cli::ReadError::kMissing, "No such file or directory"},
      {dir.Path("four/x"), 4, cli::ReadError::kMissing, "Not a directory"},
      {dir.Path("folder"), 4, cli::ReadError::kFolder, "it is a folder"},
      {"NIL:", 4, cli::ReadError::kNone, ""},
      {"/proc/self/mem", 4, cli::ReadError::kReadFailed, "Input/output error"},
  };
  for (const auto& c : cases) {
    const cli::ReadResult result = cli::ReadWholeFile(c.name, c.max_size);
    EXPECT_EQ(result.error, c.error) << c.name;
    EXPECT_EQ(result.ok() ? Text(result.bytes) : result.message, c.bytes_or_message) << c.name;
    if (!result.ok()) {
      EXPECT_TRUE(result.bytes.empty()) << c.name;
    }
  }
  // A file that may not be read (root reads it all the same).
  const std::string locked = dir.Write("locked", "x");
  chmod(locked.c_str(), 0);
  if (geteuid() != 0) {
    const cli::ReadResult result = cli::ReadWholeFile(locked, 4);
    EXPECT_EQ(result.error, cli::ReadError::kUnreadable);
    EXPECT_EQ(result.message, "Permission denied");
  }
}

// Standard input and a pipe are read to their end; a file larger than asked
// for is not read past one byte beyond it.
TEST(ReadWholeFile, StandardInputAndPipes) {
  int pipe_ends[2];
  ASSERT_EQ(pipe(pipe_ends), 0);
  const int saved = dup(STDIN_FILENO);
  dup2(pipe_ends[0], STDIN_FILENO);
  close(pipe_ends[0]);
  std::thread feed([&] {
    cli::WriteAll(pipe_ends[1], "from the pipe");
    close(pipe_ends[1]);
  });
  const cli::ReadResult result = cli::ReadWholeFile("-", 100);
  feed.join();
  dup2(saved, STDIN_FILENO);
  close(saved);
  EXPECT_TRUE(result.ok());
  EXPECT_EQ(Text(result.bytes), "from the pipe");
  const cli::ReadResult endless = cli::ReadWholeFile("/dev/zero", 70000);
  EXPECT_EQ(endless.error, cli::ReadError::kTooLarge);
  EXPECT_EQ(endless.message, "it is larger than 70000 bytes");
}

// A named FIFO whose writer comes later is read, not taken for an empty
// file.
TEST(ReadWholeFile, AFifoIsReadOnceItsWriterComes) {
  zxtest::TempDir dir;
  const std::string fifo = dir.Path("fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::thread feed([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const int writer = open(fifo.c_str(), O_WRONLY);
    cli::WriteAll(writer, "through the fifo");
    close(writer);
  });
  const cli::ReadResult result = cli::ReadWholeFile(fifo, 100);
  feed.join();
  EXPECT_TRUE(result.ok()) << result.message;
  EXPECT_EQ(Text(result.bytes), "through the fifo");
}

// While the result lives, no output of this process may replace the file
// it was read from, by any name.
TEST(ReadWholeFile, TheFileReadIsClaimed) {
  zxtest::TempDir dir;
  const std::string input = dir.Write("in.p", "program");
  ASSERT_EQ(symlink(input.c_str(), dir.Path("link.p").c_str()), 0);
  ASSERT_EQ(link(input.c_str(), dir.Path("hard.p").c_str()), 0);
  {
    const cli::ReadResult read = cli::ReadWholeFile(input, 100);
    ASSERT_TRUE(read.ok());
    for (const std::string name : {"in.p", "link.p", "hard.p"}) {
      cli::OutputFile out("test");
      std::string error;
      EXPECT_FALSE(out.Open(dir.Path(name), &error)) << name;
      EXPECT_EQ(error, "it is the input file") << name;
    }
  }
  cli::OutputFile out("test");
  EXPECT_TRUE(out.Open(input, nullptr));
  EXPECT_EQ(zxtest::ReadFile(input), "program");
}

}  // namespace

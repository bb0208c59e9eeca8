#include "platform/shell/dos_calls.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/host_names.h"
#include "platform/shell/test_environment.h"
#include "testing/test_files.h"

namespace platform {
namespace {

using zxtest::FileExists;
using zxtest::TempDir;

std::string RealPath(const std::string& path) {
  char buffer[PATH_MAX];
  return realpath(path.c_str(), buffer) != nullptr ? buffer : "";
}

// A scratch folder as the current directory, with a private T: inside it.
class DosTest : public ::testing::Test {
 protected:
  DosTest()
      : cwd_(dir_.path()),
        runtime_("XDG_RUNTIME_DIR", nullptr),
        tmpdir_("TMPDIR", dir_.path().c_str()) {}
  void SetUp() override { ASSERT_TRUE(cwd_.ok()); }

  bool CanLock(const std::string& name) {
    FileLock lock = Lock(name, ACCESS_READ);
    UnLock(lock);
    return lock != nullptr;
  }

  TempDir dir_;
  ScopedDirectory cwd_;
  ScopedVariable runtime_;
  ScopedVariable tmpdir_;
};

TEST_F(DosTest, LockSucceedsForWhatExists) {
  dir_.Write("frog.p", "x");
  mkdir(dir_.Path("games").c_str(), 0755);
  symlink("frog.p", dir_.Path("link").c_str());
  symlink("nothing", dir_.Path("dangling").c_str());
  dir_.Write("secret", "x");
  chmod(dir_.Path("secret").c_str(), 0);  // a lock needs no read permission
  std::optional<std::string> t = TemporaryFolder();
  ASSERT_TRUE(t);
  std::FILE* temp = std::fopen((*t + "/caddywick.temp").c_str(), "wb");
  ASSERT_NE(temp, nullptr);
  std::fclose(temp);

  const std::vector<std::pair<std::string, bool>> cases = {
      {"frog.p", true},
      {dir_.Path("frog.p"), true},
      {"games", true},
      {"games/", true},
      {"", true},  // the current directory
      {".", true},
      {"link", true},
      {"secret", true},
      {"T:caddywick.temp", true},
      {"t:CADDYWICK.TEMP", false},  // names are compared as the host does
      {"T:", true},
      {"NIL:", true},
      {"dangling", false},
      {"missing", false},
      {"games/missing", false},
      {"frog.p/x", false},
      {std::string("frog.p\0x", 8), false},
  };
  for (const auto& [name, exists] : cases)
    EXPECT_EQ(CanLock(name), exists) << name;
}

// Inside the T: folder a lock never goes through a link or "..".
TEST_F(DosTest, LockStaysInsideTheTemporaryFolder) {
  std::optional<std::string> t = TemporaryFolder();
  ASSERT_TRUE(t);
  dir_.Write("frog.p", "x");
  ASSERT_EQ(symlink(dir_.Path("frog.p").c_str(), (*t + "/link").c_str()), 0);
  ASSERT_EQ(symlink(dir_.path().c_str(), (*t + "/lnk").c_str()), 0);
  ASSERT_EQ(mkdir((*t + "/a").c_str(), 0700), 0);
  const std::vector<std::pair<std::string, bool>> cases = {
      {"T:a", true},           {"T:a/", true},         {"T:link", false},
      {"T:lnk/frog.p", false}, {"T:../frog.p", false}, {"T:a/../../frog.p", false},
      {"T:/frog.p", false},    {"T:..", false},
  };
  for (const auto& [name, exists] : cases)
    EXPECT_EQ(CanLock(name), exists) << name;
}

// Examine tells a folder from a file, names the object itself (a link
// gives its target), and reports size and modification time exactly.
TEST_F(DosTest, ExamineTellsWhatALockHolds) {
  const std::string file = dir_.Write("frog.p", "12345");
  const struct timespec times[2] = {{1000000000, 123}, {1000000000, 123}};
  ASSERT_EQ(utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
  mkdir(dir_.Path("games").c_str(), 0755);
  symlink("frog.p", dir_.Path("link").c_str());
  struct stat st;
  ASSERT_EQ(stat(file.c_str(), &st), 0);

  struct Case {
    const char* name;
    bool folder;
    std::int64_t size;
    bool sameAsFrog;
  } cases[] = {
      {"frog.p", false, 5, true},
      {"link", false, 5, true},
      {"games", true, -1, false},
      {"NIL:", false, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FileLock lock = Lock(c.name, ACCESS_READ);
    ASSERT_NE(lock, nullptr);
    std::optional<LockedObject> object = Examine(lock);
    UnLock(lock);
    ASSERT_TRUE(object);
    EXPECT_EQ(object->folder, c.folder);
    if (c.size >= 0) {
      EXPECT_EQ(object->size, c.size);
    }
    const bool same = object->device == static_cast<std::uint64_t>(st.st_dev) &&
                      object->inode == static_cast<std::uint64_t>(st.st_ino);
    EXPECT_EQ(same, c.sameAsFrog);
    if (c.sameAsFrog) {
      EXPECT_EQ(object->modified_ns, 1000000000000000123);
    }
  }
  EXPECT_EQ(Examine(nullptr), std::nullopt);
}

TEST_F(DosTest, OnlySharedLocksAreGiven) {
  dir_.Write("frog.p", "x");
  EXPECT_EQ(Lock("frog.p", -1), nullptr);  // an exclusive lock
  EXPECT_EQ(Lock("frog.p", 0), nullptr);
  FileLock lock = Lock("frog.p", SHARED_LOCK);
  EXPECT_NE(lock, nullptr);
  UnLock(lock);
  UnLock(nullptr);
}

TEST_F(DosTest, CurrentDirSwapsAndRestores) {
  std::string start = CurrentDirectory();
  mkdir(dir_.Path("drawer").c_str(), 0755);
  dir_.Write("drawer/tool", "x");
  dir_.Write("file", "x");

  FileLock drawer = Lock("drawer", ACCESS_READ);
  ASSERT_NE(drawer, nullptr);
  FileLock previous = CurrentDir(drawer);
  ASSERT_NE(previous, nullptr);
  EXPECT_EQ(CurrentDirectory(), RealPath(dir_.Path("drawer")));
  EXPECT_TRUE(CanLock("tool"));
  EXPECT_TRUE(CanLock(""));

  // A lock on a file is refused, and nothing changes.
  FileLock file = Lock(dir_.Path("file"), ACCESS_READ);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(CurrentDir(file), nullptr);
  EXPECT_EQ(CurrentDirectory(), RealPath(dir_.Path("drawer")));
  UnLock(file);

  // A null lock changes no host folder but still hands back the held lock;
  // the next call then hands out a fresh lock on where the process is.
  FileLock held = CurrentDir(nullptr);
  EXPECT_EQ(held, drawer);
  EXPECT_EQ(CurrentDirectory(), RealPath(dir_.Path("drawer")));
  FileLock again = CurrentDir(held);
  ASSERT_NE(again, nullptr);
  EXPECT_NE(again, held);
  UnLock(again);

  // Back to the start: the process gives back the drawer's lock.
  EXPECT_EQ(CurrentDir(previous), drawer);
  EXPECT_EQ(CurrentDirectory(), start);
  UnLock(drawer);
  UnLock(CurrentDir(nullptr));  // the process holds no lock any more
}

TEST_F(DosTest, UnlockingTheCurrentDirectoryLeavesNoStaleLock) {
  std::string start = CurrentDirectory();
  mkdir(dir_.Path("drawer").c_str(), 0755);
  FileLock drawer = Lock("drawer", ACCESS_READ);
  ASSERT_NE(drawer, nullptr);
  FileLock previous = CurrentDir(drawer);
  ASSERT_NE(previous, nullptr);
  UnLock(drawer);  // the process's own lock, released behind its back
  FileLock fresh = CurrentDir(previous);
  ASSERT_NE(fresh, nullptr);
  FileLock check = Lock("", ACCESS_READ);
  EXPECT_EQ(CurrentDirectory(), start);
  UnLock(check);
  UnLock(fresh);
  UnLock(CurrentDir(nullptr));
}

// Fills a buffer of `size` bytes with `path` and the rest with a marker, so
// a write beyond the path shows.
std::vector<char> Buffer(const std::string& path, std::size_t size) {
  std::vector<char> buffer(size + 8, '#');
  std::memcpy(buffer.data(), path.c_str(), path.size() + 1);
  return buffer;
}

TEST(AddPart, JoinsDrawerAndFile) {
  struct Case {
    const char* drawer;
    const char* file;
    const char* joined;
  };
  const Case cases[] = {
      {"Work:games", "frog.p", "Work:games/frog.p"},
      {"Work:", "frog.p", "Work:frog.p"},
      {"Work:games/", "frog.p", "Work:games/frog.p"},
      {"", "frog.p", "frog.p"},
      {"/home/user", "frog.p", "/home/user/frog.p"},
      {"/", "frog.p", "/frog.p"},
      {"Work:games", "", "Work:games"},
      {"", "", ""},
      {"T:", "caddywick.temp", "T:caddywick.temp"},
      {"a", "b/c", "a/b/c"},
  };
  for (const Case& c : cases) {
    std::vector<char> buffer = Buffer(c.drawer, DOS_PATH_SIZE);
    EXPECT_TRUE(AddPart(buffer.data(), c.file, DOS_PATH_SIZE)) << c.drawer << " + " << c.file;
    EXPECT_STREQ(buffer.data(), c.joined);
  }
}

TEST(AddPart, LeavesTheBufferAloneWhenTheJoinDoesNotFit) {
  // Size 10: at most 9 characters.
  struct Case {
    const char* drawer;
    const char* file;
    const char* joined;  // null: does not fit
  };
  const Case cases[] = {
      {"abcd", "efgh", "abcd/efgh"},  {"abcde", "efgh", nullptr},
      {"abcd:", "efgh", "abcd:efgh"}, {"abcd:", "efghi", nullptr},
      {"", "123456789", "123456789"}, {"", "1234567890", nullptr},
      {"123456789", "", "123456789"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.drawer) + " + " + c.file);
    std::vector<char> buffer = Buffer(c.drawer, 10);
    std::vector<char> before = buffer;
    EXPECT_EQ(AddPart(buffer.data(), c.file, 10), c.joined != nullptr);
    if (c.joined != nullptr) {
      EXPECT_STREQ(buffer.data(), c.joined);
      EXPECT_TRUE(std::all_of(buffer.begin() + 10, buffer.end(), [](char b) { return b == '#'; }));
    } else {
      EXPECT_EQ(buffer, before);
    }
  }
  // The path buffers of the GUI: 1024 bytes, so 1023 characters at most.
  std::string drawer(1000, 'd');
  std::vector<char> buffer = Buffer(drawer, DOS_PATH_SIZE);
  EXPECT_TRUE(AddPart(buffer.data(), std::string(22, 'f').c_str(), DOS_PATH_SIZE));
  EXPECT_EQ(std::strlen(buffer.data()), 1023u);
  buffer = Buffer(drawer, DOS_PATH_SIZE);
  EXPECT_FALSE(AddPart(buffer.data(), std::string(23, 'f').c_str(), DOS_PATH_SIZE));
  EXPECT_EQ(std::string(buffer.data()), drawer);
  // No terminator within the buffer: nothing is touched.
  std::vector<char> unterminated(8, 'x');
  EXPECT_FALSE(AddPart(unterminated.data(), "y", unterminated.size()));
  EXPECT_EQ(unterminated, std::vector<char>(8, 'x'));
  EXPECT_FALSE(AddPart(unterminated.data(), "y", 0));
}

TEST(FilePart, PointsInsideThePath) {
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"Work:games/frog.p", "frog.p"},
      {"Work:frog.p", "frog.p"},
      {"frog.p", "frog.p"},
      {"/home/user/frog.p", "frog.p"},
      {"Work:games/", ""},
      {"Work:", ""},
      {"", ""},
      {"T:caddywick.temp", "caddywick.temp"},
  };
  for (const auto& [path, part] : cases) {
    std::string copy = path;
    char* inside = FilePart(copy.data());
    EXPECT_STREQ(inside, part) << path;
    EXPECT_EQ(inside, copy.data() + copy.size() - std::strlen(part)) << path;
  }
  const char* fixed = "Work:games/frog.p";
  EXPECT_EQ(FilePart(fixed), fixed + 11);
}

}  // namespace
}  // namespace platform

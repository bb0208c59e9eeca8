/*
 * Checks the claim rules on real files in a temporary directory: which pairs of claims conflict,
 * that a file is recognised through any of its names, and when a claim ends. The tests see the
 * registry only through its effects, by asking for a further claim and looking at whether it is
 * granted.
 */
#include "platform/file_claims.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <utility>

#include "testing/test_files.h"

namespace {

using platform::ClaimAccess;
using platform::ClaimDescriptor;
using platform::ClaimPath;
using platform::FileClaim;

// A descriptor closed when the object goes.
struct Fd {
  // Takes over the descriptor; a negative value from a failed open is not closed.
  explicit Fd(int value) : fd(value) {}
  ~Fd() {
    if (fd >= 0)
      ::close(fd);
  }
  int fd;
};

TEST(FileClaims, ASecondClaimConflictsUnlessBothRead) {
  struct Case {
    ClaimAccess held;
    ClaimAccess wanted;
    bool granted;
  };
  // The four pairs of held and wanted access; only two reads go together.
  const Case cases[] = {
      {ClaimAccess::kRead, ClaimAccess::kRead, true},
      {ClaimAccess::kRead, ClaimAccess::kWrite, false},
      {ClaimAccess::kWrite, ClaimAccess::kRead, false},
      {ClaimAccess::kWrite, ClaimAccess::kWrite, false},
  };
  zxtest::TempDir dir;
  const std::string path = dir.Write("in.p", "bytes");
  for (const Case& c : cases) {
    // Both claims end with the iteration, so the next row starts with the file unclaimed.
    auto held = ClaimPath(path, c.held);
    ASSERT_TRUE(held.has_value());
    EXPECT_FALSE(held->empty());
    // Cleared so that an EBUSY left by an earlier row can't satisfy the check below.
    errno = 0;
    auto second = ClaimPath(path, c.wanted);
    EXPECT_EQ(second.has_value(), c.granted)
        << static_cast<int>(c.held) << static_cast<int>(c.wanted);
    if (!c.granted) {
      EXPECT_EQ(errno, EBUSY);
    }
  }
}

TEST(FileClaims, PathsAndDescriptorsOfOneFileSeeEachOther) {
  zxtest::TempDir dir;
  const std::string path = dir.Write("in.p", "bytes");
  std::filesystem::create_symlink(path, dir.Path("soft"));
  std::filesystem::create_hard_link(path, dir.Path("hard"));
  Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  ASSERT_GE(fd.fd, 0);
  auto held = ClaimDescriptor(fd.fd, ClaimAccess::kRead);
  ASSERT_TRUE(held.has_value());
  // A symbolic link is followed to the file and a hard link shares its inode, so the three names
  // lead to one identity.
  for (const std::string& name : {path, dir.Path("soft"), dir.Path("hard")}) {
    EXPECT_FALSE(ClaimPath(name, ClaimAccess::kWrite).has_value()) << name;
    EXPECT_TRUE(ClaimPath(name, ClaimAccess::kRead).has_value()) << name;
  }
  // Another file is free.
  EXPECT_TRUE(ClaimPath(dir.Write("other.p", "x"), ClaimAccess::kWrite).has_value());
}

TEST(FileClaims, ReleasedWhenDestroyedOrReplacedNotWhenMoved) {
  zxtest::TempDir dir;
  const std::string path = dir.Write("in.p", "bytes");
  {
    auto held = ClaimPath(path, ClaimAccess::kWrite);
    ASSERT_TRUE(held.has_value());
    FileClaim moved = std::move(*held);
    EXPECT_TRUE(held->empty());
    EXPECT_FALSE(moved.empty());
    held.reset();  // the moved-from claim releases nothing
    EXPECT_FALSE(ClaimPath(path, ClaimAccess::kRead).has_value());
    moved = FileClaim();  // replaced by an empty claim: released
    EXPECT_TRUE(moved.empty());
    auto again = ClaimPath(path, ClaimAccess::kWrite);
    ASSERT_TRUE(again.has_value());
    // The write claim passes from again to moved, so the read below is still refused.
    moved = std::move(*again);
    EXPECT_FALSE(ClaimPath(path, ClaimAccess::kRead).has_value());
  }
  // Leaving the block destroyed moved, and with it the last claim on the file.
  EXPECT_TRUE(ClaimPath(path, ClaimAccess::kWrite).has_value());
}

TEST(FileClaims, AnythingButARegularFileGetsAnEmptyClaim) {
  zxtest::TempDir dir;
  int pipe_fds[2];
  ASSERT_EQ(::pipe(pipe_fds), 0);
  Fd read_end(pipe_fds[0]);
  Fd write_end(pipe_fds[1]);
  Fd null(::open("/dev/null", O_WRONLY | O_CLOEXEC));
  ASSERT_GE(null.fd, 0);
  for (int fd : {read_end.fd, write_end.fd, null.fd}) {
    auto first = ClaimDescriptor(fd, ClaimAccess::kWrite);
    // A second write claim on a regular file would be refused; here both succeed because neither
    // is recorded.
    auto second = ClaimDescriptor(fd, ClaimAccess::kWrite);
    ASSERT_TRUE(first.has_value() && second.has_value()) << fd;
    EXPECT_TRUE(first->empty());
  }
  // A directory and a device exist but are not regular files; for the other two names the lookup
  // itself fails.
  for (const std::string& name :
       {dir.path(), dir.Path("missing"), std::string("/dev/null"), dir.Path("missing/below")}) {
    auto first = ClaimPath(name, ClaimAccess::kWrite);
    auto second = ClaimPath(name, ClaimAccess::kWrite);
    ASSERT_TRUE(first.has_value() && second.has_value()) << name;
    EXPECT_TRUE(first->empty()) << name;
  }
}

TEST(FileClaims, AClosedDescriptorFails) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  ::close(fds[0]);
  ::close(fds[1]);
  // Makes sure the EBADF seen below comes from this call.
  errno = 0;
  EXPECT_FALSE(ClaimDescriptor(fds[0], ClaimAccess::kRead).has_value());
  EXPECT_EQ(errno, EBADF);
}

}  // namespace

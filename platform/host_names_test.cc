#include "platform/host_names.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/filter.h>
#include <linux/openat2.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <utility>

#include "testing/test_files.h"

namespace {

// Points XDG_RUNTIME_DIR and TMPDIR somewhere for one test.
class Environment {
 public:
  // A null argument unsets the variable for the test, which differs from leaving the caller's
  // value in place.
  Environment(const char* runtime, const char* tmpdir) {
    Save("XDG_RUNTIME_DIR", runtime, saved_runtime_);
    Save("TMPDIR", tmpdir, saved_tmpdir_);
  }
  ~Environment() {
    Restore("XDG_RUNTIME_DIR", saved_runtime_);
    Restore("TMPDIR", saved_tmpdir_);
  }

 private:
  static void Save(const char* name, const char* value, std::optional<std::string>& saved) {
    // The old value is copied before setenv, which may invalidate the pointer getenv returned.
    if (const char* old = std::getenv(name))
      saved = old;
    if (value) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  static void Restore(const char* name, const std::optional<std::string>& saved) {
    if (saved) {
      setenv(name, saved->c_str(), 1);
    } else {
      unsetenv(name);
    }
  }
  // An empty optional records that the variable was not set, so that it is unset again rather than
  // set to "".
  std::optional<std::string> saved_runtime_, saved_tmpdir_;
};

TEST(HostFileName, DevicesAndPlainNames) {
  zxtest::TempDir dir;
  Environment env(dir.path().c_str(), nullptr);
  const std::string t = dir.Path("zxtools-t");
  struct Case {
    const char* name;
    std::optional<std::string> host;
  };
  const Case cases[] = {
      {"NIL:", "/dev/null"},
      {"nil:", "/dev/null"},
      {"T:caddywick.temp", t + "/caddywick.temp"},
      {"t:x/y", t + "/x/y"},
      {"T:", t},
      {"T:../x", std::nullopt},
      {"T:a/../../x", std::nullopt},
      {"t:a/..", std::nullopt},
      {"T:/abs", std::nullopt},
      {"frog.p", "frog.p"},
      {"/abs/frog.p", "/abs/frog.p"},
      {"NIL:x", "NIL:x"},
      {"DH0:frog.p", "DH0:frog.p"},
      {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::HostFileName(c.name), c.host) << c.name;
  }
}

TEST(TemporaryFolder, IsPrivateAndCreatedOnce) {
  zxtest::TempDir dir;
  zxtest::TempDir fallback;
  Environment env(dir.path().c_str(), fallback.path().c_str());
  // With this mask mkdirat alone would leave 0700 & ~0277 = 0500; the fchmod after it brings the
  // folder to 0700.
  const mode_t umask_before = umask(0277);  // a folder made is 0700 all the same
  const auto folder = platform::TemporaryFolder();
  umask(umask_before);
  ASSERT_TRUE(folder);
  EXPECT_EQ(*folder, dir.Path("zxtools-t"));
  struct stat st;
  ASSERT_EQ(lstat(folder->c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(st.st_uid, geteuid());
  // Loosened, it is no longer used, and is left as it is.
  chmod(folder->c_str(), 0755);
  testing::internal::CaptureStderr();
  // The held folder fails its mode check and the fresh search refuses it again, so the result
  // comes from the TMPDIR fallback. Both refusals carry the same path and mode, which is why the
  // message below is expected once.
  EXPECT_NE(platform::TemporaryFolder(), folder);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "T: the folder " + *folder + " has mode 0755, not 0700: it is not used\n");
  ASSERT_EQ(lstat(folder->c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0755u);
}

TEST(TemporaryFolder, AFolderOfAnotherModeIsRefusedNotTightened) {
  zxtest::TempDir dir;
  Environment env(nullptr, dir.path().c_str());
  const std::string t = dir.Path("zxtools-t-" + std::to_string(geteuid()));
  // Each pass uses a mode not yet reported for this path, so a message appears every time. The
  // rmdir at the end lets the next mkdir succeed.
  for (mode_t mode : {0750, 0701, 0500}) {
    ASSERT_EQ(mkdir(t.c_str(), 0700), 0);
    ASSERT_EQ(chmod(t.c_str(), mode), 0);
    testing::internal::CaptureStderr();
    EXPECT_EQ(platform::TemporaryFolder(), std::nullopt) << mode;
    EXPECT_EQ(platform::HostFileName("T:x"), std::nullopt) << mode;
    EXPECT_NE(testing::internal::GetCapturedStderr(), "") << mode;
    struct stat st;
    ASSERT_EQ(stat(t.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, mode);
    ASSERT_EQ(rmdir(t.c_str()), 0);
  }
}

TEST(TemporaryFolder, ABaseOthersMayWriteToIsNotUsedUnlessSticky) {
  zxtest::TempDir runtime;
  zxtest::TempDir tmpdir;
  const std::string uid = std::to_string(geteuid());
  // Writable by others without the sticky bit, unlike the 01777 folder below.
  ASSERT_EQ(chmod(runtime.path().c_str(), 0777), 0);
  ASSERT_EQ(chmod(tmpdir.path().c_str(), 01777), 0);
  {
    // An open $XDG_RUNTIME_DIR is passed over for the sticky $TMPDIR.
    Environment env(runtime.path().c_str(), tmpdir.path().c_str());
    EXPECT_EQ(platform::TemporaryFolder(), tmpdir.Path("zxtools-t-" + uid));
    EXPECT_FALSE(zxtest::FileExists(runtime.Path("zxtools-t")));
  }
  {
    // An open $TMPDIR is passed over for /tmp.
    Environment env(nullptr, runtime.path().c_str());
    // This also holds when no folder can be had at all, so the test does not depend on the state
    // of /tmp.
    EXPECT_NE(platform::TemporaryFolder(), runtime.Path("zxtools-t-" + uid));
    EXPECT_FALSE(zxtest::FileExists(runtime.Path("zxtools-t-" + uid)));
  }
}

TEST(TemporaryFolder, IsOpenedOnceAndUsedThroughItsDescriptor) {
  zxtest::TempDir dir;
  Environment env(dir.path().c_str(), nullptr);
  const auto folder = platform::TemporaryFolder();
  ASSERT_TRUE(folder);
  // Moved away while open, with another private folder in its place: the
  // names still reach the folder that was opened.
  ASSERT_EQ(rename(folder->c_str(), dir.Path("moved").c_str()), 0);
  ASSERT_EQ(mkdir(folder->c_str(), 0700), 0);
  // The variables are unchanged and the open folder is still 0700 and linked under its new name,
  // so the held descriptor is kept and the path is not looked up again.
  auto place = platform::HostPlaceOf("T:note");
  ASSERT_TRUE(place);
  const int fd = platform::OpenHostPlace(*place, O_WRONLY | O_CREAT, 0600);
  ASSERT_GE(fd, 0);
  close(fd);
  EXPECT_TRUE(zxtest::FileExists(dir.Path("moved/note")));
  EXPECT_FALSE(zxtest::FileExists(*folder + "/note"));
}

TEST(HostPlaceOf, LinksInTheTemporaryFolderAreNotFollowed) {
  zxtest::TempDir dir;
  zxtest::TempDir elsewhere;
  Environment env(dir.path().c_str(), nullptr);
  const auto folder = platform::TemporaryFolder();
  ASSERT_TRUE(folder);
  const std::string secret = elsewhere.Write("secret", "keep");
  std::filesystem::create_symlink(secret, *folder + "/link");
  std::filesystem::create_directory_symlink(elsewhere.path(), *folder + "/sub");
  std::filesystem::create_directory(*folder + "/real");
  struct Case {
    const char* name;
    int flags;
    int error;  // 0: opens
  };
  // ELOOP comes from the final open with O_NOFOLLOW, ENOTDIR and ENOENT from the walk over the
  // folders before it. The order matters: "T:real//new" reads the file that the case before it
  // created.
  const Case cases[] = {
      {"T:link", O_RDONLY, ELOOP},
      {"T:link", O_WRONLY | O_CREAT | O_TRUNC, ELOOP},
      {"T:sub/secret", O_RDONLY, ENOTDIR},  // a link is no folder to walk through
      {"T:sub/new", O_WRONLY | O_CREAT, ENOTDIR},
      {"T:real/new", O_WRONLY | O_CREAT, 0},
      {"T:real//new", O_RDONLY, 0},
      {"T:missing/new", O_WRONLY | O_CREAT, ENOENT},
  };
  for (const Case& c : cases) {
    auto place = platform::HostPlaceOf(c.name);
    // A failed walk still yields a place; its errno is kept there and reported by OpenHostPlace.
    ASSERT_TRUE(place) << c.name;
    errno = 0;
    const int fd = platform::OpenHostPlace(*place, c.flags, 0600);
    EXPECT_EQ(fd >= 0 ? 0 : errno, c.error) << c.name;
    if (fd >= 0)
      close(fd);
  }
  // The O_TRUNC case would have emptied this file had the link been followed.
  EXPECT_EQ(zxtest::ReadFile(secret), "keep");
  EXPECT_FALSE(zxtest::FileExists(elsewhere.Path("new")));
  // Names outside the temporary folder are host paths, links followed.
  auto plain = platform::HostPlaceOf(*folder + "/link");
  ASSERT_TRUE(plain);
  const int fd = platform::OpenHostPlace(*plain, O_RDONLY);
  EXPECT_GE(fd, 0);
  close(fd);
}

TEST(TemporaryFolder, FallsBackToTheSystemTemporaryFolder) {
  zxtest::TempDir dir;
  Environment env(nullptr, dir.path().c_str());
  EXPECT_EQ(platform::TemporaryFolder(), dir.Path("zxtools-t-" + std::to_string(geteuid())));
  // The runtime folder cannot be opened, so the search moves on to TMPDIR. This object is
  // destroyed before env, so the variables are put back in the right order.
  Environment missing("/no/such/runtime", dir.path().c_str());
  EXPECT_EQ(platform::TemporaryFolder(), dir.Path("zxtools-t-" + std::to_string(geteuid())));
}

TEST(TemporaryFolder, RefusesAPlantedLink) {
  zxtest::TempDir dir;
  zxtest::TempDir elsewhere;
  Environment env(nullptr, dir.path().c_str());
  std::filesystem::create_directory_symlink(elsewhere.path(),
                                            dir.Path("zxtools-t-" + std::to_string(geteuid())));
  // mkdirat finds the name taken and the open refuses the link. TMPDIR itself is usable, so /tmp
  // is not tried instead.
  EXPECT_EQ(platform::TemporaryFolder(), std::nullopt);
  EXPECT_EQ(platform::HostFileName("T:caddywick.temp"), std::nullopt);
  // A plain name never needs the temporary folder, so it still maps.
  EXPECT_EQ(platform::HostFileName("frog.p"), "frog.p");
}

TEST(TemporaryFolder, RefusesAFileInItsPlace) {
  zxtest::TempDir dir;
  Environment env(nullptr, dir.path().c_str());
  dir.Write("zxtools-t-" + std::to_string(geteuid()), "not a folder");
  // The name exists, so nothing is created, and O_DIRECTORY makes the open fail on a regular file.
  EXPECT_EQ(platform::TemporaryFolder(), std::nullopt);
}

TEST(HostPlaceOf, NamesThatWouldLeaveTheTemporaryFolderAreRefused) {
  zxtest::TempDir dir;
  Environment env(dir.path().c_str(), nullptr);
  const auto folder = platform::TemporaryFolder();
  ASSERT_TRUE(folder);
  std::filesystem::create_directory(*folder + "/a");
  const char* const names[] = {"T:../x", "T:a/../../x", "T:a/../x", "T:..",
                               "T:a/..", "T:/abs",      "T://x",    "t:./../x"};
  for (const char* name : names) {
    auto place = platform::HostPlaceOf(name);
    ASSERT_TRUE(place) << name;
    errno = 0;
    const int fd = platform::OpenHostPlace(*place, O_WRONLY | O_CREAT, 0600);
    EXPECT_EQ(fd, -1) << name;
    EXPECT_EQ(errno, EACCES) << name;
    if (fd >= 0)
      close(fd);
    errno = 0;
    EXPECT_FALSE(platform::ResolveTemporaryName(name)) << name;
    EXPECT_EQ(errno, EACCES) << name;
  }
  EXPECT_FALSE(zxtest::FileExists(dir.Path("x")));
  EXPECT_FALSE(zxtest::FileExists(*folder + "/x"));
  EXPECT_FALSE(zxtest::FileExists("/abs"));
  // Names that stay inside are used.
  const std::pair<const char*, int> inside[] = {{"T:./x", O_RDONLY | O_CREAT},
                                                {"T:a/./y", O_RDONLY | O_CREAT},
                                                {"T:/", O_RDONLY | O_DIRECTORY},
                                                {"T://", O_RDONLY | O_DIRECTORY}};
  for (const auto& [name, flags] : inside) {
    auto place = platform::HostPlaceOf(name);
    ASSERT_TRUE(place) << name;
    const int fd = platform::OpenHostPlace(*place, flags, 0600);
    EXPECT_GE(fd, 0) << name;
    if (fd >= 0)
      close(fd);
  }
  EXPECT_TRUE(zxtest::FileExists(*folder + "/x"));
  EXPECT_TRUE(zxtest::FileExists(*folder + "/a/y"));
}

TEST(ResolveTemporaryName, GivesTheFolderAndOneSafeLastPart) {
  zxtest::TempDir dir;
  zxtest::TempDir elsewhere;
  Environment env(dir.path().c_str(), nullptr);
  const auto folder = platform::TemporaryFolder();
  ASSERT_TRUE(folder);
  std::filesystem::create_directory(*folder + "/a");
  std::filesystem::create_symlink(elsewhere.Write("secret", "keep"), *folder + "/link");
  std::filesystem::create_symlink(elsewhere.Path("missing"), *folder + "/dangling");
  std::filesystem::create_directory_symlink(elsewhere.path(), *folder + "/sub");
  struct Case {
    const char* name;
    int error;  // 0: resolved
    const char* leaf;
  };
  const Case cases[] = {
      {"T:new.81", 0, "new.81"}, {"t:a//new.81", 0, "new.81"}, {"T:link", ELOOP, ""},
      {"T:dangling", ELOOP, ""}, {"T:sub/x", ENOTDIR, ""},     {"T:missing/x", ENOENT, ""},
      {"T:", EISDIR, ""},        {"T:a/", EISDIR, ""},         {"T:a/.", EISDIR, ""},
      {"T:../x", EACCES, ""},    {"frog.p", EINVAL, ""},       {"NIL:", EINVAL, ""},
  };
  for (const Case& c : cases) {
    errno = 0;
    auto place = platform::ResolveTemporaryName(c.name);
    EXPECT_EQ(place ? 0 : errno, c.error) << c.name;
    if (!place)
      continue;
    EXPECT_EQ(place->leaf, c.leaf) << c.name;
    const int fd = openat(place->folder.get(), place->leaf.c_str(),
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    EXPECT_GE(fd, 0) << c.name;
    if (fd >= 0)
      close(fd);
  }
  EXPECT_TRUE(zxtest::FileExists(*folder + "/new.81"));
  EXPECT_TRUE(zxtest::FileExists(*folder + "/a/new.81"));
  EXPECT_EQ(zxtest::ReadFile(elsewhere.Path("secret")), "keep");
  EXPECT_FALSE(zxtest::FileExists(elsewhere.Path("missing")));
}

// Makes openat2 answer ENOSYS in this process, as a kernel without it does.
bool HideOpenat2() {
  struct sock_filter filter[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_openat2, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (ENOSYS & SECCOMP_RET_DATA)),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  struct sock_fprog program = {static_cast<unsigned short>(sizeof filter / sizeof filter[0]),
                               filter};
  return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
         prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

// The names of the temporary folder and what opening each gives (0: it
// opens), the same with openat2 and with the walk that stands in for it.
int WrongAnswers(const std::string& folder) {
  struct Case {
    const char* name;
    int flags;
    int error;
  };
  const Case cases[] = {
      {"T:link", O_RDONLY, ELOOP},
      {"T:sub/secret", O_RDONLY, ENOTDIR},
      {"T:sub/new", O_WRONLY | O_CREAT, ENOTDIR},
      {"T:real/new", O_WRONLY | O_CREAT, 0},
      {"T:real/./new", O_RDONLY, 0},
      {"T:../x", O_WRONLY | O_CREAT, EACCES},
      {"T:real/../../x", O_RDONLY, EACCES},
      {"T:/x", O_WRONLY | O_CREAT, EACCES},
      {"T:", O_RDONLY | O_DIRECTORY, 0},
  };
  int wrong = 0;
  for (const Case& c : cases) {
    auto place = platform::HostPlaceOf(c.name);
    errno = 0;
    const int fd = place ? platform::OpenHostPlace(*place, c.flags, 0600) : -1;
    if ((fd >= 0 ? 0 : errno) != c.error) {
      std::fprintf(stderr, "%s: errno %d, not %d\n", c.name, fd >= 0 ? 0 : errno, c.error);
      ++wrong;
    }
    if (fd >= 0)
      close(fd);
  }
  if (zxtest::FileExists(folder + "/../x")) {
    std::fprintf(stderr, "a file was made outside the folder\n");
    ++wrong;
  }
  return wrong;
}

TEST(HostPlaceOf, TheWalkWithoutOpenat2AnswersAsOpenat2Does) {
  zxtest::TempDir dir;
  zxtest::TempDir elsewhere;
  Environment env(dir.path().c_str(), nullptr);
  const auto folder = platform::TemporaryFolder();
  ASSERT_TRUE(folder);
  std::filesystem::create_symlink(elsewhere.Write("secret", "keep"), *folder + "/link");
  std::filesystem::create_directory_symlink(elsewhere.path(), *folder + "/sub");
  std::filesystem::create_directory(*folder + "/real");
  EXPECT_EQ(WrongAnswers(*folder), 0);
  std::filesystem::remove(*folder + "/real/new");
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        if (!HideOpenat2())
          std::_Exit(100);
        // openat2 is gone: the walk answers.
        struct open_how how = {};
        if (syscall(SYS_openat2, AT_FDCWD, ".", &how, sizeof how) != -1 || errno != ENOSYS)
          std::_Exit(101);
        std::_Exit(WrongAnswers(*folder));
      },
      testing::ExitedWithCode(0), "");
  EXPECT_EQ(zxtest::ReadFile(elsewhere.Path("secret")), "keep");
  EXPECT_FALSE(zxtest::FileExists(elsewhere.Path("new")));
}

}  // namespace

#include "platform/host_names.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "testing/test_files.h"

namespace {

// Points XDG_RUNTIME_DIR and TMPDIR somewhere for one test.
class Environment {
 public:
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
  std::optional<std::string> saved_runtime_, saved_tmpdir_;
};

TEST(HostFileName, DevicesAndPlainNames) {
  zxtest::TempDir dir;
  Environment env(dir.path().c_str(), nullptr);
  const std::string t = dir.Path("zxtools-t");
  struct Case {
    const char* name;
    std::string host;
  };
  const Case cases[] = {
      {"NIL:", "/dev/null"},
      {"nil:", "/dev/null"},
      {"T:caddywick.temp", t + "/caddywick.temp"},
      {"t:x/y", t + "/x/y"},
      {"T:", t},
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
  Environment env(dir.path().c_str(), nullptr);
  const auto folder = platform::TemporaryFolder();
  ASSERT_TRUE(folder);
  struct stat st;
  ASSERT_EQ(lstat(folder->c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(st.st_uid, geteuid());
  chmod(folder->c_str(), 0755);
  EXPECT_EQ(platform::TemporaryFolder(), folder);
  ASSERT_EQ(lstat(folder->c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST(TemporaryFolder, FallsBackToTheSystemTemporaryFolder) {
  zxtest::TempDir dir;
  Environment env(nullptr, dir.path().c_str());
  EXPECT_EQ(platform::TemporaryFolder(), dir.Path("zxtools-t-" + std::to_string(geteuid())));
  Environment missing("/no/such/runtime", dir.path().c_str());
  EXPECT_EQ(platform::TemporaryFolder(), dir.Path("zxtools-t-" + std::to_string(geteuid())));
}

TEST(TemporaryFolder, RefusesAPlantedLink) {
  zxtest::TempDir dir;
  zxtest::TempDir elsewhere;
  Environment env(nullptr, dir.path().c_str());
  std::filesystem::create_directory_symlink(elsewhere.path(),
                                            dir.Path("zxtools-t-" + std::to_string(geteuid())));
  EXPECT_EQ(platform::TemporaryFolder(), std::nullopt);
  EXPECT_EQ(platform::HostFileName("T:caddywick.temp"), std::nullopt);
  EXPECT_EQ(platform::HostFileName("frog.p"), "frog.p");
}

TEST(TemporaryFolder, RefusesAFileInItsPlace) {
  zxtest::TempDir dir;
  Environment env(nullptr, dir.path().c_str());
  dir.Write("zxtools-t-" + std::to_string(geteuid()), "not a folder");
  EXPECT_EQ(platform::TemporaryFolder(), std::nullopt);
}

}  // namespace

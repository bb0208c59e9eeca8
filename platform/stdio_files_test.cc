/*
 * Tests the claims that OpenFile takes and CloseFile drops, and the refusal of folders. errno is
 * cleared before the failures whose code is checked, so a stale value cannot pass for the expected
 * one.
 */
#include "platform/stdio_files.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

#include "testing/test_files.h"

namespace {

TEST(OpenFile, RefusesFoldersForReadingAndWriting) {
  zxtest::TempDir dir;
  errno = 0;
  EXPECT_EQ(platform::OpenFile(dir.path(), "rb"), nullptr);
  EXPECT_EQ(errno, EISDIR);
  EXPECT_EQ(platform::OpenFile(dir.path(), "wb"), nullptr);
}

TEST(OpenFile, AFileHeldForReadingCannotBeOpenedForWriting) {
  zxtest::TempDir dir;
  const std::string path = dir.Write("in.p", "precious");
  std::filesystem::create_symlink(path, dir.Path("link"));
  std::FILE* in = platform::OpenFile(path, "rb");
  ASSERT_NE(in, nullptr);
  // The link reaches the same file under another name, so the claim has to follow the file, not
  // the path.
  for (const std::string& name : {path, dir.Path("link")}) {
    errno = 0;
    EXPECT_EQ(platform::OpenFile(name, "wb"), nullptr) << name;
    EXPECT_EQ(errno, EBUSY);
  }
  // Two readers share the file.
  std::FILE* second = platform::OpenFile(path, "rb");
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(platform::CloseFile(second), 0);
  EXPECT_EQ(platform::CloseFile(in), 0);
  // Intact contents show that the refused "wb" opens truncated nothing.
  EXPECT_EQ(zxtest::ReadFile(path), "precious");
  // Once closed, the file can be written.
  std::FILE* out = platform::OpenFile(path, "wb");
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(platform::OpenFile(path, "rb"), nullptr);
  EXPECT_EQ(platform::CloseFile(out), 0);
}

TEST(OpenFile, DevicesAreNotClaimed) {
  std::FILE* in = platform::OpenFile("NIL:", "rb");
  ASSERT_NE(in, nullptr);
  // `in` is still open here, so an exclusive claim on the device would make this open fail.
  std::FILE* out = platform::OpenFile("nil:", "wb");
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(std::fgetc(in), EOF);
  platform::CloseFile(out);
  platform::CloseFile(in);
}

}  // namespace

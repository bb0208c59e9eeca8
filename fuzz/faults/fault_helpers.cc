#include "fuzz/faults/fault_helpers.h"

#include <sched.h>
#include <sys/mount.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "testing/test_files.h"

namespace zxfault {

std::string Checksum(const std::string& path) {
  const auto bytes = zxtest::ReadFile(path);
  if (!bytes)
    return "missing";
  std::uint64_t hash = 14695981039346656037ull;
  // Unsigned, because a sign-extended byte from 0x80 up would also flip the hash's upper bits.
  for (unsigned char c : *bytes) {
    hash ^= c;
    hash *= 1099511628211ull;
  }
  char text[64];
  std::snprintf(text, sizeof text, "%016llx:%zu", static_cast<unsigned long long>(hash),
                bytes->size());
  return text;
}

std::map<std::string, std::string> FolderChecksums(const std::string& folder) {
  std::map<std::string, std::string> sums;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    // is_regular_file() follows links, so a symlink to a file needs the second test to be left
    // out.
    if (entry.is_regular_file() && !entry.is_symlink())
      sums[std::filesystem::relative(entry.path(), folder).string()] =
          Checksum(entry.path().string());
  }
  return sums;
}

std::string Bytes(const std::string& path) {
  auto bytes = zxtest::ReadFile(path);
  if (!bytes)
    throw std::runtime_error("cannot read " + path);
  return *bytes;
}

SmallTmpfs::SmallTmpfs(const std::string& folder) : folder_(folder) {
  std::filesystem::create_directory(folder);
  mounted_ = unshare(CLONE_NEWNS) == 0 &&
             mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
             mount("zxfault-test", folder.c_str(), "tmpfs", 0, "size=64k,mode=0700") == 0;
}

SmallTmpfs::~SmallTmpfs() {
  if (mounted_)
    umount2(folder_.c_str(), MNT_DETACH);
}

bool SmallTmpfs::ReadOnly() {
  return mount("zxfault-test", folder_.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY,
               "size=64k,mode=0700") == 0;
}

void SmallTmpfs::Fill(const std::string& name) {
  std::ofstream filler(folder_ + "/" + name, std::ios::binary);
  const std::string block(4096, 'x');
  for (int i = 0; i < 64 && filler.write(block.data(), 4096); ++i) {
  }
  for (int i = 0; i < 4096 && filler.put('x'); ++i) {
  }
}

FileSizeLimit::FileSizeLimit(rlim_t bytes, bool ignore_sigxfsz) {
  getrlimit(RLIMIT_FSIZE, &saved_);
  rlimit limit = saved_;
  limit.rlim_cur = bytes;
  set_ = setrlimit(RLIMIT_FSIZE, &limit) == 0;
  if (ignore_sigxfsz) {
    old_ = std::signal(SIGXFSZ, SIG_IGN);
    ignored_ = true;
  }
}

FileSizeLimit::~FileSizeLimit() {
  setrlimit(RLIMIT_FSIZE, &saved_);
  if (ignored_)
    std::signal(SIGXFSZ, old_);
}

}  // namespace zxfault

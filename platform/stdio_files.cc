#include "platform/stdio_files.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "platform/host_names.h"

namespace platform {
namespace {

struct Claim {
  std::FILE* stream;
  dev_t device;
  ino_t inode;
  bool exclusive;
};

std::vector<Claim>& Claims() {
  static std::vector<Claim> claims;
  return claims;
}

bool ConflictsWithClaims(const struct stat& st, bool exclusive) {
  if (!S_ISREG(st.st_mode))
    return false;
  for (const Claim& claim : Claims()) {
    if (claim.device == st.st_dev && claim.inode == st.st_ino && (exclusive || claim.exclusive)) {
      return true;
    }
  }
  return false;
}

}  // namespace

std::FILE* OpenFile(std::string_view name, const char* mode) {
  auto host = HostFileName(name);
  if (!host) {
    errno = EACCES;
    return nullptr;
  }
  const bool exclusive = std::strcmp(mode, "r") != 0 && std::strcmp(mode, "rb") != 0;
  struct stat before;
  if (stat(host->c_str(), &before) == 0) {
    if (S_ISDIR(before.st_mode)) {
      errno = EISDIR;
      return nullptr;
    }
    if (ConflictsWithClaims(before, exclusive)) {
      errno = EBUSY;
      return nullptr;
    }
  }
  std::FILE* stream = std::fopen(host->c_str(), mode);
  if (stream == nullptr)
    return nullptr;
  struct stat st;
  if (fstat(fileno(stream), &st) != 0 || S_ISDIR(st.st_mode)) {
    std::fclose(stream);
    errno = EISDIR;
    return nullptr;
  }
  Claims().push_back({stream, st.st_dev, st.st_ino, exclusive});
  return stream;
}

int CloseFile(std::FILE* stream) {
  auto& claims = Claims();
  claims.erase(std::remove_if(claims.begin(), claims.end(),
                              [stream](const Claim& c) { return c.stream == stream; }),
               claims.end());
  return std::fclose(stream);
}

}  // namespace platform

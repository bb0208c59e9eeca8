#include "platform/stdio_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/file_claims.h"
#include "platform/host_names.h"

namespace platform {
namespace {

// The claim each open stream holds.
std::vector<std::pair<std::FILE*, FileClaim>>& StreamClaims() {
  static std::vector<std::pair<std::FILE*, FileClaim>> claims;
  return claims;
}

// What a standard stream mode asks of open(2).
struct OpenMode {
  int flags = 0;
  bool truncate = false;  // "w": emptied once the claim is held
  bool read_only = false;
};

// The open(2) flags for a mode such as "rb", "w", "a+" or "wxe"; nothing
// for a mode that is none.
std::optional<OpenMode> ModeFlags(const char* mode) {
  OpenMode result;
  int access;
  switch (mode[0]) {
    case 'r':
      access = O_RDONLY;
      break;
    case 'w':
      access = O_WRONLY;
      result.flags = O_CREAT;
      result.truncate = true;
      break;
    case 'a':
      access = O_WRONLY;
      result.flags = O_CREAT | O_APPEND;
      break;
    default:
      return std::nullopt;
  }
  for (const char* m = mode + 1; *m != '\0'; ++m) {
    switch (*m) {
      case 'b':
      case 'e':
        break;
      case '+':
        access = O_RDWR;
        break;
      case 'x':
        result.flags |= O_EXCL;
        break;
      default:
        return std::nullopt;
    }
  }
  result.read_only = access == O_RDONLY;
  result.flags |= access;
  return result;
}

}  // namespace

std::FILE* OpenFile(std::string_view name, const char* mode) {
  const std::optional<OpenMode> how = ModeFlags(mode);
  if (!how) {
    errno = EINVAL;
    return nullptr;
  }
  auto place = HostPlaceOf(name);
  if (!place) {
    errno = EACCES;
    return nullptr;
  }
  // Never emptied before the claim is held: the file is opened as it is.
  const int fd = OpenHostPlace(*place, how->flags, 0666);
  if (fd < 0)
    return nullptr;
  struct stat st;
  std::optional<FileClaim> claim;
  int error = 0;
  if (fstat(fd, &st) != 0)
    error = errno;
  else if (S_ISDIR(st.st_mode))
    error = EISDIR;
  else if (claim = ClaimDescriptor(fd, how->read_only ? ClaimAccess::kRead : ClaimAccess::kWrite);
           !claim)
    error = errno;
  else if (how->truncate && S_ISREG(st.st_mode) && st.st_size != 0 && ftruncate(fd, 0) != 0)
    error = errno;
  std::FILE* stream = error == 0 ? fdopen(fd, mode) : nullptr;
  if (stream == nullptr) {
    if (error == 0)
      error = errno;
    ::close(fd);
    errno = error;
    return nullptr;
  }
  StreamClaims().emplace_back(stream, std::move(*claim));
  return stream;
}

int CloseFile(std::FILE* stream) {
  // The claim goes once the file is closed.
  FileClaim claim;
  auto& claims = StreamClaims();
  const auto held = std::find_if(claims.begin(), claims.end(),
                                 [stream](const auto& entry) { return entry.first == stream; });
  if (held != claims.end()) {
    claim = std::move(held->second);
    claims.erase(held);
  }
  return std::fclose(stream);
}

}  // namespace platform

#include "platform/shell/dos_calls.h"

#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <optional>
#include <string>

#include "platform/host_names.h"

namespace platform {

// A lock holds a descriptor opened with O_PATH: it needs no read permission,
// works for files and directories alike, and fchdir accepts it.
struct FileLockRecord {
  int fd;
};

namespace {

// The lock the process holds as its current directory (set by CurrentDir);
// null until the first CurrentDir call.
FileLock current_directory = nullptr;

FileLock LockHostPath(const char* path) {
  int fd = open(path, O_PATH | O_CLOEXEC);
  if (fd < 0)
    return nullptr;
  return new FileLockRecord{fd};
}

bool IsDirectory(FileLock lock) {
  struct stat st;
  return fstat(lock->fd, &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

FileLock Lock(std::string_view name, std::int32_t mode) {
  if (mode != ACCESS_READ || name.find('\0') != std::string_view::npos)
    return nullptr;
  if (name.empty())
    return LockHostPath(".");
  const std::optional<HostPlace> place = HostPlaceOf(name);
  if (!place)
    return nullptr;
  // Inside the temporary folder a link is not followed: a planted one is
  // refused, as a name that would leave the folder is.
  int fd = OpenHostPlace(*place, O_PATH);
  struct stat st;
  if (fd >= 0 && !place->follow_links && (fstat(fd, &st) != 0 || S_ISLNK(st.st_mode))) {
    close(fd);
    fd = -1;
  }
  if (fd < 0)
    return nullptr;
  return new FileLockRecord{fd};
}

void UnLock(FileLock lock) {
  if (lock == nullptr)
    return;
  // Otherwise the next CurrentDir would return a pointer to a freed record.
  if (lock == current_directory)
    current_directory = nullptr;  // the process no longer holds it
  close(lock->fd);
  delete lock;
}

std::optional<LockedObject> Examine(FileLock lock) {
  struct stat st;
  if (lock == nullptr || fstat(lock->fd, &st) != 0)
    return std::nullopt;
  LockedObject object;
  object.folder = S_ISDIR(st.st_mode);
  object.device = static_cast<std::uint64_t>(st.st_dev);
  object.inode = static_cast<std::uint64_t>(st.st_ino);
  object.size = static_cast<std::int64_t>(st.st_size);
  // Widened before multiplying, so the product is 64-bit whatever the width of time_t.
  object.modified_ns =
      static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  return object;
}

FileLock CurrentDir(FileLock lock) {
  if (lock != nullptr && !IsDirectory(lock))
    return nullptr;
  FileLock previous = current_directory;
  if (previous == nullptr) {
    // Opened before fchdir, since "." would name the new directory afterwards.
    previous = LockHostPath(".");
    if (previous == nullptr)
      return nullptr;  // the current directory is gone; nothing changes
  }
  if (lock != nullptr && fchdir(lock->fd) != 0) {
    // Releases only a lock opened by this call; one the process already held stays in place.
    if (previous != current_directory)
      UnLock(previous);
    return nullptr;
  }
  current_directory = lock;
  return previous;
}

bool AddPart(char* buffer, const char* file, std::size_t size) {
  if (buffer == nullptr || file == nullptr || size == 0)
    return false;
  const void* end = std::memchr(buffer, '\0', size);
  if (end == nullptr)
    return false;
  std::size_t length = static_cast<const char*>(end) - buffer;
  std::size_t file_length = std::strlen(file);
  if (file_length == 0)
    return true;
  bool separator = length > 0 && buffer[length - 1] != ':' && buffer[length - 1] != '/';
  // With size 10, "abcd" and "efgh" need 4 + 1 + 4 = 9 and fit; "abcde" needs 10 and is refused
  // before anything is written.
  std::size_t joined = length + (separator ? 1 : 0) + file_length;
  if (joined > size - 1)
    return false;
  if (separator)
    buffer[length++] = '/';
  std::memmove(buffer + length, file, file_length + 1);
  return true;
}

const char* FilePart(const char* path) {
  if (path == nullptr)
    return nullptr;
  const char* part = path;
  for (const char* p = path; *p != '\0'; ++p) {
    if (*p == ':' || *p == '/')
      part = p + 1;
  }
  return part;
}

char* FilePart(char* path) {
  // The cast to const selects the other overload; without it this function would call itself.
  return const_cast<char*>(FilePart(static_cast<const char*>(path)));
}

}  // namespace platform

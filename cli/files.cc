#include "cli/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace cli {
namespace {

// Bytes read at a time.
constexpr std::size_t kReadChunk = 65536;

ReadResult Failed(ReadError error, std::string message) {
  ReadResult result;
  result.error = error;
  result.message = std::move(message);
  return result;
}

// The kind of an open or read failure by its errno.
ReadError OpenErrorKind(int error) {
  if (error == ENOENT || error == ENOTDIR)
    return ReadError::kMissing;
  if (error == EISDIR)
    return ReadError::kFolder;
  return ReadError::kUnreadable;
}

}  // namespace

bool WriteAll(int fd, std::span<const std::uint8_t> bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t wrote = write(fd, bytes.data() + done, bytes.size() - done);
    if (wrote < 0) {
      if (errno == EINTR)
        continue;
      return false;
    }
    if (wrote == 0) {
      // A write that takes nothing and reports no error would loop forever;
      // it is taken for a full device.
      errno = ENOSPC;
      return false;
    }
    done += static_cast<std::size_t>(wrote);
  }
  return true;
}

bool WriteAll(int fd, std::string_view text) {
  return WriteAll(fd, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

ReadResult ReadWholeFile(const std::string& name, std::size_t max_size) {
  UniqueFd owned;
  int fd = STDIN_FILENO;
  if (name != "-") {
    const std::optional<platform::HostPlace> place = platform::HostPlaceOf(name);
    if (!place)
      return Failed(ReadError::kMissing, std::strerror(ENOENT));
    // Not blocking on a FIFO without a writer; reads block again below.
    owned = UniqueFd(platform::OpenHostPlace(*place, O_RDONLY | O_NOCTTY | O_NONBLOCK));
    if (!owned.valid()) {
      const int error = errno;
      return Failed(OpenErrorKind(error), std::strerror(error));
    }
    fd = owned.get();
    const int flags = fcntl(fd, F_GETFL);
    if (flags >= 0)
      fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  }
  struct stat info;
  if (fstat(fd, &info) != 0) {
    const int error = errno;
    return Failed(ReadError::kUnreadable, std::strerror(error));
  }
  if (owned.valid() && S_ISFIFO(info.st_mode)) {
    // A named FIFO opened without waiting reads as empty until a writer
    // comes; it is opened again waiting for one, as any reader of a FIFO
    // does, so that its bytes are read and not taken for an empty file.
    const std::optional<platform::HostPlace> place = platform::HostPlaceOf(name);
    UniqueFd waited(place ? platform::OpenHostPlace(*place, O_RDONLY | O_NOCTTY) : -1);
    if (!waited.valid()) {
      const int error = errno;
      return Failed(OpenErrorKind(error), std::strerror(error));
    }
    owned = std::move(waited);
    fd = owned.get();
  }
  if (S_ISDIR(info.st_mode))
    return Failed(ReadError::kFolder, "it is a folder");
  ReadResult result;
  result.claim = platform::ClaimDescriptor(fd, platform::ClaimAccess::kRead);
  if (!result.claim) {
    const int error = errno;
    return Failed(ReadError::kUnreadable, std::strerror(error));
  }
  const std::string too_large = "it is larger than " + std::to_string(max_size) + " bytes";
  if (S_ISREG(info.st_mode) && static_cast<std::uint64_t>(info.st_size) > max_size)
    return Failed(ReadError::kTooLarge, too_large);
  if (S_ISREG(info.st_mode))
    result.bytes.reserve(static_cast<std::size_t>(info.st_size));
  for (;;) {
    // At most one byte beyond the largest size, to see that there is one.
    const std::size_t left = max_size - result.bytes.size();
    const std::size_t want = left < kReadChunk ? left + 1 : kReadChunk;
    const std::size_t had = result.bytes.size();
    result.bytes.resize(had + want);
    const ssize_t got = read(fd, result.bytes.data() + had, want);
    if (got < 0) {
      const int error = errno;
      result.bytes.resize(had);
      if (error == EINTR)
        continue;
      return Failed(error == EISDIR ? ReadError::kFolder : ReadError::kReadFailed,
                    error == EISDIR ? std::string("it is a folder") : std::strerror(error));
    }
    result.bytes.resize(had + static_cast<std::size_t>(got));
    if (got == 0)
      break;
    if (result.bytes.size() > max_size)
      return Failed(ReadError::kTooLarge, too_large);
  }
  return result;
}

}  // namespace cli

// Files read and written whole, on host descriptors: the one owner of a
// descriptor, the one write-everything loop, and the one whole-file read of
// the suite's programs.
#ifndef CLI_FILES_H_
#define CLI_FILES_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_claims.h"
#include "platform/host_names.h"

namespace cli {

// One owner of a descriptor: closed when the owner goes; move-only; -1
// holds nothing. get(), valid(), release() (the caller then closes it).
using UniqueFd = platform::UniqueFd;

// Writes every byte to `fd`: a short write goes on with the rest, a write
// interrupted by a signal (EINTR) is made again. False, with errno set,
// when a write fails (ENOSPC, EPIPE, EBADF, ...; ENOSPC too for a write
// that takes no byte and reports no error); some bytes may have been
// written then. Nothing to write is success.
bool WriteAll(int fd, std::span<const std::uint8_t> bytes);
bool WriteAll(int fd, std::string_view text);

// Why a file could not be read whole.
enum class ReadError {
  kNone,        // read: `bytes` holds the file
  kMissing,     // no such file, or a folder on the way is missing
  kUnreadable,  // it may not be read, or cannot be opened for another reason
  kFolder,      // it is a folder
  kTooLarge,    // it holds more than the largest size asked for
  kReadFailed,  // the open worked, a read failed
};

// A file read whole, or why it was not. While the result lives it holds a
// read claim on a regular file (platform/file_claims.h), so that no output
// of this process can replace the file it was read from.
struct ReadResult {
  ReadError error = ReadError::kNone;
  // The file's bytes (empty on error).
  std::vector<std::uint8_t> bytes;
  // On error: the reason, without the file's name, ready to follow
  // "cannot read NAME: " - the system's text for the errno
  // ("No such file or directory", "Permission denied"), "it is a folder",
  // or "it is larger than N bytes".
  std::string message;
  // The claim on the file read (empty for a device, pipe or terminal).
  std::optional<platform::FileClaim> claim;

  bool ok() const { return error == ReadError::kNone; }
};

// Reads the whole file `name`: a platform name ("NIL:", "T:name", a host
// path) or "-" for standard input. A FIFO or device is read to its end; a
// file longer than `max_size` bytes is refused (kTooLarge) without reading
// more than max_size + 1 bytes of it. The file is opened without blocking
// on a FIFO that has no writer yet, then read as usual.
ReadResult ReadWholeFile(const std::string& name, std::size_t max_size);

}  // namespace cli

#endif  // CLI_FILES_H_

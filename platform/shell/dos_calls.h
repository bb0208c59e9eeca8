// The DOS library's path calls on the host: locks, the current directory,
// deleting files and the joining and splitting of paths. Every name is a
// platform name and goes through HostPlaceOf, so "T:caddywick.temp" is a
// file in the private per-user T: folder and "NIL:" the null device.
#ifndef PLATFORM_SHELL_DOS_CALLS_H_
#define PLATFORM_SHELL_DOS_CALLS_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace platform {

// Lock modes. Only shared locks are given; they do not keep other programs
// from the object.
inline constexpr std::int32_t SHARED_LOCK = -2;
inline constexpr std::int32_t ACCESS_READ = SHARED_LOCK;

// The size of the path buffers the platform's programs pass to AddPart.
inline constexpr std::size_t DOS_PATH_SIZE = 1024;

// A lock: a held reference to an existing file or directory (a host
// descriptor inside). Null stands for "no lock".
struct FileLockRecord;
using FileLock = FileLockRecord*;

// A shared lock on the file or directory `name`; null when it does not exist,
// the name cannot be mapped, or `mode` is not ACCESS_READ. An empty name is
// the current directory. Symbolic links are followed (a dangling link does
// not exist), except inside the T: folder, where a link is refused, as is a
// "T:" name that would leave the folder ("T:../x"). Release it with UnLock.
FileLock Lock(std::string_view name, std::int32_t mode);

// Releases a lock; null is allowed and does nothing.
void UnLock(FileLock lock);

// What a lock holds: a folder or not, which object it is (no two objects
// on the host share device and inode), its size in bytes and when it was
// last changed, to the nanosecond.
struct LockedObject {
  bool folder = false;
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::int64_t size = 0;
  std::int64_t modified_ns = 0;
};

// The object `lock` holds, as it is now; nothing for a null lock or when the
// host cannot tell.
std::optional<LockedObject> Examine(FileLock lock);

// DeleteFile is the DOS library's own (platform/dos/dos.h): one call for
// every program.

// Makes the directory held by `lock` the current directory and returns a
// lock on the previous one; the process now owns `lock` and the caller owns
// the returned lock (give it back with CurrentDir, or UnLock it). The first
// call returns a fresh lock on the directory the process was in. A null
// `lock` leaves the host's current directory where it is (and still returns
// the previous lock). A lock on something that is not a directory is
// refused: nothing changes, null is returned and the caller keeps `lock`.
FileLock CurrentDir(FileLock lock);

// Appends `file` to the path in `buffer` (a zero-terminated text in storage
// of `size` bytes): a "/" goes between them unless the path is empty or ends
// in ":" or "/"; an empty `file` appends nothing. Returns false and leaves
// `buffer` exactly as it was when the joined path would not fit in size - 1
// characters (or `buffer` holds no terminator within `size` bytes).
bool AddPart(char* buffer, const char* file, std::size_t size);

// The last component of `path`: a pointer into `path` just after its last
// ":" or "/", or `path` itself when it holds neither ("" when it ends in one).
const char* FilePart(const char* path);
char* FilePart(char* path);

}  // namespace platform

#endif  // PLATFORM_SHELL_DOS_CALLS_H_

// The DOS calls Caddywick makes: locks and what they hold, deleting a file,
// the current directory, joining and splitting paths, running shell
// commands and reading variables. The
// host implementation carries them to the platform's shell and path calls
// (platform/shell), so every name goes through the host name mapping.
#ifndef PLATFORM_GUI_DOS_H_
#define PLATFORM_GUI_DOS_H_

#include <cstdint>
#include <functional>

#include "platform/gui/exec.h"
#include "platform/shell/dos_calls.h"

namespace platform::gui {

// Locks are platform::FileLock (platform/shell/dos_calls.h): a held
// reference to a file or directory, null for none. (BPTR is the DOS files
// layer's file handle, platform/dos/dos.h, and nothing else.)
inline constexpr std::int32_t ACCESS_READ = platform::ACCESS_READ;

// What Examine tells about a locked file or drawer.
struct FileInfoBlock {
  // Positive for a drawer, negative for anything else (a file, a device).
  std::int32_t fib_DirEntryType = 0;
  // Which object it is: no two objects share device and key.
  std::uint64_t fib_Device = 0;
  std::uint64_t fib_DiskKey = 0;
  // Its size in bytes.
  std::int64_t fib_Size = 0;
  // When it was last changed, in nanoseconds (finer than the platform's
  // ticks, so that two writes in quick succession still differ).
  std::int64_t fib_Date = 0;
  bool operator==(const FileInfoBlock&) const = default;
};

inline constexpr std::int32_t ST_USERDIR = 2;
inline constexpr std::int32_t ST_FILE = -3;

class DOSIFace : public Interface {
 public:
  // A shared lock on `name`; null when it does not exist. An empty name is
  // the current directory.
  virtual FileLock Lock(const char* name, std::int32_t mode) = 0;
  virtual void UnLock(FileLock lock) = 0;
  // Fills `info` with what `lock` holds; false (and `info` unchanged) when
  // it cannot be told.
  virtual bool Examine(FileLock lock, FileInfoBlock* info) = 0;
  virtual bool DeleteFile(const char* name) = 0;
  // Makes `lock` the current directory; returns the previous one.
  virtual FileLock CurrentDir(FileLock lock) = 0;
  // Appends `file` to the path in `buffer` of `size` bytes; false, with the
  // buffer unchanged, when the result does not fit.
  virtual bool AddPart(char* buffer, const char* file, std::uint32_t size) = 0;
  // The last component of `path`, inside `path`.
  virtual char* FilePart(char* path) = 0;
  // Runs a shell command line and returns when it has ended: the command's
  // return code, or -1 when it could not be started.
  virtual std::int32_t SystemTagList(const char* command, const TagItem* tags) = 0;
  // Copies the value of the variable `name` (on the host: the environment
  // variable) into `buffer` of `size` bytes, cut to size - 1 characters and
  // always ended by a zero byte. Returns the length of the whole value, or
  // -1 when the variable is not set (the buffer is then left alone).
  virtual std::int32_t GetVar(const char* name, char* buffer, std::int32_t size,
                              std::uint32_t flags) = 0;
};

// The DOS library of the host: every call goes to the platform's shell and
// path calls. While a command runs, `whileWaiting` (when set) is called
// again and again, so a window can redraw itself and queue the user's
// clicks.
class HostDOS : public DOSIFace {
 public:
  explicit HostDOS(std::function<void()> whileWaiting = {})
      : whileWaiting_(std::move(whileWaiting)) {}
  FileLock Lock(const char* name, std::int32_t mode) override;
  void UnLock(FileLock lock) override;
  bool Examine(FileLock lock, FileInfoBlock* info) override;
  bool DeleteFile(const char* name) override;
  FileLock CurrentDir(FileLock lock) override;
  bool AddPart(char* buffer, const char* file, std::uint32_t size) override;
  char* FilePart(char* path) override;
  std::int32_t SystemTagList(const char* command, const TagItem* tags) override;
  std::int32_t GetVar(const char* name, char* buffer, std::int32_t size,
                      std::uint32_t flags) override;

 private:
  std::function<void()> whileWaiting_;
};

}  // namespace platform::gui

#endif  // PLATFORM_GUI_DOS_H_

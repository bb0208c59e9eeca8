// The DOS calls Caddywick makes: locks, deleting a file, the current
// directory, joining and splitting paths, and running shell commands. The
// host implementation carries them to the platform's shell and path calls
// (platform/shell), so every name goes through the host name mapping.
#ifndef PLATFORM_GUI_DOS_H_
#define PLATFORM_GUI_DOS_H_

#include <cstdint>
#include <functional>

#include "platform/gui/exec.h"
#include "platform/shell/dos_calls.h"

namespace platform::gui {

// A lock on a file or directory; null stands for none.
using BPTR = platform::FileLock;

inline constexpr std::int32_t ACCESS_READ = platform::ACCESS_READ;
inline constexpr std::int32_t SHARED_LOCK = platform::SHARED_LOCK;

class DOSIFace : public Interface {
 public:
  // A shared lock on `name`; null when it does not exist. An empty name is
  // the current directory.
  virtual BPTR Lock(const char* name, std::int32_t mode) = 0;
  virtual void UnLock(BPTR lock) = 0;
  virtual bool DeleteFile(const char* name) = 0;
  // Makes `lock` the current directory; returns the previous one.
  virtual BPTR CurrentDir(BPTR lock) = 0;
  // Appends `file` to the path in `buffer` of `size` bytes; false, with the
  // buffer unchanged, when the result does not fit.
  virtual bool AddPart(char* buffer, const char* file, std::uint32_t size) = 0;
  // The last component of `path`, inside `path`.
  virtual char* FilePart(char* path) = 0;
  // Runs a shell command line and returns when it has ended: the command's
  // return code, or -1 when it could not be started.
  virtual std::int32_t SystemTagList(const char* command, const TagItem* tags) = 0;
};

// The DOS library of the host: every call goes to the platform's shell and
// path calls. While a command runs, `whileWaiting` (when set) is called
// again and again, so a window can redraw itself and queue the user's
// clicks.
class HostDOS : public DOSIFace {
 public:
  explicit HostDOS(std::function<void()> whileWaiting = {})
      : whileWaiting_(std::move(whileWaiting)) {}
  BPTR Lock(const char* name, std::int32_t mode) override;
  void UnLock(BPTR lock) override;
  bool DeleteFile(const char* name) override;
  BPTR CurrentDir(BPTR lock) override;
  bool AddPart(char* buffer, const char* file, std::uint32_t size) override;
  char* FilePart(char* path) override;
  std::int32_t SystemTagList(const char* command, const TagItem* tags) override;

 private:
  std::function<void()> whileWaiting_;
};

}  // namespace platform::gui

#endif  // PLATFORM_GUI_DOS_H_

// The Workbench start-up message: what a program started from the desktop
// receives instead of a command line. Its first argument is the program's
// own icon: the drawer it lies in (a lock) and its name.
#ifndef PLATFORM_GUI_WORKBENCH_H_
#define PLATFORM_GUI_WORKBENCH_H_

#include <cstdint>
#include <memory>
#include <string>

#include "platform/gui/dos.h"

namespace platform::gui {

// One argument of a Workbench start: a drawer and a name inside it.
struct WBArg {
  FileLock wa_Lock = nullptr;
  const char* wa_Name = nullptr;
};

// The start-up message: its arguments, the program's own icon first.
struct WBStartup {
  std::int32_t sm_NumArgs = 0;
  WBArg* sm_ArgList = nullptr;
};

// The Workbench start of a host program. A program started from a shell has
// a terminal on its standard input; any other start (a desktop launcher, a
// file manager, a script without a terminal) counts as a Workbench start,
// with the folder of the running executable and its name as the first
// argument. The message owns its lock and releases it when it goes, as the
// Workbench does once the program has ended.
class HostWorkbenchStart {
 public:
  // The message for this process, or null when it was started from a shell
  // (standard input is a terminal).
  static std::unique_ptr<HostWorkbenchStart> ForThisProcess();
  // The message for a program whose executable is the host path `program`.
  static std::unique_ptr<HostWorkbenchStart> ForProgram(const std::string& program);

  ~HostWorkbenchStart();
  HostWorkbenchStart(const HostWorkbenchStart&) = delete;
  HostWorkbenchStart& operator=(const HostWorkbenchStart&) = delete;

  WBStartup* message() { return &message_; }

 private:
  HostWorkbenchStart() = default;
  std::string folder_;
  std::string name_;
  WBArg arg_;
  WBStartup message_;
};

}  // namespace platform::gui

#endif  // PLATFORM_GUI_WORKBENCH_H_

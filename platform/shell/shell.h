// The platform's shell for programs that start other programs: runs one
// command line (see command_line.h) as the DOS library's SystemTagList does,
// synchronously. It never hands the line to /bin/sh: the line is parsed here,
// the command is looked up here and started with posix_spawn.
//
// Lookup of the command word:
//   - "SYS:Utilities/MultiView" (any case) is the viewer program `multiview`:
//     first the one beside the running executable (the folder of
//     /proc/self/exe), then `multiview` on PATH.
//   - A word holding "/" is a path (a platform name, so "T:x/y" works): it is
//     tried as written, then with its last component in lower case. PATH is
//     not searched.
//   - Any other word is looked for in the folder of the running executable
//     (the folder of /proc/self/exe), then in each folder of PATH in order
//     (an empty entry is the current directory, as the user asked); in each
//     place first as written, then in lower case, so "Quenby" finds
//     `quenby`. The first regular file that may be executed wins. The
//     current folder is not searched for its own sake: a program lying in
//     whatever folder the caller was started from never runs instead of the
//     tool beside it (in a Workbench start the current folder is the
//     program's folder, searched first anyway).
//   A word holding ":" is mapped through HostFileName first ("T:tool"); a
//   "T:" word is found inside the T: folder only, never through a link or
//   a ".." (see HostPlaceOf).
//
// Redirections: targets go through HostPlaceOf ("NIL:" is the null device,
// "T:x" lies in the private per-user T: folder, and a "T:" target that is a
// link, passes through one or would leave the folder is refused). ">" creates or truncates,
// ">>" creates or appends (mode 0666 less the umask), "<" opens for reading
// and refuses a folder. Streams that are not redirected are inherited. The
// command is found before any target is opened, so an unknown command never
// truncates its output file. The program and the input are claimed for
// reading and the output for writing (platform/file_claims.h), so an output
// target that is the command's input file, the program itself or a file
// this process holds open is refused (-1) before it is touched.
//
// Return value: the command's exit status (0..255). A command ended by a
// signal gives SHELL_SIGNAL_RETURN (20, the platform's
// "failure" code). A line that cannot be run gives -1: a parse
// error, a NUL byte in a word or target, an unknown command, a redirection
// that cannot be opened, a name that cannot be mapped, posix_spawn failing.
// An empty line (blanks or a comment only) starts nothing and gives 0.
#ifndef PLATFORM_SHELL_SHELL_H_
#define PLATFORM_SHELL_SHELL_H_

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/shell/command_line.h"

namespace platform {

// The return code of a command that could not be started.
inline constexpr int SHELL_NOT_STARTED = -1;
// The return code of a command ended by a signal (the platform's "failure").
inline constexpr int SHELL_SIGNAL_RETURN = 20;
// The command word that names the system viewer, compared without case.
inline constexpr char MULTIVIEW_COMMAND[] = "SYS:Utilities/MultiView";
// The host program that stands in for the viewer.
inline constexpr char MULTIVIEW_PROGRAM[] = "multiview";
// How often SystemTagList calls its waiting callback while a command runs.
inline constexpr std::chrono::milliseconds SHELL_POLL_INTERVAL{25};

// Called again and again while a command runs (about every
// SHELL_POLL_INTERVAL), so a window can redraw itself and queue the user's
// clicks. It must not start another command.
using ShellWaitCallback = std::function<void()>;

// The host path of the program that `command_word` names (see the lookup
// above), or nothing when there is none.
std::optional<std::string> FindCommand(std::string_view command_word);

// A started command. Destroying a handle whose command still runs waits for
// the command to end (no program is left behind as a zombie).
class RunningCommand {
 public:
  // Parses and starts `command_line`. Returns null when it cannot be started
  // (see above); then `*why` (when given) tells why, e.g.
  // "Quenby: unknown command". An empty line gives null too, with `*why`
  // empty: nothing was started (SystemTagList answers 0 for it).
  static std::unique_ptr<RunningCommand> Start(std::string_view command_line,
                                               std::string* why = nullptr);

  ~RunningCommand();
  RunningCommand(const RunningCommand&) = delete;
  RunningCommand& operator=(const RunningCommand&) = delete;

  // The return code once the command has ended, else nothing. Never blocks.
  std::optional<int> Poll();
  // Blocks until the command has ended; returns its return code.
  int Wait();
  // The host process id of the command.
  pid_t pid() const { return pid_; }

 private:
  explicit RunningCommand(pid_t pid) : pid_(pid) {}
  pid_t pid_;
  std::optional<int> code_;
};

// Runs `command_line` and waits until the command has ended. Returns the
// return code (see above). When `while_waiting` is given, it is called about
// every `interval` until the command has ended; between calls the wait
// returns as soon as the command ends.
int SystemTagList(std::string_view command_line, const ShellWaitCallback& while_waiting = {},
                  std::chrono::milliseconds interval = SHELL_POLL_INTERVAL);

}  // namespace platform

#endif  // PLATFORM_SHELL_SHELL_H_

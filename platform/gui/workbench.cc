/*
 * Builds a one-argument start-up message from a program path: the folder is locked, the file name
 * kept, and the destructor gives the lock back.
 */
#include "platform/gui/workbench.h"

#include <unistd.h>

#include <climits>

namespace platform::gui {

std::unique_ptr<HostWorkbenchStart> HostWorkbenchStart::ForThisProcess() {
  if (isatty(STDIN_FILENO))
    return nullptr;
  char buffer[PATH_MAX];
  ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (length <= 0)
    return ForProgram("");
  // readlink writes no terminator, so the length bounds the string.
  return ForProgram(std::string(buffer, static_cast<std::size_t>(length)));
}

std::unique_ptr<HostWorkbenchStart> HostWorkbenchStart::ForProgram(const std::string& program) {
  std::unique_ptr<HostWorkbenchStart> start(new HostWorkbenchStart());
  std::size_t slash = program.rfind('/');
  if (slash != std::string::npos) {
    // "/usr/bin/frog" gives "/usr/bin" and "frog", "/frog" gives "/" and "frog"; a bare "frog"
    // leaves both empty.
    start->folder_ = slash == 0 ? "/" : program.substr(0, slash);
    start->name_ = program.substr(slash + 1);
  }
  // An executable whose folder cannot be found gives an argument without a
  // lock, which the program leaves alone.
  if (!start->folder_.empty())
    start->arg_.wa_Lock = platform::Lock(start->folder_, ACCESS_READ);
  // Points into name_, so it lasts only as long as this object.
  if (!start->name_.empty())
    start->arg_.wa_Name = start->name_.c_str();
  start->message_.sm_NumArgs = 1;
  start->message_.sm_ArgList = &start->arg_;
  return start;
}

HostWorkbenchStart::~HostWorkbenchStart() {
  platform::UnLock(arg_.wa_Lock);
}

}  // namespace platform::gui

#include "platform/gui/dos.h"

#include "platform/dos/dos.h"
#include "platform/shell/shell.h"

namespace platform::gui {

BPTR HostDOS::Lock(const char* name, std::int32_t mode) {
  return platform::Lock(name, mode);
}

void HostDOS::UnLock(BPTR lock) {
  platform::UnLock(lock);
}

bool HostDOS::DeleteFile(const char* name) {
  return platform::DeleteFile(name) == DOSTRUE;
}

BPTR HostDOS::CurrentDir(BPTR lock) {
  return platform::CurrentDir(lock);
}

bool HostDOS::AddPart(char* buffer, const char* file, std::uint32_t size) {
  return platform::AddPart(buffer, file, size);
}

char* HostDOS::FilePart(char* path) {
  return platform::FilePart(path);
}

std::int32_t HostDOS::SystemTagList(const char* command, const TagItem*) {
  return platform::SystemTagList(command, whileWaiting_);
}

}  // namespace platform::gui

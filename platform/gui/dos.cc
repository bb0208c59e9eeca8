/*
 * Carries the DOS calls to the functions of the same name in namespace platform, adapting results
 * where the two sides differ; GetVar instead reads the host's environment itself. The platform::
 * prefix is needed inside these methods, since the bare name would find the method and not the
 * function.
 */
#include "platform/gui/dos.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>

#include "platform/dos/dos.h"
#include "platform/shell/shell.h"

namespace platform::gui {

FileLock HostDOS::Lock(const char* name, std::int32_t mode) {
  return platform::Lock(name, mode);
}

void HostDOS::UnLock(FileLock lock) {
  platform::UnLock(lock);
}

bool HostDOS::Examine(FileLock lock, FileInfoBlock* info) {
  std::optional<platform::LockedObject> object = platform::Examine(lock);
  if (!object || info == nullptr)
    return false;
  info->fib_DirEntryType = object->folder ? ST_USERDIR : ST_FILE;
  info->fib_Device = object->device;
  info->fib_DiskKey = object->inode;
  info->fib_Size = object->size;
  info->fib_Date = object->modified_ns;
  return true;
}

bool HostDOS::DeleteFile(const char* name) {
  return platform::DeleteFile(name) == DOSTRUE;
}

FileLock HostDOS::CurrentDir(FileLock lock) {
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

std::int32_t HostDOS::GetVar(const char* name, char* buffer, std::int32_t size, std::uint32_t) {
  const char* value = name == nullptr ? nullptr : std::getenv(name);
  if (value == nullptr)
    return -1;
  const std::size_t length = std::strlen(value);
  if (buffer != nullptr && size > 0) {
    // One byte is kept for the closing zero: "hello" with a size of 4 copies "hel" but still
    // returns 5, which tells the caller that the value was cut.
    const std::size_t copied = std::min(length, static_cast<std::size_t>(size) - 1);
    std::memcpy(buffer, value, copied);
    buffer[copied] = '\0';
  }
  // Capped at the largest signed value, since a greater length could turn negative and be taken
  // for an unset variable.
  return static_cast<std::int32_t>(
      std::min(length, static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())));
}

}  // namespace platform::gui

/*
 * Opens and closes the stdio streams that the listers read and write.
 */
#include "listing/files.h"

#include "platform/stdio_files.h"

namespace listing {

OpenedFile::OpenedFile(std::string_view name, const char* mode)
    : stream_(platform::OpenFile(name, mode)) {
  if (stream_ != nullptr)
    std::setvbuf(stream_, nullptr, _IONBF, 0);
}

bool OpenedFile::Close() {
  if (stream_ == nullptr)
    return true;
  const bool closed = platform::CloseFile(stream_) == 0;
  // Cleared even after a failed close, so the destructor never closes twice.
  stream_ = nullptr;
  return closed;
}

}  // namespace listing

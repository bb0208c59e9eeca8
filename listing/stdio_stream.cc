/*
 * Carries reads and writes to stdio without taking the stream's lock.
 */
#include "listing/stdio_stream.h"

namespace listing {

std::size_t StdioStream::Read(std::uint8_t* buffer, std::size_t size) {
  return fread_unlocked(buffer, 1, size, stream_);
}

bool StdioStream::failed() const {
  return ferror_unlocked(stream_) != 0;
}

bool StdioStream::Write(const char* bytes, std::size_t size) {
  return fwrite_unlocked(bytes, 1, size, stream_) == size;
}

bool StdioStream::Flush() {
  // fflush alone can succeed after an earlier failed write; the error flag still tells.
  return std::fflush(stream_) == 0 && ferror_unlocked(stream_) == 0;
}

}  // namespace listing

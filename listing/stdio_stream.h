// The one adapter between the listers' streams and stdio: a FILE* as a
// ByteSource and as a ByteSink.
#ifndef LISTING_STDIO_STREAM_H_
#define LISTING_STDIO_STREAM_H_

#include <cstdio>

#include "listing/streams.h"

namespace listing {

// Reads from and writes to a stdio stream it does not own. A read error is
// the stream's error flag (ferror), told apart from its end of file; a
// write that does not take every byte is a failure.
class StdioStream : public ByteSource, public ByteSink {
 public:
  explicit StdioStream(std::FILE* stream) : stream_(stream) {}
  std::size_t Read(std::uint8_t* buffer, std::size_t size) override;
  bool failed() const override;
  bool Write(const char* bytes, std::size_t size) override;
  // Flushes the stream's own buffer; false when that or an earlier write
  // failed.
  bool Flush() override;

 private:
  std::FILE* stream_;
};

}  // namespace listing

#endif  // LISTING_STDIO_STREAM_H_

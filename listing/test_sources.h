// For tests: byte sources that misbehave the way real inputs do.
#ifndef LISTING_TEST_SOURCES_H_
#define LISTING_TEST_SOURCES_H_

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "listing/streams.h"

namespace listing {

// Gives the bytes it holds at most `chunk` at a time; once `fail_at` bytes
// have been read it fails (a read error, as EIO part-way through a file).
// With fail_at at or past the end it simply ends.
class FailingSource : public ByteSource {
 public:
  FailingSource(std::vector<std::uint8_t> bytes, std::size_t fail_at, std::size_t chunk = 1 << 16)
      : bytes_(std::move(bytes)), fail_at_(fail_at), chunk_(chunk) {}
  std::size_t Read(std::uint8_t* buffer, std::size_t size) override {
    if (position_ >= fail_at_ && position_ < bytes_.size()) {
      failed_ = true;
      return 0;
    }
    const std::size_t limit = std::min({bytes_.size(), fail_at_});
    const std::size_t n = std::min({size, chunk_, limit - position_});
    if (n > 0)
      std::memcpy(buffer, bytes_.data() + position_, n);
    position_ += n;
    ++reads_;
    return n;
  }
  bool failed() const override { return failed_; }
  // How many reads gave bytes or the end.
  int reads() const { return reads_; }

 private:
  std::vector<std::uint8_t> bytes_;
  std::size_t fail_at_;
  std::size_t chunk_;
  std::size_t position_ = 0;
  bool failed_ = false;
  int reads_ = 0;
};

// A sink that takes `room` bytes and refuses every write that goes past
// them (as a full disk does).
class FullSink : public ByteSink {
 public:
  explicit FullSink(std::size_t room) : room_(room) {}
  bool Write(const char* bytes, std::size_t size) override {
    if (size > room_) {
      room_ = 0;
      return false;
    }
    room_ -= size;
    text_.append(bytes, size);
    return true;
  }
  const std::string& text() const { return text_; }

 private:
  std::size_t room_;
  std::string text_;
};

// Runs `list` (a lister's whole listing file) over `bytes` read through a
// FailingSource(bytes, fail_at, chunk); `text` receives what it wrote.
template <typename List>
auto ListFailingAt(List list, const std::vector<std::uint8_t>& bytes, std::size_t fail_at,
                   std::size_t chunk, std::string& text) {
  FailingSource source(bytes, fail_at, chunk);
  ByteReader in(source);
  StringSink sink;
  ListingOutput out(sink);
  const auto outcome = list(in, out);
  out.Flush();
  text = sink.text();
  return outcome;
}

}  // namespace listing

#endif  // LISTING_TEST_SOURCES_H_

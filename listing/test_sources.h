// For tests, harnesses and benchmarks: byte sources that misbehave the way
// real inputs do, and listings run over bytes in memory.
#ifndef LISTING_TEST_SOURCES_H_
#define LISTING_TEST_SOURCES_H_

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "listing/file_lister.h"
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
// FailingSource(bytes, fail_at, chunk), once a byte at a time and once in
// large blocks; `text` receives what it wrote. Returns the outcome, or
// nothing when the two runs differ in outcome or text (how the input
// arrives must not matter).
template <typename List>
auto ListFailingAt(List list, const std::vector<std::uint8_t>& bytes, std::size_t fail_at,
                   std::string& text) {
  using Outcome = decltype(list(std::declval<ByteReader&>(), std::declval<ListingOutput&>()));
  std::string texts[2];
  Outcome outcomes[2];
  const std::size_t chunks[2] = {1, std::size_t{1} << 16};
  for (int run = 0; run < 2; ++run) {
    FailingSource source(bytes, fail_at, chunks[run]);
    ByteReader in(source);
    StringSink sink;
    ListingOutput out(sink);
    outcomes[run] = list(in, out);
    out.Flush();
    texts[run] = sink.Take();
  }
  text = texts[1];
  return outcomes[0] == outcomes[1] && texts[0] == texts[1] ? std::optional(outcomes[1])
                                                            : std::nullopt;
}

// A sink that throws every byte away and counts them.
class CountingSink : public ByteSink {
 public:
  bool Write(const char*, std::size_t size) override {
    count_ += size;
    return true;
  }
  std::size_t count() const { return count_; }

 private:
  std::size_t count_ = 0;
};

// Runs `list` over `bytes` held in memory into `sink`.
template <typename List>
auto ListInMemory(List list, std::span<const std::uint8_t> bytes, ByteSink& sink) {
  MemorySource source(bytes);
  ByteReader in(source);
  ListingOutput out(sink);
  const auto outcome = list(in, out);
  out.Flush();
  return outcome;
}

// The same into `text`, which receives what it wrote.
template <typename List>
auto ListInMemory(List list, std::span<const std::uint8_t> bytes, std::string& text) {
  StringSink sink;
  const auto outcome = ListInMemory(list, bytes, sink);
  text = sink.Take();
  return outcome;
}

// What every listing file written from `input_size` bytes in memory holds,
// whatever the bytes: the outcome is kListed exactly when `valid` (the
// machine's validity test of the bytes' block), never a read or write
// failure; the file ends with the end marker, and for an invalid program
// with the listing marker, the lister's `invalid` text and the end marker;
// it is at most 1024 bytes plus 10 per input byte long (a line start for at
// most 2 bytes of header, a text of at most 10 bytes per code). Returns the
// first property that does not hold, or nullptr.
inline const char* BrokenListingFileProperty(ListingOutcome outcome, std::string_view listing,
                                             std::size_t input_size, bool valid,
                                             std::string_view invalid) {
  if (outcome != (valid ? ListingOutcome::kListed : ListingOutcome::kInvalid))
    return "the outcome is the validity test's verdict";
  if (!listing.ends_with(kEndMarker))
    return "the file ends with the end marker";
  if (!valid && !listing.ends_with(std::string(kListingMarker) + std::string(invalid) +
                                   std::string(kEndMarker)))
    return "an invalid program lists nothing";
  if (listing.size() > 1024 + 10 * input_size)
    return "the listing is proportional to the input";
  return nullptr;
}

// Lists `bytes` with the lister's `list` (input name "fuzz") and returns
// BrokenListingFileProperty of what it wrote.
inline const char* CheckListingFile(ListFunction list, std::span<const std::uint8_t> bytes,
                                    bool valid, std::string_view invalid) {
  std::string listing;
  const ListingOutcome outcome = ListInMemory(
      [list](ByteReader& in, ListingOutput& out) { return list(in, out, "fuzz"); }, bytes, listing);
  return BrokenListingFileProperty(outcome, listing, bytes.size(), valid, invalid);
}

}  // namespace listing

#endif  // LISTING_TEST_SOURCES_H_

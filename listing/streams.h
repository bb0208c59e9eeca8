// The byte streams of a listing walk: a source the walk reads from through a
// buffered cursor, and a buffered output it writes its texts into, with the
// number formats the listings share. The walks know nothing of files or
// stdio: a file, a stream or bytes in memory is each one small adapter.
#ifndef LISTING_STREAMS_H_
#define LISTING_STREAMS_H_

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

namespace listing {

// How a walk over a program ended.
enum class WalkResult {
  kDone,         // it reached the bound the program's variables give
  kInputEnded,   // the input ended first; what was read is listed
  kReadFailed,   // reading the input failed; the listing is not whole
  kWriteFailed,  // the output refused a write; the walk stopped there
};

// Where a walk's bytes come from.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Reads up to `size` bytes into `buffer` and returns how many it read; 0
  // at the end of the input or after a read error, which failed() tells
  // apart.
  virtual std::size_t Read(std::uint8_t* buffer, std::size_t size) = 0;
  // True once a read has failed (an error, not the end of the input).
  virtual bool failed() const = 0;
};

// A source over bytes held in memory (which must outlive it); it never
// fails.
class MemorySource : public ByteSource {
 public:
  explicit MemorySource(std::span<const std::uint8_t> bytes) : rest_(bytes) {}
  explicit MemorySource(std::string_view bytes)
      : rest_(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()) {}
  std::size_t Read(std::uint8_t* buffer, std::size_t size) override;
  bool failed() const override { return false; }

 private:
  std::span<const std::uint8_t> rest_;
};

// The cursor a walk reads through: one byte or a run of bytes at a time,
// from a buffer filled from a ByteSource in large blocks. Once the source
// has given 0 bytes it is never asked again.
class ByteReader {
 public:
  explicit ByteReader(ByteSource& source) : source_(source) {}
  ByteReader(const ByteReader&) = delete;
  ByteReader& operator=(const ByteReader&) = delete;

  // The next byte (0 to 255), or -1 when the input has ended or failed.
  int Get() {
    if (next_ == end_ && !Refill())
      return -1;
    return *next_++;
  }
  // Reads up to `size` bytes into `bytes`; returns how many (fewer only
  // when the input ended or failed).
  std::size_t Read(std::uint8_t* bytes, std::size_t size) {
    if (static_cast<std::size_t>(end_ - next_) >= size) {
      std::memcpy(bytes, next_, size);
      next_ += size;
      return size;
    }
    return ReadAcross(bytes, size);
  }
  // Reads exactly `size` bytes; false when the input ended or failed first.
  bool ReadWhole(std::uint8_t* bytes, std::size_t size) { return Read(bytes, size) == size; }
  // Drops `size` bytes; false when the input ended or failed first.
  bool Skip(std::size_t size) {
    if (static_cast<std::size_t>(end_ - next_) >= size) {
      next_ += size;
      return true;
    }
    return SkipAcross(size);
  }
  // All the bytes the buffer holds now (valid until the next read).
  std::span<const std::uint8_t> Held() const {
    return {next_, static_cast<std::size_t>(end_ - next_)};
  }
  // The next `size` bytes when they are all in the buffer already (valid
  // until the next read; the caller skips them once done), else null.
  const std::uint8_t* Buffered(std::size_t size) const {
    return static_cast<std::size_t>(end_ - next_) >= size ? next_ : nullptr;
  }
  // True once reading the source has failed.
  bool failed() const { return source_.failed(); }
  // Why the input stopped giving bytes: kReadFailed after a read error,
  // kInputEnded otherwise.
  WalkResult Stopped() const {
    return failed() ? WalkResult::kReadFailed : WalkResult::kInputEnded;
  }

 private:
  // Fills the empty buffer; false when the source gave nothing.
  bool Refill();
  // Read and Skip, for a run that goes past what is buffered.
  std::size_t ReadAcross(std::uint8_t* bytes, std::size_t size);
  bool SkipAcross(std::size_t size);

  ByteSource& source_;
  bool drained_ = false;
  const std::uint8_t* next_ = buffer_;
  const std::uint8_t* end_ = buffer_;
  std::uint8_t buffer_[1 << 16];
};

// Where a listing's bytes go.
class ByteSink {
 public:
  virtual ~ByteSink() = default;
  // Writes all `size` bytes; false when they could not all be written.
  virtual bool Write(const char* bytes, std::size_t size) = 0;
  // Passes on what the sink itself holds back, if anything; false when that
  // or an earlier write failed.
  virtual bool Flush() { return true; }
};

// A sink that collects what is written to it in memory.
class StringSink : public ByteSink {
 public:
  bool Write(const char* bytes, std::size_t size) override {
    text_.append(bytes, size);
    return true;
  }
  const std::string& text() const { return text_; }
  // Hands over what was collected and starts afresh.
  std::string Take() { return std::move(text_); }

 private:
  std::string text_;
};

// One short text per code, each in a slot of its own of kTextSlotSize
// bytes, so that the output copies a text as one block of fixed size: the
// tables of the listers' walks.
class TextTable {
 public:
  static constexpr std::size_t kTextSlotSize = 16;

  // Every text empty.
  constexpr TextTable() = default;
  // The text `text_of(code)` for every code 0 to 255; a text longer than a
  // slot is refused (std::length_error; at compile time, an error).
  template <typename TextOf>
  constexpr explicit TextTable(TextOf text_of) {
    for (int code = 0; code < 256; ++code) {
      const auto& held = text_of(static_cast<std::uint8_t>(code));  // may be a temporary
      const std::string_view text = held;
      if (text.size() > kTextSlotSize)
        throw std::length_error("a text longer than its slot");
      for (std::size_t i = 0; i < text.size(); ++i)
        slots_[code][i] = text[i];
      sizes_[code] = static_cast<std::uint8_t>(text.size());
    }
  }

  std::string_view operator[](std::uint8_t code) const { return {slots_[code], sizes_[code]}; }
  // Copies the slot of `code` to `to`, which has room for a whole slot, and
  // returns the end of its text there.
  char* CopyTo(char* to, std::uint8_t code) const {
    std::memcpy(to, slots_[code], kTextSlotSize);
    return to + sizes_[code];
  }
  // The slot of `code`: its text, then zeros up to kTextSlotSize bytes.
  const char* slot(std::uint8_t code) const { return slots_[code]; }
  std::size_t size(std::uint8_t code) const { return sizes_[code]; }

 private:
  char slots_[256][kTextSlotSize] = {};
  std::uint8_t sizes_[256] = {};
};

// The buffered output of a listing: texts are copied into a block and handed
// to the sink a block at a time, so that each code of a walk costs a copy of
// a few bytes, not a write. After the sink has refused a write, failed() is
// true and nothing more reaches it.
class ListingOutput {
 public:
  explicit ListingOutput(ByteSink& sink) : sink_(sink) {}
  ListingOutput(const ListingOutput&) = delete;
  ListingOutput& operator=(const ListingOutput&) = delete;

  void Put(std::string_view text) {
    if (text.size() > sizeof buffer_ - size_)
      Drain(text);
    else
      Append(text);
  }
  void Put(char c) {
    if (size_ == sizeof buffer_)
      Send();
    buffer_[size_++] = c;
  }
  // The text of `code` in `table`, copied as one slot.
  void Put(const TextTable& table, std::uint8_t code) {
    if (sizeof buffer_ - size_ < TextTable::kTextSlotSize)
      Send();
    size_ = static_cast<std::size_t>(table.CopyTo(buffer_ + size_, code) - buffer_);
  }
  // For loops that copy many slots: makes room for `size` bytes (at most
  // kRoom) behind what is buffered and returns where they go; the caller
  // writes there and hands the end of what it wrote to Commit before any
  // other call.
  static constexpr std::size_t kRoom = 1 << 16;
  char* Reserve(std::size_t size) {
    if (kRoom - size_ < size)
      Send();
    return buffer_ + size_;
  }
  void Commit(const char* end) { size_ = static_cast<std::size_t>(end - buffer_); }
  // `value` in decimal, right aligned in `width` columns with blanks in
  // front ("%*u": never cut, a wider number takes the columns it needs).
  void PutDecimal(unsigned value, std::size_t width);
  // The line start of the file listings, "\n%4d ": a line feed, the number
  // right aligned in four columns (five for 10000 and above), one blank.
  void PutLineStart(unsigned number);
  // Hands everything buffered to the sink and flushes it; false once any
  // write failed.
  bool Flush();
  bool failed() const { return failed_; }

 private:
  void Append(std::string_view text);
  // Writes what is buffered to the sink and empties the buffer.
  void Send();
  // Sends what is buffered, then takes `text`, which does not fit behind what is buffered.
  void Drain(std::string_view text);

  ByteSink& sink_;
  bool failed_ = false;
  std::size_t size_ = 0;
  char buffer_[kRoom];
};

// The fast lane of a walk: takes from the front of what `in` holds the codes
// that are neither `stop` nor `skip_mark`, at most `most` of them, and puts
// the text of each from `table`; returns how many it took (0 when the
// buffer is empty or begins with one of the two codes). The walk then reads
// the next code as usual.
std::size_t PutPlainCodes(ByteReader& in, ListingOutput& out, const TextTable& table,
                          std::size_t most, std::uint8_t stop, std::uint8_t skip_mark);

}  // namespace listing

#endif  // LISTING_STREAMS_H_

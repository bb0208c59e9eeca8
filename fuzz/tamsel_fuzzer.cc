// Both of tamsel's conversions on any bytes: ConvertPTo81 on the whole-file
// buffer, and Convert81ToP as the run streams it, here over in-memory byte
// sources and sinks, byte by byte and block-wise with block sizes, a read
// error and a write error taken from the fuzz bytes. Also the choice of the
// direction for any input name and switches.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "tamsel/run.h"
#include "tamsel/snapshot.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Byte by byte, failing after `fail_at` bytes when that is set.
class ByteSource {
 public:
  ByteSource(std::span<const std::uint8_t> bytes, std::size_t fail_at)
      : bytes_(bytes), fail_at_(fail_at) {}
  int Get() {
    if (at_ == fail_at_) {
      failed_ = true;
      return -1;
    }
    return at_ < bytes_.size() ? bytes_[at_++] : -1;
  }
  bool Failed() const { return failed_; }

 protected:
  std::span<const std::uint8_t> bytes_;
  std::size_t fail_at_;
  std::size_t at_ = 0;
  bool failed_ = false;
};

class ByteSink {
 public:
  explicit ByteSink(std::size_t fail_at) : fail_at_(fail_at) {}
  bool Put(std::uint8_t byte) {
    if (bytes.size() == fail_at_)
      return false;
    bytes.push_back(byte);
    return true;
  }
  Bytes bytes;

 protected:
  std::size_t fail_at_;
};

// The same with buffers that show `block` bytes at a time (never past the
// failure point), as the file cursors do.
class BlockSource : public ByteSource {
 public:
  BlockSource(std::span<const std::uint8_t> bytes, std::size_t fail_at, std::size_t block)
      : ByteSource(bytes, fail_at), block_(block) {}
  std::span<const std::uint8_t> Buffered() const {
    const std::size_t end = std::min({bytes_.size(), fail_at_, at_ + block_});
    return bytes_.subspan(at_, end > at_ ? end - at_ : 0);
  }
  void Skip(std::size_t count) { at_ += count; }

 private:
  std::size_t block_;
};

class BlockSink : public ByteSink {
 public:
  BlockSink(std::size_t fail_at, std::size_t block) : ByteSink(fail_at), block_(block) {}
  std::span<std::uint8_t> Room() {
    const std::size_t room = std::min(block_, fail_at_ - std::min(fail_at_, bytes.size()));
    room_.assign(room, 0xEE);
    return room_;
  }
  void Advance(std::size_t count) {
    FUZZ_CHECK(count <= room_.size());
    bytes.insert(bytes.end(), room_.begin(), room_.begin() + static_cast<long>(count));
  }

 private:
  std::size_t block_;
  Bytes room_;
};

std::uint8_t Xor(std::span<const std::uint8_t> bytes) {
  std::uint8_t x = 0;
  for (std::uint8_t b : bytes)
    x ^= b;
  return x;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3)
    return 0;
  // Three control bytes, then the file.
  const std::uint8_t control = data[0];
  const std::size_t block = 1 + data[1] % 64;
  const std::span<const std::uint8_t> file(data + 3, size - 3);
  const bool checksum = (control & 1) != 0;
  // A read or write error at some byte, or none.
  const std::size_t never = SIZE_MAX;
  const std::size_t read_fail = (control & 2) ? data[2] % (file.size() + 1) : never;
  const std::size_t write_fail = (control & 4) ? data[2] % (file.size() + 2) : never;

  // .P to .81: the file without its last byte.
  const auto image = ConvertPTo81(file);
  FUZZ_CHECK(image.size() == (file.empty() ? 0 : file.size() - 1));
  FUZZ_CHECK(std::equal(image.begin(), image.end(), file.begin()));

  // .81 to .P over the whole buffer: the bytes and the trailer.
  const Bytes p = Convert81ToP(file, checksum);
  FUZZ_CHECK(p.size() == file.size() + 1);
  FUZZ_CHECK(std::equal(file.begin(), file.end(), p.begin()));
  FUZZ_CHECK(p.back() == (checksum ? Xor(file) : DEFAULT_TRAILER));
  FUZZ_CHECK(!checksum || Xor(p) == 0);
  FUZZ_CHECK(std::equal(file.begin(), file.end(), ConvertPTo81(p).begin()) &&
             ConvertPTo81(p).size() == file.size());

  // The stream, byte by byte and block-wise: the same bytes, the same
  // outcome, and nothing written after an error.
  ByteSource source(file, read_fail);
  ByteSink sink(write_fail);
  const ConversionResult one_by_one = Convert81ToP(source, sink, checksum);
  BlockSource block_source(file, read_fail, block);
  BlockSink block_sink(write_fail, block);
  const ConversionResult blocks = Convert81ToP(block_source, block_sink, checksum);
  FUZZ_CHECK(one_by_one == blocks);
  FUZZ_CHECK(sink.bytes == block_sink.bytes);
  if (read_fail == never && write_fail == never) {
    FUZZ_CHECK(one_by_one == ConversionResult::kDone);
    FUZZ_CHECK(sink.bytes == p);
  } else if (read_fail != never && read_fail <= file.size() && write_fail == never) {
    FUZZ_CHECK(one_by_one == ConversionResult::kReadError);
    FUZZ_CHECK(sink.bytes == Bytes(file.begin(), file.begin() + static_cast<long>(read_fail)));
  } else if (one_by_one == ConversionResult::kWriteError) {
    FUZZ_CHECK(sink.bytes.size() == write_fail);
    FUZZ_CHECK(std::equal(sink.bytes.begin(), sink.bytes.end(), p.begin()));
  }

  // The direction for the file's bytes as an input name.
  const std::string name(file.begin(), file.end());
  const TamselSwitches switches{(control & 8) != 0, (control & 16) != 0, (control & 32) != 0};
  const std::string extension = InputExtension(name);
  FUZZ_CHECK(extension.size() == std::min<std::size_t>(name.size(), 2));
  const Direction direction = ChooseDirection(switches, name);
  if (switches.eighty_one || switches.checksum)
    FUZZ_CHECK(direction == Direction::k81ToP);
  else if (switches.p || extension == ".P")
    FUZZ_CHECK(direction == Direction::kPTo81);
  else
    FUZZ_CHECK(direction == Direction::k81ToP);
  return 0;
}

#include "tamsel/snapshot.h"

#include <cstring>

namespace {

// A byte source over memory.
class MemorySource {
 public:
  explicit MemorySource(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  int Get() { return at_ < bytes_.size() ? bytes_[at_++] : -1; }
  bool Failed() const { return false; }

 private:
  std::span<const std::uint8_t> bytes_;
  std::size_t at_ = 0;
};

// A byte sink that collects what it is given.
class MemorySink {
 public:
  explicit MemorySink(std::vector<std::uint8_t>& bytes) : bytes_(bytes) {}
  bool Put(std::uint8_t byte) {
    bytes_.push_back(byte);
    return true;
  }

 private:
  std::vector<std::uint8_t>& bytes_;
};

}  // namespace

std::uint8_t XorChecksum(std::span<const std::uint8_t> bytes) {
  // Eight bytes at a time: the XOR of the words' bytes is the XOR of all.
  std::uint64_t words = 0;
  std::size_t i = 0;
  for (; i + 8 <= bytes.size(); i += 8) {
    std::uint64_t word;
    std::memcpy(&word, bytes.data() + i, 8);
    words ^= word;
  }
  std::uint8_t sum = 0;
  for (; i < bytes.size(); ++i)
    sum ^= bytes[i];
  for (int shift = 0; shift < 64; shift += 8)
    sum ^= static_cast<std::uint8_t>(words >> shift);
  return sum;
}

std::span<const std::uint8_t> ConvertPTo81(std::span<const std::uint8_t> p) {
  if (p.empty())
    return p;
  return p.first(p.size() - 1);
}

std::vector<std::uint8_t> Convert81ToP(std::span<const std::uint8_t> image, bool checksum) {
  std::vector<std::uint8_t> p;
  p.reserve(image.size() + 1);
  MemorySource in(image);
  MemorySink out(p);
  Convert81ToP(in, out, checksum);
  return p;
}

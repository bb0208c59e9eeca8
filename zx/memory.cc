#include "zx/memory.h"

#include <string>

#include "zx/format_error.h"

namespace zx {

ByteReader::ByteReader(const Memory& memory, long from, long to)
    : memory_(memory), at_(from), end_(to < memory.end() ? to : memory.end()) {}

void ByteReader::Need(long count, std::string_view what) const {
  if (count < 0 || !memory_.Has(at_, count) || at_ + count > end_) {
    throw FormatError(std::string(what) + " at " + std::to_string(at_) + " wants " +
                          std::to_string(count) + (count == 1 ? " byte, " : " bytes, ") +
                          std::to_string(left()) + " left",
                      at_);
  }
}

std::uint8_t ByteReader::Byte(std::string_view what) {
  Need(1, what);
  return memory_.At(at_++);
}

std::uint16_t ByteReader::WordLowFirst(std::string_view what) {
  Need(2, what);
  const std::uint16_t word = memory_.Word(at_);
  at_ += 2;
  return word;
}

std::uint16_t ByteReader::WordHighFirst(std::string_view what) {
  Need(2, what);
  const std::uint16_t word = static_cast<std::uint16_t>(memory_.At(at_) << 8 | memory_.At(at_ + 1));
  at_ += 2;
  return word;
}

std::span<const std::uint8_t> ByteReader::Bytes(long count, std::string_view what) {
  Need(count, what);
  const std::span<const std::uint8_t> bytes = memory_.Span(at_, count);
  at_ += count;
  return bytes;
}

}  // namespace zx

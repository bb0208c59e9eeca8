// Reading 16-bit values out of a block of bytes: the system variables of
// both machines are stored low byte first, their line numbers high byte
// first. Pure functions, header only, for the format folders and the
// listers alike.
#ifndef ZX_BYTES_H_
#define ZX_BYTES_H_

#include <cstddef>
#include <cstdint>
#include <span>

namespace zx {

// The 16-bit value stored low byte first at `offset` of `bytes`. A byte at
// or beyond the end of `bytes` counts as 0, so a block cut short reads as
// one filled up with zeros.
constexpr std::uint16_t WordLowFirst(std::span<const std::uint8_t> bytes, std::size_t offset) {
  const unsigned low = offset < bytes.size() ? bytes[offset] : 0;
  const unsigned high = offset + 1 < bytes.size() ? bytes[offset + 1] : 0;
  return static_cast<std::uint16_t>(low | high << 8);
}

// The 16-bit value stored high byte first in the two bytes at `bytes`
// (0x27 0x0F is 9999).
constexpr std::uint16_t WordHighFirst(const std::uint8_t bytes[2]) {
  return static_cast<std::uint16_t>(bytes[0] << 8 | bytes[1]);
}

}  // namespace zx

#endif  // ZX_BYTES_H_

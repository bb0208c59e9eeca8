// The ZX80's numbers: 16-bit integers, stored low byte first, signed (two's
// complement), from -32768 to 32767.
#ifndef ZX80_NUMBER_H_
#define ZX80_NUMBER_H_

#include <cstddef>
#include <cstdint>
#include <span>

namespace zx80 {

// The bytes of one number.
inline constexpr std::size_t ZX80_NUMBER_SIZE = 2;

// The value of the number in the first two of `bytes`; 0 when fewer are
// given.
constexpr int Zx80IntegerValue(std::span<const std::uint8_t> bytes) {
  const int word = bytes.size() >= ZX80_NUMBER_SIZE ? bytes[0] | bytes[1] << 8 : 0;
  return word >= 0x8000 ? word - 0x10000 : word;
}

}  // namespace zx80

#endif  // ZX80_NUMBER_H_

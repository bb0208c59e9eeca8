#include "tamsel/snapshot.h"

#include <algorithm>
#include <cstring>

#include "zx81/program.h"

std::uint8_t XorChecksum(std::span<const std::uint8_t> bytes) {
  // Eight bytes at a time: the XOR of the words' bytes is the XOR of all.
  std::uint64_t words = 0;
  std::size_t i = 0;
  for (; i + 8 <= bytes.size(); i += 8) {
    std::uint64_t word;
    // memcpy reads from any alignment. Byte order does not matter, as all eight bytes are folded
    // together below.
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

std::uint64_t PImageSize(std::span<const std::uint8_t> head, std::uint64_t length) {
  static_assert(P_HEAD_SIZE == zx81::ZX81_E_LINE_OFFSET + 2);
  if (length == 0)
    return 0;
  if (length >= P_HEAD_SIZE && head.size() >= P_HEAD_SIZE) {
    const std::uint64_t e_line =
        head[zx81::ZX81_E_LINE_OFFSET] | std::uint64_t{head[zx81::ZX81_E_LINE_OFFSET + 1]} << 8;
    if (e_line == zx81::ZX81_FILE_BASE + length)
      return length;
  }
  return length - 1;
}

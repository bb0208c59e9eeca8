// The ZX81 snapshot formats .P and .81.
//
// A .81 file is a saved program image of N bytes (N >= 0) and nothing else.
// A .P file is one of two things, told apart by its length L and the
// system variable E_LINE in its first bytes:
//   - the bare memory image, from address 16393 up to E_LINE: then
//     L >= 13 and E_LINE - 16393 == L, and all L bytes are the image (most
//     .P files in the wild are saved this way: they end in the 0x80 that
//     closes the variables area);
//   - anything else: the image followed by one trailer byte, which is
//     dropped whatever its value.
// The image is opaque apart from that test: no byte of it is added,
// dropped or changed; every value 0x00 to 0xFF is data.
#ifndef TAMSEL_SNAPSHOT_H_
#define TAMSEL_SNAPSHOT_H_

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

// The trailer byte written after the image when no checksum is asked for.
inline constexpr std::uint8_t DEFAULT_TRAILER = 0x0B;

// How many leading bytes of a .P file PImageSize looks at: the file offsets
// up to E_LINE's high byte.
inline constexpr std::size_t P_HEAD_SIZE = 13;

// The checksum of an image: the XOR of all its bytes, starting from 0. An
// empty image gives 0. A .P file whose trailer is this checksum has an XOR
// of 0 over all its bytes.
std::uint8_t XorChecksum(std::span<const std::uint8_t> bytes);

// The trailer byte that follows an image whose XorChecksum is `image_xor`:
// that checksum when `checksum` is set, else DEFAULT_TRAILER.
inline std::uint8_t PTrailer(bool checksum, std::uint8_t image_xor) {
  return checksum ? image_xor : DEFAULT_TRAILER;
}

// How many bytes of a .P file of `length` bytes are the image, given `head`,
// the file's first bytes (all of them up to P_HEAD_SIZE; fewer when the file
// has fewer, or when no more could be read): `length` when the file is a
// bare memory image (length >= 13, head holds E_LINE and E_LINE - 16393 ==
// length), else length - 1, and 0 for an empty file.
std::uint64_t PImageSize(std::span<const std::uint8_t> head, std::uint64_t length);

// The two conversions are the run's copy (tamsel/copy.h): .P to .81 copies
// the first PImageSize bytes, .81 to .P copies every byte and then writes
// PTrailer.

#endif  // TAMSEL_SNAPSHOT_H_

// The ZX81 snapshot formats .P and .81 and the conversions between them.
//
// A .81 file is a saved program image of N bytes (N >= 0) and nothing else.
// A .P file, as this converter reads and writes it, is the same N image bytes
// followed by one trailer byte. The image is opaque: no byte of it is looked
// at, added, dropped or changed; every value 0x00 to 0xFF is data.
#ifndef TAMSEL_SNAPSHOT_H_
#define TAMSEL_SNAPSHOT_H_

#include <algorithm>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

// The trailer byte written after the image when no checksum is asked for.
inline constexpr std::uint8_t DEFAULT_TRAILER = 0x0B;

// The checksum of an image: the XOR of all its bytes, starting from 0. An
// empty image gives 0. A .P file whose trailer is this checksum has an XOR
// of 0 over all its bytes.
std::uint8_t XorChecksum(std::span<const std::uint8_t> bytes);

// The .81 file inside the .P file `p`: its first L - 1 bytes, where L >= 1 is
// the length of `p`. The trailer byte is dropped whatever its value. A .P
// file of 0 bytes has no trailer and is never converted; it gives an empty
// result here.
std::span<const std::uint8_t> ConvertPTo81(std::span<const std::uint8_t> p);

// How a stream conversion ended.
enum class ConversionResult {
  kDone,        // the whole input went through and the trailer followed it
  kReadError,   // the input could not be read to its end
  kWriteError,  // a byte could not be written
};

// A source and sink that can show their buffered bytes and room, so that a
// run of bytes moves as one block (see FileReader and FileWriter).
template <typename ByteSource, typename ByteSink>
concept BlockWise = requires(ByteSource& in, ByteSink& out, std::size_t n) {
  in.Buffered();
  in.Skip(n);
  out.Room();
  out.Advance(n);
};

// Converts a .81 stream to a .P stream in one forward pass, in constant
// memory: every input byte is written the moment it has been read, folded
// into the checksum as it passes, and the trailer byte follows the last one
// (the XOR of the image with `checksum`, else DEFAULT_TRAILER).
//   `in.Get()` gives the next byte (0 to 255) or a negative value at the end
//   of the input or on an error; `in.Failed()`, asked after a negative
//   value, tells an error from the end.
//   `out.Put(byte)` writes one byte and returns false when it cannot.
// When both sides are BlockWise, bytes already buffered on the input side
// move into the room already there on the output side as one block, which
// is the same as moving them one by one.
// Stops at the first read or write error; nothing more is written then.
template <typename ByteSource, typename ByteSink>
ConversionResult Convert81ToP(ByteSource& in, ByteSink& out, bool checksum) {
  std::uint8_t trailer = checksum ? 0 : DEFAULT_TRAILER;
  while (true) {
    if constexpr (BlockWise<ByteSource, ByteSink>) {
      const auto from = in.Buffered();
      const auto to = out.Room();
      const std::size_t count = std::min(from.size(), to.size());
      if (count > 0) {
        std::memcpy(to.data(), from.data(), count);
        if (checksum)
          trailer ^= XorChecksum(from.first(count));
        in.Skip(count);
        out.Advance(count);
        continue;
      }
    }
    const auto c = in.Get();
    if (c < 0) {
      if (in.Failed())
        return ConversionResult::kReadError;
      break;
    }
    const auto byte = static_cast<std::uint8_t>(c);
    if (checksum)
      trailer ^= byte;
    if (!out.Put(byte))
      return ConversionResult::kWriteError;
  }
  return out.Put(trailer) ? ConversionResult::kDone : ConversionResult::kWriteError;
}

// The .P file for the .81 file `image`: the same bytes and the trailer.
std::vector<std::uint8_t> Convert81ToP(std::span<const std::uint8_t> image, bool checksum);

#endif  // TAMSEL_SNAPSHOT_H_

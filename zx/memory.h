// Machine memory as a program file holds it: a bounds-checked view of the
// addresses a memory image covers, and a reader that walks a slice of it.
// Every read checks the bytes left; nothing reads at or above 65536.
#ifndef ZX_MEMORY_H_
#define ZX_MEMORY_H_

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace zx {

// The first address above the machines' 64 KiB of memory. A file's bytes
// that would lie at or above it are counted, never read.
inline constexpr long kMemoryTop = 65536;

// A read-only view of machine memory: `bytes` hold the addresses from
// `base` up. Every accessor checks the bounds; an address outside reads as
// absent.
class Memory {
 public:
  // `file_ends`: the bytes end where the file does; else the file goes on
  // behind them (above kMemoryTop).
  Memory(std::span<const std::uint8_t> bytes, long base, bool file_ends = true)
      : bytes_(bytes), base_(base), file_ends_(file_ends) {}

  long base() const { return base_; }
  // The first address behind the bytes.
  long end() const { return base_ + static_cast<long>(bytes_.size()); }
  std::size_t size() const { return bytes_.size(); }
  // True when the `count` bytes from `address` are all present.
  bool Has(long address, long count = 1) const {
    return address >= base_ && count >= 0 && address <= end() - count;
  }
  // The byte at `address`, which Has(address) must hold.
  std::uint8_t At(long address) const { return bytes_[static_cast<std::size_t>(address - base_)]; }
  // The 16-bit value stored low byte first at `address`; Has(address, 2)
  // must hold.
  std::uint16_t Word(long address) const {
    return static_cast<std::uint16_t>(At(address) | At(address + 1) << 8);
  }
  // The `count` bytes from `address`, clipped to the bytes present.
  std::span<const std::uint8_t> Span(long address, long count) const {
    const long from = address < base_ ? base_ : address;
    long to = count > 0 ? address + count : address;
    if (to > end())
      to = end();
    if (from >= to)
      return {};
    return bytes_.subspan(static_cast<std::size_t>(from - base_),
                          static_cast<std::size_t>(to - from));
  }
  // What lies at end(), as a problem names it: "the end of the file", or
  // "the top of memory (65535)" when the file goes on behind it.
  std::string_view EndName() const {
    return file_ends_ ? "the end of the file" : "the top of memory (65535)";
  }

 private:
  std::span<const std::uint8_t> bytes_;
  long base_;
  bool file_ends_;
};

// Reads a slice of memory from its first byte on, each read advancing
// behind what it took. A read that wants more bytes than are left throws
// FormatError naming what it wanted and the address it stood at; the
// reader then stays where it was.
class ByteReader {
 public:
  // The bytes of `memory` from `from` up to `to` (clipped to the memory).
  ByteReader(const Memory& memory, long from, long to);

  // The address of the next byte.
  long address() const { return at_; }
  // The bytes left to read.
  long left() const { return end_ > at_ ? end_ - at_ : 0; }
  bool AtEnd() const { return left() == 0; }

  // The next byte; `what` names it for the error ("a line header").
  std::uint8_t Byte(std::string_view what);
  // The next two bytes as a value stored low byte first.
  std::uint16_t WordLowFirst(std::string_view what);
  // The next two bytes as a value stored high byte first.
  std::uint16_t WordHighFirst(std::string_view what);
  // The next `count` bytes.
  std::span<const std::uint8_t> Bytes(long count, std::string_view what);

 private:
  // Throws unless `count` bytes are left.
  void Need(long count, std::string_view what) const;

  const Memory& memory_;
  long at_;
  long end_;
};

}  // namespace zx

#endif  // ZX_MEMORY_H_

// What zxinspect reads: the machine and file format, taken from the file's
// name or from --machine, and the memory image inside the file. A ZX81 .P
// or .81 file is the memory image from 16393 (perhaps with one trailer byte
// behind it); a .p81 file puts the program's name in front of it, in ZX81
// character codes, its last character plus 128; a ZX80 .o or .80 file is the
// memory image from 16384.
#ifndef ZXINSPECT_IMAGE_H_
#define ZXINSPECT_IMAGE_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zxinspect {

// What is wrong with a file, one sentence each, in the order found. A
// decoder that finds damage names it here and goes on with what it can read.
using Problems = std::vector<std::string>;

enum class Machine { kZx81, kZx80 };

// How the bytes of a file are laid out.
enum class FileFormat {
  kZx81P,    // .P or .p: the ZX81 image, with or without a trailer byte
  kZx81_81,  // .81: the same bytes
  kZx81P81,  // .p81: the name, then the .P bytes
  kZx80O,    // .o: the ZX80 image
  kZx80_80,  // .80: the same bytes
};

Machine MachineOf(FileFormat format);

// The format the file name's extension names, compared without case:
// ".p", ".81", ".p81", ".o", ".80". Nothing for any other name.
std::optional<FileFormat> FormatFromName(std::string_view name);

// The format to read a file by: with `machine` given (--machine), the
// extension's format when it belongs to that machine, else that machine's
// plain image (.P or .o); without it, the extension's format.
std::optional<FileFormat> ChooseFormat(std::string_view name, std::optional<Machine> machine);

// The short name of a format, as the report shows it: "P", "81", "p81",
// "o", "80".
std::string_view FormatName(FileFormat format);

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
  std::span<const std::uint8_t> Span(long address, long count) const;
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

// The parts of a file once its format is known.
struct ImageParts {
  // .p81 only: the name's codes, bit 7 of the last one cleared.
  std::vector<std::uint8_t> name;
  // .p81 only: false when no byte of the file has bit 7 set, so the name
  // never ends (the whole file is then taken for the name).
  bool name_terminated = true;
  // Where the memory image begins in the file (the name's length).
  std::size_t image_offset = 0;
  // The length of the memory image in the file.
  std::size_t image_size = 0;
  // The memory image up to kMemoryTop.
  Memory memory{{}, 0};
};

// Splits the bytes of a file of `format`. `file` holds the first bytes of a
// file of `file_size` bytes (file_size >= file.size()): at least those
// BytesNeeded names, or all. The result refers to `file`.
ImageParts SplitImage(std::span<const std::uint8_t> file, FileFormat format, std::size_t file_size);
inline ImageParts SplitImage(std::span<const std::uint8_t> file, FileFormat format) {
  return SplitImage(file, format, file.size());
}

// How many of the first bytes of a file of `format` SplitImage reads: the
// .p81 name and the image up to kMemoryTop. `head` holds the first bytes
// read so far; std::nullopt while a .p81 name has not ended in them (the
// name may take the whole file).
std::optional<std::size_t> BytesNeeded(FileFormat format, std::span<const std::uint8_t> head);

// How the length of the memory image compares with E_LINE, the first
// address behind the saved image.
struct LengthCheck {
  enum class Kind {
    kExact,    // the image ends at E_LINE
    kTrailer,  // one byte behind E_LINE: a trailer byte
    kSurplus,  // more than one byte behind E_LINE
    kMissing,  // the image ends before E_LINE
  };
  Kind kind = Kind::kExact;
  long expected = 0;  // E_LINE - base: the length E_LINE gives
  long actual = 0;    // the length of the image
  int trailer = -1;   // kTrailer: the trailer byte
};

// Compares the image's length with E_LINE.
LengthCheck CheckLength(const ImageParts& parts, std::uint16_t e_line);

}  // namespace zxinspect

#endif  // ZXINSPECT_IMAGE_H_

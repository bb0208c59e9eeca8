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

#include "zx/format_error.h"
#include "zx/memory.h"
#include "zx/program_file.h"

namespace zxinspect {

using zx::Problems;

using zx::FileFormat;
using zx::FormatFromName;
using zx::FormatName;
using zx::kMemoryTop;
using zx::Machine;
using zx::MachineOf;
using zx::Memory;

// The format to read a file by: with `machine` given (--machine), the
// extension's format when it belongs to that machine, else that machine's
// plain image (.P or .o); without it, the extension's format.
std::optional<FileFormat> ChooseFormat(std::string_view name, std::optional<Machine> machine);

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
  long expected = 0;  // E_LINE - base: the length E_LINE gives (0 when out of range)
  long actual = 0;    // the length of the image
  int trailer = -1;   // kTrailer: the trailer byte
  // E_LINE lies below the image's first address: it gives no length, and
  // the whole image is surplus.
  bool out_of_range = false;
};

// Compares the image's length with E_LINE.
LengthCheck CheckLength(const ImageParts& parts, std::uint16_t e_line);

}  // namespace zxinspect

#endif  // ZXINSPECT_IMAGE_H_

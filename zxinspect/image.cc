/*
 * Works out which machine and layout a file has, cuts the file into an optional name and a memory
 * image, and compares the image's length with E_LINE. The format comes first, from the file name
 * or a given machine, because it decides the base address and whether a name precedes the image.
 * BytesNeeded tells a caller how much of the file to load before SplitImage builds the Memory
 * view, and CheckLength then works on the parts that SplitImage returns.
 */
#include "zxinspect/image.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

#include "zx80/program.h"
#include "zx81/program.h"

namespace zxinspect {
namespace {

struct Extension {
  std::string_view suffix;  // lower case, with the point
  FileFormat format;
};

// Longest first, so ".p81" is tried before ".81".
constexpr std::array<Extension, 5> kExtensions = {{
    {".p81", FileFormat::kZx81P81},
    {".81", FileFormat::kZx81_81},
    {".80", FileFormat::kZx80_80},
    {".p", FileFormat::kZx81P},
    {".o", FileFormat::kZx80O},
}};

// Only the name is lowered, so `suffix` must already be in lower case.
bool EndsWithNoCase(std::string_view name, std::string_view suffix) {
  // A shorter name would make the subtraction below wrap around, as sizes are unsigned.
  if (name.size() < suffix.size())
    return false;
  const std::string_view tail = name.substr(name.size() - suffix.size());
  for (std::size_t i = 0; i < suffix.size(); ++i) {
    // std::tolower is undefined for negative values, which a plain char above 127 can be; hence
    // the cast.
    if (std::tolower(static_cast<unsigned char>(tail[i])) != suffix[i])
      return false;
  }
  return true;
}

}  // namespace

Machine MachineOf(FileFormat format) {
  switch (format) {
    case FileFormat::kZx80O:
    case FileFormat::kZx80_80:
      return Machine::kZx80;
    default:
      return Machine::kZx81;
  }
}

std::optional<FileFormat> FormatFromName(std::string_view name) {
  for (const Extension& extension : kExtensions) {
    if (EndsWithNoCase(name, extension.suffix))
      return extension.format;
  }
  return std::nullopt;
}

// For example, "a.P81" stays p81 for the ZX81 but becomes .o when the ZX80 is given; "a.txt" with
// no machine gives nothing.
std::optional<FileFormat> ChooseFormat(std::string_view name, std::optional<Machine> machine) {
  const std::optional<FileFormat> named = FormatFromName(name);
  if (!machine)
    return named;
  if (named && MachineOf(*named) == *machine)
    return named;
  return *machine == Machine::kZx81 ? FileFormat::kZx81P : FileFormat::kZx80O;
}

std::string_view FormatName(FileFormat format) {
  switch (format) {
    case FileFormat::kZx81P:
      return "P";
    case FileFormat::kZx81_81:
      return "81";
    case FileFormat::kZx81P81:
      return "p81";
    case FileFormat::kZx80O:
      return "o";
    case FileFormat::kZx80_80:
      return "80";
  }
  // Reached only by a value that is none of the enumerators.
  return "";
}

std::span<const std::uint8_t> Memory::Span(long address, long count) const {
  long from = address < base_ ? base_ : address;
  // The end is counted from the unclipped address, so bytes below the base use up part of `count`:
  // with base 16393, address 16390 and count 5 give only 16393 and 16394.
  long to = count > 0 ? address + count : address;
  if (to > end())
    to = end();
  // Catches a count of zero or less and ranges wholly outside the bytes, before the differences
  // become unsigned.
  if (from >= to)
    return {};
  return bytes_.subspan(static_cast<std::size_t>(from - base_),
                        static_cast<std::size_t>(to - from));
}

namespace {

long BaseOf(FileFormat format) {
  return MachineOf(format) == Machine::kZx81 ? ZX81_FILE_BASE : ZX80_FILE_BASE;
}

// The length of the name in front of a .p81 image held in `file`, its
// ending byte (bit 7 set) included; nothing when no byte of `file` ends it.
std::optional<std::size_t> P81NameLength(std::span<const std::uint8_t> file) {
  for (std::size_t i = 0; i < file.size(); ++i) {
    if ((file[i] & 0x80) != 0)
      return i + 1;
  }
  return std::nullopt;
}

}  // namespace

ImageParts SplitImage(std::span<const std::uint8_t> file, FileFormat format,
                      std::size_t file_size) {
  ImageParts parts;
  if (format == FileFormat::kZx81P81) {
    const std::optional<std::size_t> length = P81NameLength(file);
    parts.name_terminated = length.has_value();
    // Without an ending byte the name takes all of `file`, which leaves an empty image.
    const std::size_t name_length = length.value_or(file.size());
    parts.name.assign(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(name_length));
    // A terminated name has at least one byte, so back() is valid here.
    if (parts.name_terminated)
      parts.name.back() &= 0x7F;
    parts.image_offset = name_length;
  }
  const long base = BaseOf(format);
  const std::span<const std::uint8_t> image = file.subspan(parts.image_offset);
  // Uses the size of the whole file, since `file` may hold just its beginning; the larger of the
  // two sizes keeps the subtraction from wrapping.
  parts.image_size = std::max(file_size, file.size()) - parts.image_offset;
  // For a base of 16393 this is 65536 - 16393 = 49143 bytes.
  const std::size_t in_memory = static_cast<std::size_t>(kMemoryTop - base);
  parts.memory =
      Memory(image.first(std::min(image.size(), in_memory)), base, parts.image_size <= in_memory);
  return parts;
}

std::optional<std::size_t> BytesNeeded(FileFormat format, std::span<const std::uint8_t> head) {
  std::size_t name_length = 0;
  if (format == FileFormat::kZx81P81) {
    const std::optional<std::size_t> length = P81NameLength(head);
    // No total can be given until the name's length is known, so the caller has to come back with
    // more bytes or already hold the whole file.
    if (!length)
      return std::nullopt;
    name_length = *length;
  }
  return name_length + static_cast<std::size_t>(kMemoryTop - BaseOf(format));
}

LengthCheck CheckLength(const ImageParts& parts, std::uint16_t e_line) {
  const Memory& memory = parts.memory;
  LengthCheck check;
  // Negative when E_LINE lies below the base; since the actual length is at least 0, that case
  // ends as kSurplus.
  check.expected = static_cast<long>(e_line) - memory.base();
  check.actual = static_cast<long>(parts.image_size);
  if (check.actual == check.expected) {
    check.kind = LengthCheck::Kind::kExact;
  } else if (check.actual == check.expected + 1 && check.expected >= 0) {
    check.kind = LengthCheck::Kind::kTrailer;
    // E_LINE lies below kMemoryTop, so the trailer byte is in memory.
    check.trailer = memory.At(e_line);
  } else if (check.actual > check.expected) {
    // Must follow the trailer test, which takes the surplus of exactly one byte. An empty image
    // with an expected length of -1 also lands here, because the trailer test refuses negative
    // lengths and so never reads below the base.
    check.kind = LengthCheck::Kind::kSurplus;
  } else {
    check.kind = LengthCheck::Kind::kMissing;
  }
  return check;
}

}  // namespace zxinspect

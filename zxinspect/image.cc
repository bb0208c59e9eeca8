#include "zxinspect/image.h"

#include <algorithm>
#include <string>

namespace zxinspect {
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

namespace {

long BaseOf(FileFormat format) {
  return zx::ImageBase(MachineOf(format));
}

}  // namespace

ImageParts SplitImage(std::span<const std::uint8_t> file, FileFormat format,
                      std::size_t file_size) {
  ImageParts parts;
  if (format == FileFormat::kZx81P81) {
    const std::optional<std::size_t> length = zx::P81NameLength(file);
    parts.name_terminated = length.has_value();
    const std::size_t name_length = length.value_or(file.size());
    parts.name.assign(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(name_length));
    if (parts.name_terminated)
      parts.name.back() &= 0x7F;
    parts.image_offset = name_length;
  }
  const long base = BaseOf(format);
  const std::span<const std::uint8_t> image = file.subspan(parts.image_offset);
  parts.image_size = std::max(file_size, file.size()) - parts.image_offset;
  const std::size_t in_memory = static_cast<std::size_t>(kMemoryTop - base);
  parts.memory =
      Memory(image.first(std::min(image.size(), in_memory)), base, parts.image_size <= in_memory);
  return parts;
}

std::optional<std::size_t> BytesNeeded(FileFormat format, std::span<const std::uint8_t> head) {
  std::size_t name_length = 0;
  if (format == FileFormat::kZx81P81) {
    const std::optional<std::size_t> length = zx::P81NameLength(head);
    if (!length)
      return std::nullopt;
    name_length = *length;
  }
  return name_length + static_cast<std::size_t>(kMemoryTop - BaseOf(format));
}

LengthCheck CheckLength(const ImageParts& parts, std::uint16_t e_line) {
  const Memory& memory = parts.memory;
  LengthCheck check;
  check.expected = static_cast<long>(e_line) - memory.base();
  check.actual = static_cast<long>(parts.image_size);
  if (check.expected < 0) {
    check.out_of_range = true;
    check.expected = 0;
  }
  if (check.out_of_range) {
    check.kind = check.actual > 0 ? LengthCheck::Kind::kSurplus : LengthCheck::Kind::kExact;
  } else if (check.actual == check.expected) {
    check.kind = LengthCheck::Kind::kExact;
  } else if (check.actual == check.expected + 1 && check.expected >= 0) {
    check.kind = LengthCheck::Kind::kTrailer;
    // E_LINE lies below kMemoryTop, so the trailer byte is in memory.
    check.trailer = memory.At(e_line);
  } else if (check.actual > check.expected) {
    check.kind = LengthCheck::Kind::kSurplus;
  } else {
    check.kind = LengthCheck::Kind::kMissing;
  }
  return check;
}

}  // namespace zxinspect

#include "zxinspect/image.h"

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

bool EndsWithNoCase(std::string_view name, std::string_view suffix) {
  if (name.size() < suffix.size())
    return false;
  const std::string_view tail = name.substr(name.size() - suffix.size());
  for (std::size_t i = 0; i < suffix.size(); ++i) {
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
  return "";
}

std::span<const std::uint8_t> Memory::Span(long address, long count) const {
  long from = address < base_ ? base_ : address;
  long to = count > 0 ? address + count : address;
  if (to > end())
    to = end();
  if (from >= to)
    return {};
  return bytes_.subspan(static_cast<std::size_t>(from - base_),
                        static_cast<std::size_t>(to - from));
}

ImageParts SplitImage(std::span<const std::uint8_t> file, FileFormat format) {
  ImageParts parts;
  if (format == FileFormat::kZx81P81) {
    std::size_t i = 0;
    while (i < file.size() && (file[i] & 0x80) == 0)
      ++i;
    parts.name_terminated = i < file.size();
    const std::size_t name_length = parts.name_terminated ? i + 1 : i;
    parts.name.assign(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(name_length));
    if (parts.name_terminated)
      parts.name.back() &= 0x7F;
    parts.image_offset = name_length;
  }
  const long base = MachineOf(format) == Machine::kZx81 ? ZX81_FILE_BASE : ZX80_FILE_BASE;
  parts.memory = Memory(file.subspan(parts.image_offset), base);
  return parts;
}

LengthCheck CheckLength(const Memory& memory, std::uint16_t e_line) {
  LengthCheck check;
  check.expected = static_cast<long>(e_line) - memory.base();
  check.actual = static_cast<long>(memory.size());
  if (check.actual == check.expected) {
    check.kind = LengthCheck::Kind::kExact;
  } else if (check.actual == check.expected + 1 && check.expected >= 0) {
    check.kind = LengthCheck::Kind::kTrailer;
    check.trailer = memory.At(memory.end() - 1);
  } else if (check.actual > check.expected) {
    check.kind = LengthCheck::Kind::kSurplus;
  } else {
    check.kind = LengthCheck::Kind::kMissing;
  }
  return check;
}

}  // namespace zxinspect

#include "zx/program_file.h"

#include <array>
#include <cctype>

#include "zx81/characters.h"

namespace zx {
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

// The ASCII characters of ZX81 codes 11 and 13..27 (code 12, the pound
// sign, is not ASCII).
constexpr std::string_view kPunctuation = "\"$:?()><=+-*/;,.";

// The ZX81 code of an ASCII character, or -1 when it has none.
int Zx81CodeOf(char c) {
  if (c == ' ')
    return 0;
  if (c >= '0' && c <= '9')
    return 28 + (c - '0');
  if (c >= 'A' && c <= 'Z')
    return 38 + (c - 'A');
  if (c >= 'a' && c <= 'z')
    return 38 + (c - 'a');
  const std::size_t at = kPunctuation.find(c);
  if (c == '\0' || at == std::string_view::npos)
    return -1;
  return at == 0 ? 11 : 12 + static_cast<int>(at);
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

std::optional<FileFormat> FormatFromName(std::string_view file_name) {
  for (const Extension& extension : kExtensions) {
    if (EndsWithNoCase(file_name, extension.suffix))
      return extension.format;
  }
  return std::nullopt;
}

std::string_view FormatExtension(FileFormat format) {
  for (const Extension& extension : kExtensions) {
    if (extension.format == format)
      return extension.suffix;
  }
  return "";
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

long ImageBase(Machine machine) {
  return machine == Machine::kZx81 ? 16393 : 16384;
}

std::optional<std::size_t> P81NameLength(std::span<const std::uint8_t> file) {
  for (std::size_t i = 0; i < file.size(); ++i) {
    if ((file[i] & 0x80) != 0)
      return i + 1;
  }
  return std::nullopt;
}

ProgramFile ReadProgramFile(std::span<const std::uint8_t> file, FileFormat format) {
  ProgramFile parts;
  parts.format = format;
  std::size_t name_length = 0;
  if (format == FileFormat::kZx81P81) {
    const std::optional<std::size_t> length = P81NameLength(file);
    if (!length)
      throw FormatError("the .p81 name never ends: no byte of the file has bit 7 set");
    name_length = *length;
    parts.name.assign(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(name_length));
  }
  parts.image.assign(file.begin() + static_cast<std::ptrdiff_t>(name_length), file.end());
  return parts;
}

std::vector<std::uint8_t> WriteProgramFile(const ProgramFile& file) {
  std::vector<std::uint8_t> bytes;
  bytes.reserve(file.name.size() + file.image.size());
  bytes.insert(bytes.end(), file.name.begin(), file.name.end());
  bytes.insert(bytes.end(), file.image.begin(), file.image.end());
  return bytes;
}

std::optional<std::vector<std::uint8_t>> Zx81NameFromText(std::string_view text) {
  if (text.empty())
    return std::nullopt;
  std::vector<std::uint8_t> name;
  name.reserve(text.size());
  for (char c : text) {
    const int code = Zx81CodeOf(c);
    if (code < 0)
      return std::nullopt;
    name.push_back(static_cast<std::uint8_t>(code));
  }
  name.back() |= 0x80;
  return name;
}

std::string Zx81NameToText(std::span<const std::uint8_t> name) {
  std::string text;
  for (std::size_t i = 0; i < name.size(); ++i) {
    // The last code's bit 7 ends the name; any other is inverse video.
    const std::uint8_t code =
        i + 1 == name.size() ? static_cast<std::uint8_t>(name[i] & 0x7F) : name[i];
    if (!zx81::IsZx81Character(code))
      text += "\uFFFD";
    else
      text += zx81::Zx81CharacterUtf8(code);
  }
  return text;
}

}  // namespace zx

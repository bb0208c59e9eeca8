// The program files of both machines and the parts they split into. A ZX81
// .P or .81 file is the memory image from 16393 up (perhaps with a trailer
// byte behind it); a .p81 file puts the program's tape name in front of the
// same bytes, in ZX81 character codes, the last one with bit 7 set; a ZX80
// .o or .80 file is the memory image from 16384 up. Pure functions over
// bytes.
#ifndef ZX_PROGRAM_FILE_H_
#define ZX_PROGRAM_FILE_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "zx/format_error.h"

namespace zx {

// The machine a program file is for.
enum class Machine { kZx81, kZx80 };

// How the bytes of a program file are laid out.
enum class FileFormat {
  kZx81P,    // .P or .p: the ZX81 image, with or without a trailer byte
  kZx81_81,  // .81: the same bytes
  kZx81P81,  // .p81: the tape name, then the .P bytes
  kZx80O,    // .o: the ZX80 image
  kZx80_80,  // .80: the same bytes
};

// The machine a file of `format` is for.
Machine MachineOf(FileFormat format);

// The format a file name's extension names, compared without case: ".p",
// ".81", ".p81", ".o", ".80". std::nullopt for any other name.
std::optional<FileFormat> FormatFromName(std::string_view file_name);

// The extension of `format`, in lower case with its point: ".p", ".81",
// ".p81", ".o", ".80".
std::string_view FormatExtension(FileFormat format);

// The short name a report shows: "P", "81", "p81", "o", "80".
std::string_view FormatName(FileFormat format);

// The address of a memory image's first byte: 16393 (ZX81), 16384 (ZX80).
long ImageBase(Machine machine);

// A program file's parts.
struct ProgramFile {
  FileFormat format = FileFormat::kZx81P;
  // .p81 only: the tape name's ZX81 codes as stored (the last one has bit 7
  // set); empty for every other format.
  std::vector<std::uint8_t> name;
  // The memory image from ImageBase(MachineOf(format)) up: the file's bytes
  // behind the name, a trailer byte included.
  std::vector<std::uint8_t> image;
};

// The .p81 name rule: the length of the tape name at the start of `file`,
// its ending byte (the first with bit 7 set) included; std::nullopt when no
// byte of `file` has bit 7 set, so the name never ends in it.
std::optional<std::size_t> P81NameLength(std::span<const std::uint8_t> file);

// Splits a file's bytes. Throws FormatError only for what cannot be split
// (a .p81 whose name never ends).
ProgramFile ReadProgramFile(std::span<const std::uint8_t> file, FileFormat format);

// The file's bytes: name then image.
std::vector<std::uint8_t> WriteProgramFile(const ProgramFile& file);

// A ZX81 tape name from text: letters in either case, digits and the
// characters the ZX81 set has (space, " $ : ? ( ) > < = + - * / ; , .); the
// last code gets bit 7. std::nullopt when empty or when a character has no
// ZX81 code.
std::optional<std::vector<std::uint8_t>> Zx81NameFromText(std::string_view text);

// The name as text (codes without bit 7 mapped back; inverse and graphic
// codes as the ZX81 character set's Unicode, see zx81/characters.h). The
// last code's bit 7 ends the name and is not shown as inverse video; a code
// that is no character (64..127, 192..255) shows as U+FFFD.
std::string Zx81NameToText(std::span<const std::uint8_t> name);

}  // namespace zx

#endif  // ZX_PROGRAM_FILE_H_

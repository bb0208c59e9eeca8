// The BASIC lines of a ZX81 program file (.P), and a loadable program file
// made from lines.
#ifndef ZXBASIC_PROGRAM_IMAGE_H_
#define ZXBASIC_PROGRAM_IMAGE_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "zxbasic/text_form.h"

// The highest address a made program may reach: a ZX81 with 16K of memory
// ends at 32767, and the ZX81 shows its display only from below 32768.
inline constexpr unsigned ZXBASIC_MEMORY_END = 32768;

// The number of bytes a .p81 file holds before its .P image: the program's
// name, ZX81 codes whose last has its top bit set. std::nullopt when no
// byte of the file has the top bit set.
std::optional<std::size_t> P81NameLength(std::span<const std::uint8_t> file);

// The lines of the program area (address 16509 up to D_FILE) of a .P image,
// when it is well formed: the system variables are all there, D_FILE lies
// within the file and not below 16509, and the lines fill the area exactly,
// each length field ending at the line's NEWLINE. Otherwise a message that
// says what is wrong and where (a line by its number and address).
std::variant<std::vector<BasicLine>, std::string> ReadProgramLines(
    std::span<const std::uint8_t> image);

// Why lines cannot make a program: the index of the line at fault in the
// list, and a message.
struct BuildError {
  std::size_t line = 0;
  std::string message;
};

// A loadable .P image of `lines`, in their order: the system variables a
// ZX81 holds once a program of that size, saved from the command line with
// SAVE "P", is loaded (the display cleared and collapsed to its 25
// NEWLINEs, no variables, the calculator stack empty behind the 5 codes of
// that command in the edit line, SLOW mode, 50 Hz), then the lines, the
// display file and the variables' end marker. With
// `autorun`, the program starts at the first line of that number once it
// is loaded (its address is in NXTLIN); without, it waits for a command.
// A BuildError when the program would reach past ZXBASIC_MEMORY_END, or
// when no line has the number `autorun` (index lines.size()).
std::variant<std::vector<std::uint8_t>, BuildError> BuildProgramImage(
    const std::vector<BasicLine>& lines, std::optional<std::uint16_t> autorun);

#endif  // ZXBASIC_PROGRAM_IMAGE_H_

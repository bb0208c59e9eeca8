// The memory image of a program just saved by SAVE on a ZX81: the system
// variables as the machine leaves them, the program area from 16509, a
// collapsed display file (25 NEWLINEs) and an empty variables area (its end
// marker); E_LINE lies behind that marker, so the image ends there. The one
// definition for every tool that makes .P files.
#ifndef ZX81_SAVED_PROGRAM_H_
#define ZX81_SAVED_PROGRAM_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "zx81/program.h"

namespace zx81 {

// The bytes of a collapsed display file: its first NEWLINE and one for
// each of the 24 rows.
inline constexpr std::size_t kCollapsedDisplaySize = 25;
// The edit line behind E_LINE after SAVE "P": the keyword, the quote, the
// name, the quote and its NEWLINE. CH_ADD is left at the NEWLINE, the
// calculator stack begins behind it. It is not saved.
inline constexpr unsigned kSavedEditLineSize = 5;

// How the machine leaves the program it saves.
struct SavedProgram {
  // The address of the line the program runs from once loaded (NXTLIN);
  // nothing for a program that waits for a command (NXTLIN is then D_FILE,
  // whose NEWLINE is no line).
  std::optional<unsigned> autorun_address;
  // The listing's current line (E_PPC).
  unsigned current_line = 0;
};

// The 116 bytes of system variables (16393 to 16508) of a saved program
// whose program area holds `program_size` bytes.
std::array<std::uint8_t, ZX81_SYSVARS_SIZE> SavedSystemVariables(std::size_t program_size,
                                                                 const SavedProgram& saved = {});

// The whole memory image from 16393 to E_LINE - 1: the system variables,
// `program_area` (the lines from 16509), the collapsed display file and the
// variables' end marker.
std::vector<std::uint8_t> SavedProgramImage(std::span<const std::uint8_t> program_area,
                                            const SavedProgram& saved = {});

}  // namespace zx81

#endif  // ZX81_SAVED_PROGRAM_H_

// The display file as a program saved it, the same on both machines: from
// D_FILE, a NEWLINE, then 24 rows of up to 32 character codes, each ended
// by a NEWLINE. A full display holds 32 codes in every row; a collapsed one
// (a machine with little memory) holds shorter rows, down to a bare NEWLINE
// each.
#ifndef ZX_DISPLAY_FILE_H_
#define ZX_DISPLAY_FILE_H_

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "zx/format_error.h"
#include "zx/memory.h"

namespace zx {

inline constexpr int kScreenRows = 24;
inline constexpr int kScreenColumns = 32;

// The code that begins the display file and ends each row.
inline constexpr std::uint8_t kDisplayNewline = 118;

struct Screen {
  long address = 0;  // D_FILE
  // The codes of each row, at most kScreenColumns each; rows the display
  // file does not hold are empty. A code that is no character is kept as 0.
  std::array<std::vector<std::uint8_t>, kScreenRows> rows;
  // How many rows the display file holds whole (ended by their NEWLINE).
  int rows_read = 0;
  // True when all 24 rows hold 32 codes.
  bool full = false;
};

// Reads the display file from `d_file`, never past `limit` (VARS on the
// ZX81) nor the end of `memory`. Nothing when D_FILE lies outside the
// memory image. Damage - no NEWLINE at D_FILE, a row longer than 32 codes,
// codes that are not characters, a display file that ends before its 24th
// row - goes to `problems` (one sentence for each kind and row).
std::optional<Screen> ReadScreen(const Memory& memory, long d_file, long limit, Problems& problems);

}  // namespace zx

#endif  // ZX_DISPLAY_FILE_H_

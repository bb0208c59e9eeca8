// The ZX80 program file: a copy of ZX80 memory from address 16384 up,
// starting with the 40-byte system-variable block and going on with the
// BASIC program. There is no header, signature or trailer, and the file's
// length is never compared with anything. The layout is the ZX80's own: it
// shares nothing with the ZX81 program file.
#ifndef ZX80_PROGRAM_H_
#define ZX80_PROGRAM_H_

#include <cstddef>
#include <cstdint>

namespace zx80 {

// ZX80 address of the file's first byte: file offset = address - 16384.
inline constexpr int ZX80_FILE_BASE = 16384;
// Length of the system-variable block at the start of the file (offsets 0
// to 39, addresses 16384 to 16423).
inline constexpr std::size_t ZX80_SYSVARS_SIZE = 40;
// Address of the first byte of the BASIC program area (file offset 40);
// fixed, never read from the file.
inline constexpr int ZX80_PROG_START = 16424;
static_assert(ZX80_PROG_START - ZX80_FILE_BASE == ZX80_SYSVARS_SIZE);
// Address of the system variable FRAMES (file offsets 30 and 31). The
// listing shows this address, never the value stored there.
inline constexpr int ZX80_FRAMES_ADDRESS = 16414;
// Code that ends every program line.
inline constexpr std::uint8_t ZX80_NEWLINE = 118;
// Code followed by ZX80_SKIP_LENGTH bytes that belong to it and are never
// listed, whatever they hold (an end code among them ends no line).
inline constexpr std::uint8_t ZX80_SKIP_MARK = 126;
inline constexpr std::size_t ZX80_SKIP_LENGTH = 3;
// Length of the line header in front of every line body: the line number,
// high byte first. A ZX80 line has no length field.
inline constexpr std::size_t ZX80_LINE_NUMBER_SIZE = 2;

// File offsets of the system variables the listers read, each 16 bits wide,
// low byte first (VARS at address 16392, and so on).
inline constexpr std::size_t ZX80_VARS_OFFSET = 16392 - ZX80_FILE_BASE;
inline constexpr std::size_t ZX80_E_LINE_OFFSET = 16394 - ZX80_FILE_BASE;
inline constexpr std::size_t ZX80_D_FILE_OFFSET = 16396 - ZX80_FILE_BASE;
inline constexpr std::size_t ZX80_DF_EA_OFFSET = 16398 - ZX80_FILE_BASE;
inline constexpr std::size_t ZX80_DF_END_OFFSET = 16400 - ZX80_FILE_BASE;

// The five system variables the lister takes from the block. VARS is the
// start of the variables area and so the end of the program area: the
// program occupies 16424 .. VARS - 1, and the byte at VARS - 1 is the end
// code of the last line. D_FILE bounds the writing of line numbers.
struct Zx80SystemVariables {
  std::uint16_t VARS = 0;
  std::uint16_t E_LINE = 0;
  std::uint16_t D_FILE = 0;
  std::uint16_t DF_EA = 0;
  std::uint16_t DF_END = 0;

  friend bool operator==(const Zx80SystemVariables&, const Zx80SystemVariables&) = default;
};

// Reads the five values from the first `size` bytes of a system-variable
// block. Bytes the block does not supply (size below 40, as for a short
// file) count as 0; bytes beyond the 40th are never looked at.
Zx80SystemVariables ReadZx80SystemVariables(const std::uint8_t* block, std::size_t size);

// True exactly when VARS <= E_LINE <= D_FILE <= DF_EA <= DF_END (unsigned,
// equal neighbours allowed). Nothing else about the file is tested: not its
// length, not that VARS lies at or above 16424, not the program area.
bool IsValidZx80Program(const Zx80SystemVariables& vars);

// The number of a program line from its two header bytes, high byte first
// (the opposite order of the system variables): 0x27 0x0F is line 9999.
std::uint16_t ReadZx80LineNumber(const std::uint8_t bytes[ZX80_LINE_NUMBER_SIZE]);

}  // namespace zx80

#endif  // ZX80_PROGRAM_H_

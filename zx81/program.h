// The ZX81 program file (.P): a copy of ZX81 memory from address 16393 up,
// starting with the system-variable block and going on with the BASIC
// program. Nothing comes before it: no header, signature, name or length.
#ifndef ZX81_PROGRAM_H_
#define ZX81_PROGRAM_H_

#include <cstddef>
#include <cstdint>

namespace zx81 {

// ZX81 address of the file's first byte: file offset = address - 16393.
inline constexpr int ZX81_FILE_BASE = 16393;
// Length of the system-variable block at the start of the file.
inline constexpr std::size_t ZX81_SYSVARS_SIZE = 116;
// Address of the first BASIC line (file offset 116); fixed, never read from
// the file.
inline constexpr int ZX81_PROG_START = 16509;
// Code that ends every BASIC line.
inline constexpr std::uint8_t ZX81_NEWLINE = 118;
// Code followed by the ZX81_NUMBER_LENGTH bytes of a number's hidden
// floating-point form.
inline constexpr std::uint8_t ZX81_NUMBER_MARK = 126;
inline constexpr std::size_t ZX81_NUMBER_LENGTH = 5;
// Keyword code of REM.
inline constexpr std::uint8_t ZX81_REM = 234;
// Length of a BASIC line header: line number and length field.
inline constexpr std::size_t ZX81_LINE_HEADER_SIZE = 4;

// File offsets of the system variables the tools read, each 16 bits wide,
// low byte first (D_FILE at address 16396, and so on).
inline constexpr std::size_t ZX81_D_FILE_OFFSET = 16396 - ZX81_FILE_BASE;
inline constexpr std::size_t ZX81_VARS_OFFSET = 16400 - ZX81_FILE_BASE;
inline constexpr std::size_t ZX81_E_LINE_OFFSET = 16404 - ZX81_FILE_BASE;
inline constexpr std::size_t ZX81_STKBOT_OFFSET = 16410 - ZX81_FILE_BASE;
inline constexpr std::size_t ZX81_STKEND_OFFSET = 16412 - ZX81_FILE_BASE;

// The five system variables the listers take from the block. D_FILE is the
// address of the first byte behind the program (the display file), so the
// program area is 16509 .. D_FILE - 1.
struct Zx81SystemVariables {
  std::uint16_t D_FILE = 0;
  std::uint16_t VARS = 0;
  std::uint16_t E_LINE = 0;
  std::uint16_t STKBOT = 0;
  std::uint16_t STKEND = 0;

  friend bool operator==(const Zx81SystemVariables&, const Zx81SystemVariables&) = default;
};

// Reads the five values from the first `size` bytes of a system-variable
// block. Bytes the block does not supply (size below 116, as for a short
// file) count as 0.
Zx81SystemVariables ReadZx81SystemVariables(const std::uint8_t* block, std::size_t size);

// True exactly when D_FILE <= VARS <= E_LINE <= STKBOT <= STKEND (unsigned,
// equal neighbours allowed). Nothing else about the file is tested.
bool IsValidZx81Program(const Zx81SystemVariables& vars);

// The first two fields of a BASIC line: the line number, stored high byte
// first, and the length of what follows the header (end code included),
// stored low byte first.
struct Zx81LineHeader {
  std::uint16_t number = 0;
  std::uint16_t length = 0;

  friend bool operator==(const Zx81LineHeader&, const Zx81LineHeader&) = default;
};

// Reads a line header from its four bytes.
Zx81LineHeader ReadZx81LineHeader(const std::uint8_t header[ZX81_LINE_HEADER_SIZE]);

}  // namespace zx81

#endif  // ZX81_PROGRAM_H_

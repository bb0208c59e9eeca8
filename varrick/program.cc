/*
 * Turns the first bytes of a ZX80 program into five addresses, tests their order and decodes line
 * numbers. The Word helper checks each offset, so a short block gives zeros instead of a read past
 * its end.
 */
#include "varrick/program.h"

namespace {

// The 16-bit little-endian value at `offset`; missing bytes count as 0.
std::uint16_t Word(const std::uint8_t* block, std::size_t size, std::size_t offset) {
  const unsigned low = offset < size ? block[offset] : 0;
  const unsigned high = offset + 1 < size ? block[offset + 1] : 0;
  return static_cast<std::uint16_t>(low | (high << 8));
}

}  // namespace

Zx80SystemVariables ReadZx80SystemVariables(const std::uint8_t* block, std::size_t size) {
  // The cap makes Word treat anything past the block as missing, even when the caller's buffer is
  // longer.
  if (size > ZX80_SYSVARS_SIZE)
    size = ZX80_SYSVARS_SIZE;
  Zx80SystemVariables vars;
  vars.VARS = Word(block, size, ZX80_VARS_OFFSET);
  vars.E_LINE = Word(block, size, ZX80_E_LINE_OFFSET);
  vars.D_FILE = Word(block, size, ZX80_D_FILE_OFFSET);
  vars.DF_EA = Word(block, size, ZX80_DF_EA_OFFSET);
  vars.DF_END = Word(block, size, ZX80_DF_END_OFFSET);
  return vars;
}

bool IsValidZx80Program(const Zx80SystemVariables& vars) {
  if (vars.VARS > vars.E_LINE)
    return false;
  if (vars.E_LINE > vars.D_FILE)
    return false;
  if (vars.D_FILE > vars.DF_EA)
    return false;
  if (vars.DF_EA > vars.DF_END)
    return false;
  return true;
}

std::uint16_t ReadZx80LineNumber(const std::uint8_t bytes[ZX80_LINE_NUMBER_SIZE]) {
  return static_cast<std::uint16_t>(bytes[0] << 8 | bytes[1]);
}

#include "zx81/program.h"

namespace {

// The 16-bit little-endian value at `offset`; missing bytes count as 0.
std::uint16_t Word(const std::uint8_t* block, std::size_t size, std::size_t offset) {
  const unsigned low = offset < size ? block[offset] : 0;
  const unsigned high = offset + 1 < size ? block[offset + 1] : 0;
  return static_cast<std::uint16_t>(low | (high << 8));
}

}  // namespace

Zx81SystemVariables ReadZx81SystemVariables(const std::uint8_t* block, std::size_t size) {
  if (size > ZX81_SYSVARS_SIZE)
    size = ZX81_SYSVARS_SIZE;
  Zx81SystemVariables vars;
  vars.D_FILE = Word(block, size, ZX81_D_FILE_OFFSET);
  vars.VARS = Word(block, size, ZX81_VARS_OFFSET);
  vars.E_LINE = Word(block, size, ZX81_E_LINE_OFFSET);
  vars.STKBOT = Word(block, size, ZX81_STKBOT_OFFSET);
  vars.STKEND = Word(block, size, ZX81_STKEND_OFFSET);
  return vars;
}

bool IsValidZx81Program(const Zx81SystemVariables& vars) {
  if (vars.VARS < vars.D_FILE)
    return false;
  if (vars.VARS > vars.E_LINE)
    return false;
  if (vars.E_LINE > vars.STKBOT)
    return false;
  if (vars.STKBOT > vars.STKEND)
    return false;
  return true;
}

Zx81LineHeader ReadZx81LineHeader(const std::uint8_t header[ZX81_LINE_HEADER_SIZE]) {
  Zx81LineHeader h;
  h.number = static_cast<std::uint16_t>(header[0] << 8 | header[1]);
  h.length = static_cast<std::uint16_t>(header[2] | header[3] << 8);
  return h;
}

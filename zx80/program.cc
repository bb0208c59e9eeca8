#include "zx80/program.h"

#include <span>

#include "zx/bytes.h"

namespace zx80 {

Zx80SystemVariables ReadZx80SystemVariables(const std::uint8_t* block, std::size_t size) {
  const std::span<const std::uint8_t> bytes(block,
                                            size < ZX80_SYSVARS_SIZE ? size : ZX80_SYSVARS_SIZE);
  return {zx::WordLowFirst(bytes, ZX80_VARS_OFFSET), zx::WordLowFirst(bytes, ZX80_E_LINE_OFFSET),
          zx::WordLowFirst(bytes, ZX80_D_FILE_OFFSET), zx::WordLowFirst(bytes, ZX80_DF_EA_OFFSET),
          zx::WordLowFirst(bytes, ZX80_DF_END_OFFSET)};
}

bool IsValidZx80Program(const Zx80SystemVariables& v) {
  return v.VARS <= v.E_LINE && v.E_LINE <= v.D_FILE && v.D_FILE <= v.DF_EA && v.DF_EA <= v.DF_END;
}

std::uint16_t ReadZx80LineNumber(const std::uint8_t bytes[ZX80_LINE_NUMBER_SIZE]) {
  return zx::WordHighFirst(bytes);
}

}  // namespace zx80

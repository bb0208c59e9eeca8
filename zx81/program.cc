#include "zx81/program.h"

#include <span>

#include "zx/bytes.h"

namespace zx81 {

Zx81SystemVariables ReadZx81SystemVariables(const std::uint8_t* block, std::size_t size) {
  const std::span<const std::uint8_t> bytes(block,
                                            size < ZX81_SYSVARS_SIZE ? size : ZX81_SYSVARS_SIZE);
  return {zx::WordLowFirst(bytes, ZX81_D_FILE_OFFSET), zx::WordLowFirst(bytes, ZX81_VARS_OFFSET),
          zx::WordLowFirst(bytes, ZX81_E_LINE_OFFSET), zx::WordLowFirst(bytes, ZX81_STKBOT_OFFSET),
          zx::WordLowFirst(bytes, ZX81_STKEND_OFFSET)};
}

bool IsValidZx81Program(const Zx81SystemVariables& v) {
  return v.D_FILE <= v.VARS && v.VARS <= v.E_LINE && v.E_LINE <= v.STKBOT && v.STKBOT <= v.STKEND;
}

Zx81LineHeader ReadZx81LineHeader(const std::uint8_t header[ZX81_LINE_HEADER_SIZE]) {
  return {zx::WordHighFirst(header),
          zx::WordLowFirst(std::span<const std::uint8_t>(header, ZX81_LINE_HEADER_SIZE), 2)};
}

}  // namespace zx81

// The system variables of both machines by name and address, as the
// inspector shows them: on the ZX81 from VERSN at 16393 to the end of
// MEMBOT at 16506, on the ZX80 the whole block from 16384 to 16423.
#ifndef ZXINSPECT_SYSTEM_VARIABLES_H_
#define ZXINSPECT_SYSTEM_VARIABLES_H_

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "zxinspect/image.h"

namespace zxinspect {

// How a system variable's bytes are read.
enum class VariableShape {
  kByte,   // one byte
  kWord,   // two bytes, low first
  kPair,   // two bytes that are two values (COORDS: x, y; S_POSN: column, line)
  kBlock,  // a block of bytes (PRBUFF, MEMBOT), shown as they are
};

// One entry of a machine's table.
struct SystemVariable {
  std::string_view name;  // the machine's name, or a description in parentheses
  int address;
  int size;  // bytes
  VariableShape shape;
};

// The table of a machine, in address order; the entries follow each other
// without a gap.
std::span<const SystemVariable> SystemVariableTable(Machine machine);

// One system variable as the file holds it.
struct SystemVariableValue {
  const SystemVariable* variable;
  // False when the file ends before the variable's last byte.
  bool present = false;
  // kByte, kWord: the value; kPair: the first byte (and `second` the other).
  unsigned value = 0;
  unsigned second = 0;
  // kBlock: the bytes.
  std::span<const std::uint8_t> bytes;
};

// Every system variable of the machine read from `memory`.
std::vector<SystemVariableValue> ReadSystemVariables(Machine machine, const Memory& memory);

}  // namespace zxinspect

#endif  // ZXINSPECT_SYSTEM_VARIABLES_H_

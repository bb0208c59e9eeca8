// The system variables of a machine as a table of names, addresses, sizes
// and meanings, and their values read out of a memory image. Each machine
// folder holds its own table (zx81/system_variables.h,
// zx80/system_variables.h).
#ifndef ZX_SYSTEM_VARIABLES_H_
#define ZX_SYSTEM_VARIABLES_H_

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "zx/memory.h"

namespace zx {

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
  std::string_view meaning;  // what the machine keeps in it, in a few words
};

// One system variable as the memory image holds it.
struct SystemVariableValue {
  const SystemVariable* variable;
  // False when the image ends before the variable's last byte.
  bool present = false;
  // kByte, kWord: the value; kPair: the first byte (and `second` the other).
  unsigned value = 0;
  unsigned second = 0;
  // kBlock: the bytes.
  std::span<const std::uint8_t> bytes;
};

// Every variable of `table` read from `memory`, in the table's order. The
// values point into `table` and `memory`.
std::vector<SystemVariableValue> ReadSystemVariables(std::span<const SystemVariable> table,
                                                     const Memory& memory);

// The entry of `table` called `name`; nullptr when there is none.
const SystemVariable* FindSystemVariable(std::span<const SystemVariable> table,
                                         std::string_view name);

}  // namespace zx

#endif  // ZX_SYSTEM_VARIABLES_H_

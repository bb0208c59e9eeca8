// The ZX80's system variables: the whole block from 16384 to 16423, as a
// program file holds it, by name, address, size and meaning.
#ifndef ZX80_SYSTEM_VARIABLES_H_
#define ZX80_SYSTEM_VARIABLES_H_

#include <span>

#include "zx/system_variables.h"

namespace zx80 {

// The table in address order; the entries follow each other without a gap.
std::span<const zx::SystemVariable> SystemVariableTable();

}  // namespace zx80

#endif  // ZX80_SYSTEM_VARIABLES_H_

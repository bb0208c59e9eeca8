// The ZX81's system variables a program file holds: from VERSN at 16393 to
// the end of MEMBOT at 16506, by name, address, size and meaning.
#ifndef ZX81_SYSTEM_VARIABLES_H_
#define ZX81_SYSTEM_VARIABLES_H_

#include <span>

#include "zx/system_variables.h"

namespace zx81 {

// The table in address order; the entries follow each other without a gap.
std::span<const zx::SystemVariable> SystemVariableTable();

}  // namespace zx81

#endif  // ZX81_SYSTEM_VARIABLES_H_

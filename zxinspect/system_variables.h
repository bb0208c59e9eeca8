// The system variables of the machine a file is for, as the inspector
// shows them (the tables are the machines': zx81/system_variables.h,
// zx80/system_variables.h).
#ifndef ZXINSPECT_SYSTEM_VARIABLES_H_
#define ZXINSPECT_SYSTEM_VARIABLES_H_

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "zx/system_variables.h"
#include "zxinspect/image.h"

namespace zxinspect {

using zx::SystemVariable;
using zx::SystemVariableValue;
using zx::VariableShape;

// The table of a machine, in address order; the entries follow each other
// without a gap.
std::span<const SystemVariable> SystemVariableTable(Machine machine);

// Every system variable of the machine read from `memory`.
std::vector<SystemVariableValue> ReadSystemVariables(Machine machine, const Memory& memory);

}  // namespace zxinspect

#endif  // ZXINSPECT_SYSTEM_VARIABLES_H_

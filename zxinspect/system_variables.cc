#include "zxinspect/system_variables.h"

#include "zx80/system_variables.h"
#include "zx81/system_variables.h"

namespace zxinspect {

std::span<const SystemVariable> SystemVariableTable(Machine machine) {
  if (machine == Machine::kZx81)
    return zx81::SystemVariableTable();
  return zx80::SystemVariableTable();
}

std::vector<SystemVariableValue> ReadSystemVariables(Machine machine, const Memory& memory) {
  return zx::ReadSystemVariables(SystemVariableTable(machine), memory);
}

}  // namespace zxinspect

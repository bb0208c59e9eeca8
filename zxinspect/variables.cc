#include "zxinspect/variables.h"

#include "zx80/variables.h"
#include "zx81/variables.h"

namespace zxinspect {

std::size_t NumberSize(Machine machine) {
  return machine == Machine::kZx81 ? 5 : 2;
}

VariablesArea ReadVariables(Machine machine, const Memory& memory, long vars, Problems& problems) {
  if (machine == Machine::kZx81)
    return zx81::ReadVariables(memory, vars, problems);
  return zx80::ReadVariables(memory, vars, problems);
}

}  // namespace zxinspect

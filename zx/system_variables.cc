#include "zx/system_variables.h"

namespace zx {

std::vector<SystemVariableValue> ReadSystemVariables(std::span<const SystemVariable> table,
                                                     const Memory& memory) {
  std::vector<SystemVariableValue> values;
  values.reserve(table.size());
  for (const SystemVariable& variable : table) {
    SystemVariableValue value;
    value.variable = &variable;
    value.present = memory.Has(variable.address, variable.size);
    if (value.present) {
      switch (variable.shape) {
        case VariableShape::kByte:
          value.value = memory.At(variable.address);
          break;
        case VariableShape::kWord:
          value.value = memory.Word(variable.address);
          break;
        case VariableShape::kPair:
          value.value = memory.At(variable.address);
          value.second = memory.At(variable.address + 1);
          break;
        case VariableShape::kBlock:
          value.bytes = memory.Span(variable.address, variable.size);
          break;
      }
    }
    values.push_back(value);
  }
  return values;
}

const SystemVariable* FindSystemVariable(std::span<const SystemVariable> table,
                                         std::string_view name) {
  for (const SystemVariable& variable : table) {
    if (variable.name == name)
      return &variable;
  }
  return nullptr;
}

}  // namespace zx

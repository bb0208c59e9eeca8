/*
 * Holds one fixed table of system variables for each machine and reads a memory image through it.
 * A table entry's size decides whether the variable is present, and its shape decides which field
 * of the value is filled. The two must therefore agree: a kWord or kPair entry needs size 2, since
 * the reads for these shapes do not look at the size.
 */
#include "zxinspect/system_variables.h"

#include <array>

namespace zxinspect {
namespace {

using enum VariableShape;

// 16393 (VERSN) to 16506 (the last byte of MEMBOT).
constexpr std::array<SystemVariable, 32> kZx81Table = {{
    {"VERSN", 16393, 1, kByte},    {"E_PPC", 16394, 2, kWord},    {"D_FILE", 16396, 2, kWord},
    {"DF_CC", 16398, 2, kWord},    {"VARS", 16400, 2, kWord},     {"DEST", 16402, 2, kWord},
    {"E_LINE", 16404, 2, kWord},   {"CH_ADD", 16406, 2, kWord},   {"X_PTR", 16408, 2, kWord},
    {"STKBOT", 16410, 2, kWord},   {"STKEND", 16412, 2, kWord},   {"BERG", 16414, 1, kByte},
    {"MEM", 16415, 2, kWord},      {"(unused)", 16417, 1, kByte}, {"DF_SZ", 16418, 1, kByte},
    {"S_TOP", 16419, 2, kWord},    {"LAST_K", 16421, 2, kWord},   {"(debounce)", 16423, 1, kByte},
    {"MARGIN", 16424, 1, kByte},   {"NXTLIN", 16425, 2, kWord},   {"OLDPPC", 16427, 2, kWord},
    {"FLAGX", 16429, 1, kByte},    {"STRLEN", 16430, 2, kWord},   {"T_ADDR", 16432, 2, kWord},
    {"SEED", 16434, 2, kWord},     {"FRAMES", 16436, 2, kWord},   {"COORDS", 16438, 2, kPair},
    {"PR_CC", 16440, 1, kByte},    {"S_POSN", 16441, 2, kPair},   {"CDFLAG", 16443, 1, kByte},
    {"PRBUFF", 16444, 33, kBlock}, {"MEMBOT", 16477, 30, kBlock},
}};

// The whole block, 16384 to 16423.
constexpr std::array<SystemVariable, 22> kZx80Table = {{
    {"ERR_NR", 16384, 1, kByte}, {"FLAGS", 16385, 1, kByte},  {"PPC", 16386, 2, kWord},
    {"P_PTR", 16388, 2, kWord},  {"E_PPC", 16390, 2, kWord},  {"VARS", 16392, 2, kWord},
    {"E_LINE", 16394, 2, kWord}, {"D_FILE", 16396, 2, kWord}, {"DF_EA", 16398, 2, kWord},
    {"DF_END", 16400, 2, kWord}, {"DF_SZ", 16402, 1, kByte},  {"S_TOP", 16403, 2, kWord},
    {"X_PTR", 16405, 2, kWord},  {"OLDPPC", 16407, 2, kWord}, {"FLAGX", 16409, 1, kByte},
    {"T_ADDR", 16410, 2, kWord}, {"SEED", 16412, 2, kWord},   {"FRAMES", 16414, 2, kWord},
    {"DEST", 16416, 2, kWord},   {"RESULT", 16418, 2, kWord}, {"S_POSN", 16420, 2, kPair},
    {"CH_ADD", 16422, 2, kWord},
}};

}  // namespace

// The span views a table with static storage, so it stays valid for the whole run of the program.
std::span<const SystemVariable> SystemVariableTable(Machine machine) {
  if (machine == Machine::kZx81)
    return kZx81Table;
  return kZx80Table;
}

std::vector<SystemVariableValue> ReadSystemVariables(Machine machine, const Memory& memory) {
  const std::span<const SystemVariable> table = SystemVariableTable(machine);
  std::vector<SystemVariableValue> values;
  values.reserve(table.size());
  for (const SystemVariable& variable : table) {
    SystemVariableValue value;
    // Points into the static table, not into a local copy, so it remains valid after the return.
    value.variable = &variable;
    // All bytes must be there: a word whose first byte is the last of the memory is absent, and
    // its value stays 0.
    value.present = memory.Has(variable.address, variable.size);
    if (value.present) {
      switch (variable.shape) {
        case kByte:
          value.value = memory.At(variable.address);
          break;
        // Low byte first: 131 and 64 give 131 + 64 * 256 = 16515.
        case kWord:
          value.value = memory.Word(variable.address);
          break;
        // Kept apart: COORDS bytes 12 and 34 stay two values, where a word would make 8716.
        case kPair:
          value.value = memory.At(variable.address);
          value.second = memory.At(variable.address + 1);
          break;
        // A span owns nothing, so the bytes it views must outlive the returned values.
        case kBlock:
          value.bytes = memory.Span(variable.address, variable.size);
          break;
      }
    }
    // Absent variables are added too, so the result matches the table entry for entry, in the same
    // order.
    values.push_back(value);
  }
  return values;
}

}  // namespace zxinspect

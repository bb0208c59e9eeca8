#include "zx80/system_variables.h"

#include <array>

namespace zx80 {
namespace {

using enum zx::VariableShape;

// The whole block, 16384 to 16423.
constexpr std::array<zx::SystemVariable, 22> kTable = {{
    {"ERR_NR", 16384, 1, kByte, "one less than the report code"},
    {"FLAGS", 16385, 1, kByte, "flags"},
    {"PPC", 16386, 2, kWord, "the number of the line being run"},
    {"P_PTR", 16388, 2, kWord, "the address of the cursor in the line being edited"},
    {"E_PPC", 16390, 2, kWord, "the number of the current line (the program cursor's)"},
    {"VARS", 16392, 2, kWord, "the address of the variables area"},
    {"E_LINE", 16394, 2, kWord, "the address of the line being edited"},
    {"D_FILE", 16396, 2, kWord, "the address of the display file"},
    {"DF_EA", 16398, 2, kWord, "the address of the lower part of the screen"},
    {"DF_END", 16400, 2, kWord, "the address of the end of the display file"},
    {"DF_SZ", 16402, 1, kByte, "the number of lines in the lower part of the screen"},
    {"S_TOP", 16403, 2, kWord, "the number of the line at the top of the screen"},
    {"X_PTR", 16405, 2, kWord, "the address of the character before the syntax error marker"},
    {"OLDPPC", 16407, 2, kWord, "the line number CONTINUE jumps to"},
    {"FLAGX", 16409, 1, kByte, "more flags"},
    {"T_ADDR", 16410, 2, kWord, "the address of the next item in the syntax table"},
    {"SEED", 16412, 2, kWord, "the seed of RND"},
    {"FRAMES", 16414, 2, kWord, "counts the frames since the machine started"},
    {"DEST", 16416, 2, kWord, "the address of the variable being assigned"},
    {"RESULT", 16418, 2, kWord, "the value of the last expression"},
    {"S_POSN", 16420, 2, kPair, "the column and line of the PRINT position"},
    {"CH_ADD", 16422, 2, kWord, "the address of the next character to interpret"},
}};

}  // namespace

std::span<const zx::SystemVariable> SystemVariableTable() {
  return kTable;
}

}  // namespace zx80

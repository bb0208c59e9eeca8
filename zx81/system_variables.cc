#include "zx81/system_variables.h"

#include <array>

namespace zx81 {
namespace {

using enum zx::VariableShape;

// 16393 (VERSN) to 16506 (the last byte of MEMBOT).
constexpr std::array<zx::SystemVariable, 32> kTable = {{
    {"VERSN", 16393, 1, kByte, "0 for a program saved by ZX81 BASIC"},
    {"E_PPC", 16394, 2, kWord, "the number of the current line (the program cursor's)"},
    {"D_FILE", 16396, 2, kWord, "the address of the display file"},
    {"DF_CC", 16398, 2, kWord, "the address of the PRINT position in the display file"},
    {"VARS", 16400, 2, kWord, "the address of the variables area"},
    {"DEST", 16402, 2, kWord, "the address of the variable being assigned"},
    {"E_LINE", 16404, 2, kWord, "the address of the line being edited; the saved image ends there"},
    {"CH_ADD", 16406, 2, kWord, "the address of the next character to interpret"},
    {"X_PTR", 16408, 2, kWord, "the address of the character before the syntax error marker"},
    {"STKBOT", 16410, 2, kWord, "the address of the bottom of the calculator stack"},
    {"STKEND", 16412, 2, kWord, "the address of the end of the calculator stack"},
    {"BERG", 16414, 1, kByte, "the calculator's b register"},
    {"MEM", 16415, 2, kWord, "the address of the calculator's memory"},
    {"(unused)", 16417, 1, kByte, "not used"},
    {"DF_SZ", 16418, 1, kByte, "the number of lines in the lower part of the screen"},
    {"S_TOP", 16419, 2, kWord, "the number of the top line of an automatic listing"},
    {"LAST_K", 16421, 2, kWord, "the keys pressed"},
    {"(debounce)", 16423, 1, kByte, "the keyboard's debounce status"},
    {"MARGIN", 16424, 1, kByte, "the number of blank lines above or below the picture"},
    {"NXTLIN", 16425, 2, kWord, "the address of the next program line to run"},
    {"OLDPPC", 16427, 2, kWord, "the line number CONT jumps to"},
    {"FLAGX", 16429, 1, kByte, "flags of the line being checked"},
    {"STRLEN", 16430, 2, kWord, "the length of the string being assigned"},
    {"T_ADDR", 16432, 2, kWord, "the address of the next item in the syntax table"},
    {"SEED", 16434, 2, kWord, "the seed of RND"},
    {"FRAMES", 16436, 2, kWord, "counts the frames shown on the television"},
    {"COORDS", 16438, 2, kPair, "x and y of the last point plotted"},
    {"PR_CC", 16440, 1, kByte, "the low byte of the LPRINT position in PRBUFF"},
    {"S_POSN", 16441, 2, kPair, "the column and line of the PRINT position"},
    {"CDFLAG", 16443, 1, kByte, "flags; bit 7 set in SLOW (compute and display) mode"},
    {"PRBUFF", 16444, 33, kBlock, "the printer buffer: 32 characters and a NEWLINE"},
    {"MEMBOT", 16477, 30, kBlock, "the calculator's memory area"},
}};

}  // namespace

std::span<const zx::SystemVariable> SystemVariableTable() {
  return kTable;
}

}  // namespace zx81

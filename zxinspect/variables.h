// The variables area of the machine a file is for, as zxinspect reads it
// (the walks are the machines': zx81/variables.h, zx80/variables.h).
#ifndef ZXINSPECT_VARIABLES_H_
#define ZXINSPECT_VARIABLES_H_

#include <cstddef>

#include "zx/variables.h"
#include "zxinspect/image.h"

namespace zxinspect {

using zx::kVariablesEnd;
using zx::Variable;
using zx::VariableKind;
using zx::VariableKindKey;
using zx::VariableKindWords;
using zx::VariablesArea;

// Bytes of one number: the ZX81's five-byte form, the ZX80's integer.
std::size_t NumberSize(Machine machine);

// Walks the variables area from `vars` up to its end marker, never past the
// end of `memory`. Damage - an unknown kind, a variable cut short by the end
// of the file, an array whose length field disagrees with its dimensions,
// no end marker - goes to `problems`; the walk stops at the first variable
// it cannot step over.
VariablesArea ReadVariables(Machine machine, const Memory& memory, long vars, Problems& problems);

}  // namespace zxinspect

#endif  // ZXINSPECT_VARIABLES_H_

// The ZX80's variables area, from VARS to its end marker 0x80 (numbers are
// 16-bit integers, low byte first, signed). The first byte's top three bits
// give the kind:
//   011 number, one-letter name: 2 bytes
//   010 number, longer name: the further characters, the last plus 128; 2 bytes
//   100 string: the characters, ended by the quote code 1
//   101 array of numbers: 1 byte the highest subscript n; n + 1 elements of 2 bytes
//   111 FOR-NEXT control variable: value, limit (2 bytes each); 2 bytes the
//       line number the loop goes back to
#ifndef ZX80_VARIABLES_H_
#define ZX80_VARIABLES_H_

#include "zx/format_error.h"
#include "zx/memory.h"
#include "zx/variables.h"

namespace zx80 {

// Walks the variables area from `vars` up to its end marker, never past the
// end of `memory`. Damage - an unknown kind, a variable cut short by the end
// of the file, no end marker - goes to `problems`; the walk stops at the
// first variable it cannot step over.
zx::VariablesArea ReadVariables(const zx::Memory& memory, long vars, zx::Problems& problems);

}  // namespace zx80

#endif  // ZX80_VARIABLES_H_

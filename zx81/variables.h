// The ZX81's variables area, from VARS to its end marker 0x80 (numbers in
// the five-byte floating-point form, zx81/number.h). The first byte's top
// three bits give the kind:
//   011 number, one-letter name: 5 bytes
//   101 number, longer name: the further characters, the last plus 128; 5 bytes
//   010 string: 2 bytes length; the characters
//   100 array of numbers: 2 bytes length of the rest; 1 byte number of
//       dimensions; 2 bytes each dimension; 5 bytes each element, the last
//       subscript fastest
//   110 array of characters: the same with one byte each element
//   111 FOR-NEXT control variable: value, limit, step (5 bytes each);
//       2 bytes the line number to loop back to
#ifndef ZX81_VARIABLES_H_
#define ZX81_VARIABLES_H_

#include "zx/format_error.h"
#include "zx/memory.h"
#include "zx/variables.h"

namespace zx81 {

// Walks the variables area from `vars` up to its end marker, never past the
// end of `memory`. Damage - an unknown kind, a variable cut short by the end
// of the file, an array whose length field disagrees with its dimensions,
// no end marker - goes to `problems`; the walk stops at the first variable
// it cannot step over.
zx::VariablesArea ReadVariables(const zx::Memory& memory, long vars, zx::Problems& problems);

}  // namespace zx81

#endif  // ZX81_VARIABLES_H_

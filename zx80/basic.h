// The ZX80's program area walked line by line. A line is its number (2
// bytes, high first), then the body up to NEWLINE (code 126 and the 3 bytes
// behind it belong together and end no line); the area runs from 16424 to
// VARS.
#ifndef ZX80_BASIC_H_
#define ZX80_BASIC_H_

#include <vector>

#include "zx/basic.h"
#include "zx/format_error.h"
#include "zx/memory.h"

namespace zx80 {

// Walks the lines from 16424 up to `end` (VARS), never past the end of
// `memory`, handing each to `visit` as it is read. A line number cut short
// and a line that runs past the area without its NEWLINE go to `problems`;
// the walk stops there.
std::vector<zx::BasicLine> ReadBasicLines(const zx::Memory& memory, long end,
                                          zx::Problems& problems,
                                          const zx::LineVisitor& visit = {});

}  // namespace zx80

#endif  // ZX80_BASIC_H_

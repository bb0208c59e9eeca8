// The ZX81's program area walked line by line. A line is its number (2
// bytes, high first), its length (2 bytes, low first: the body and the
// NEWLINE), the body and NEWLINE; the area runs from 16509 to D_FILE.
#ifndef ZX81_BASIC_H_
#define ZX81_BASIC_H_

#include <vector>

#include "zx/basic.h"
#include "zx/format_error.h"
#include "zx/memory.h"

namespace zx81 {

// Walks the lines from 16509 up to `end` (D_FILE), never past the end of
// `memory`, handing each to `visit` as it is read. A line header cut short,
// a line that runs past the area or the file and a line that does not end
// with NEWLINE go to `problems`; the walk stops at the first line that runs
// past the area.
std::vector<zx::BasicLine> ReadBasicLines(const zx::Memory& memory, long end,
                                          zx::Problems& problems,
                                          const zx::LineVisitor& visit = {});

}  // namespace zx81

#endif  // ZX81_BASIC_H_

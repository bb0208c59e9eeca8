// A BASIC line as a walk of the program area finds it, the same on both
// machines, and the pieces both machines' walks share
// (zx81/basic.h, zx80/basic.h).
#ifndef ZX_BASIC_H_
#define ZX_BASIC_H_

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "zx/format_error.h"
#include "zx/memory.h"

namespace zx {

// One line of the program area.
struct BasicLine {
  unsigned number = 0;
  long address = 0;  // the line's first byte (its number)
  // ZX81: the length field; ZX80: the body's length with its NEWLINE.
  unsigned length = 0;
  // The body without the NEWLINE that ends it; clipped to the area when the
  // line runs past it.
  std::span<const std::uint8_t> body;
  // True when the line ends with NEWLINE where it should.
  bool ended = false;
};

// Called with each line as soon as the walk has read it (and told its
// problems), before the walk goes on to the next.
using LineVisitor = std::function<void(const BasicLine&)>;

// "line 10 at 16509": a line as problems name it.
std::string LineName(unsigned number, long address);

// Begins the line at `at`: its number (stored high byte first) into
// `line`. The line's header of `size` bytes (the number, then perhaps more)
// must end at or before `limit`; false, and the problem told ("the `header`
// at ... is cut short by `bound`"), when it does not.
bool StartLine(const Memory& memory, long at, long size, long limit, std::string_view header,
               std::string_view bound, BasicLine& line, Problems& problems);

}  // namespace zx

#endif  // ZX_BASIC_H_

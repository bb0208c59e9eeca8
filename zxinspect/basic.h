// The BASIC program area as zxinspect shows it: the lines (walked by
// zx81/basic.h and zx80/basic.h), the number literals whose hidden
// five-byte value differs from their digits (ZX81), and the REM lines that
// hold machine code.
#ifndef ZXINSPECT_BASIC_H_
#define ZXINSPECT_BASIC_H_

#include <cstdint>
#include <span>
#include <vector>

#include "zx/basic.h"
#include "zxinspect/image.h"

namespace zxinspect {

using zx::BasicLine;

// A ZX81 number literal whose hidden form disagrees with its digits, in a
// line of BASIC: a line holding codes that are neither characters nor
// keywords is machine code, whose bytes 126 are no number marks.
struct HiddenNumber {
  unsigned line = 0;
  long address = 0;                      // the number mark 126
  std::span<const std::uint8_t> text;    // the literal's codes before the mark
  std::span<const std::uint8_t> hidden;  // the 5 bytes behind the mark
};

// A REM line that holds codes outside the characters and keywords.
struct MachineCode {
  unsigned line = 0;
  long address = 0;                     // the first byte after REM
  std::span<const std::uint8_t> bytes;  // from there to the end of the body
};

struct BasicArea {
  long start = 0;  // 16509 or 16424
  long end = 0;    // D_FILE or VARS, as the system variable says
  std::vector<BasicLine> lines;
  std::vector<HiddenNumber> hidden_numbers;
  std::vector<MachineCode> machine_code;
};

// True when a line body is a REM line: its first code is REM (234 on the
// ZX81, 254 on the ZX80).
bool IsRemLine(Machine machine, std::span<const std::uint8_t> body);

// Walks the program area up to `end` (D_FILE or VARS), never past the end of
// `memory`. A line header cut short, a line that runs past the area or the
// file, a line that does not end with NEWLINE and a number mark cut short by
// its line's end go to `problems`; the walk stops at the first line that
// runs past the area.
BasicArea ReadBasic(Machine machine, const Memory& memory, long end, Problems& problems);

}  // namespace zxinspect

#endif  // ZXINSPECT_BASIC_H_

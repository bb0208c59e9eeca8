#include "zx80/basic.h"

#include <string>

#include "zx80/program.h"

namespace zx80 {

std::vector<zx::BasicLine> ReadBasicLines(const zx::Memory& memory, long end,
                                          zx::Problems& problems, const zx::LineVisitor& visit) {
  std::vector<zx::BasicLine> lines;
  const bool at_area_end = end <= memory.end();
  const long limit = at_area_end ? end : memory.end();
  const char* bound = at_area_end ? "VARS" : "the end of the file";
  long at = ZX80_PROG_START;
  while (at < limit) {
    zx::BasicLine line;
    if (!zx::StartLine(memory, at, ZX80_LINE_NUMBER_SIZE, limit, "line number", bound, line,
                       problems))
      break;
    const long body = at + static_cast<long>(ZX80_LINE_NUMBER_SIZE);
    long i = body;
    while (i < limit && memory.At(i) != ZX80_NEWLINE)
      i += memory.At(i) == ZX80_SKIP_MARK ? 1 + static_cast<long>(ZX80_SKIP_LENGTH) : 1;
    line.ended = i < limit;
    if (i > limit)
      i = limit;
    line.body = memory.Span(body, i - body);
    line.length = static_cast<unsigned>(i + (line.ended ? 1 : 0) - body);
    lines.push_back(line);
    if (visit)
      visit(line);
    if (!line.ended) {
      problems.push_back(zx::LineName(line.number, at) + " runs past " + bound +
                         " without its NEWLINE");
      break;
    }
    at = i + 1;
  }
  return lines;
}

}  // namespace zx80

#include "zx81/basic.h"

#include <string>

#include "zx81/program.h"

namespace zx81 {

std::vector<zx::BasicLine> ReadBasicLines(const zx::Memory& memory, long end,
                                          zx::Problems& problems, const zx::LineVisitor& visit) {
  std::vector<zx::BasicLine> lines;
  const bool at_area_end = end <= memory.end();
  const long limit = at_area_end ? end : memory.end();
  const char* bound = at_area_end ? "D_FILE" : "the end of the file";
  long at = ZX81_PROG_START;
  while (at < limit) {
    zx::BasicLine line;
    if (!zx::StartLine(memory, at, ZX81_LINE_HEADER_SIZE, limit, "line header", bound, line,
                       problems))
      break;
    line.length = memory.Word(at + 2);
    const long body = at + static_cast<long>(ZX81_LINE_HEADER_SIZE);
    const long line_end = body + line.length;
    const bool past = line_end > limit;
    const long stop = past ? limit : line_end;
    line.ended = !past && line.length >= 1 && memory.At(line_end - 1) == ZX81_NEWLINE;
    line.body = memory.Span(body, (line.ended ? stop - 1 : stop) - body);
    if (past) {
      problems.push_back(zx::LineName(line.number, at) + " runs past " + bound + ": its length " +
                         std::to_string(line.length) + " reaches " + std::to_string(line_end) +
                         ", " + std::to_string(line_end - limit) + " bytes too far");
    } else if (!line.ended) {
      problems.push_back(zx::LineName(line.number, at) + " does not end with NEWLINE");
    }
    lines.push_back(line);
    if (visit)
      visit(line);
    if (past)
      break;
    at = line_end;
  }
  return lines;
}

}  // namespace zx81

#include "zx/basic.h"

namespace zx {

std::string LineName(unsigned number, long address) {
  return "line " + std::to_string(number) + " at " + std::to_string(address);
}

bool StartLine(const Memory& memory, long at, long size, long limit, std::string_view header,
               std::string_view bound, BasicLine& line, Problems& problems) {
  if (at + size > limit) {
    problems.push_back("the " + std::string(header) + " at " + std::to_string(at) +
                       " is cut short by " + std::string(bound));
    return false;
  }
  line.address = at;
  line.number = static_cast<unsigned>(memory.At(at) << 8 | memory.At(at + 1));
  return true;
}

}  // namespace zx

#include "zx80/variables.h"

#include <utility>

#include "zx80/number.h"

namespace zx80 {
namespace {

using zx::Variable;
using zx::VariableKind;

// The bytes of a number.
constexpr long kNumberSize = static_cast<long>(ZX80_NUMBER_SIZE);
// The code that ends a string.
constexpr std::uint8_t kQuote = 1;

bool Step(zx::VariablesWalk& walk, std::uint8_t first) {
  const zx::Memory& memory = walk.memory();
  const long at = walk.at();
  switch (first >> 5) {
    case 3:  // 011: number, one-letter name
      return walk.Number(walk.Begin(first), false, kNumberSize);
    case 2:  // 010: number, longer name
      return walk.Number(walk.Begin(first), true, kNumberSize);
    case 4: {  // 100: string, ended by the quote
      Variable v = walk.Begin(first);
      v.kind = VariableKind::kString;
      long end = at + 1;
      while (memory.Has(end) && memory.At(end) != kQuote)
        ++end;
      v.text = memory.Span(at + 1, end - at - 1);
      return walk.Finish(std::move(v), end + 1 - at);
    }
    case 5: {  // 101: array of numbers
      Variable v = walk.Begin(first);
      v.kind = VariableKind::kNumberArray;
      if (!memory.Has(at + 1))
        return walk.CutShort(v.kind);
      const long elements = memory.At(at + 1) + 1L;
      v.dimensions.push_back(static_cast<unsigned>(elements - 1));
      v.numbers = memory.Span(at + 2, kNumberSize * elements);
      v.numbers = v.numbers.subspan(0, v.numbers.size() - v.numbers.size() % kNumberSize);
      return walk.Finish(std::move(v), 2 + kNumberSize * elements);
    }
    case 7:  // 111: FOR-NEXT control variable: value, limit
      return walk.ForLoop(walk.Begin(first), 2, kNumberSize);
    default:
      return walk.Unknown(first);
  }
}

}  // namespace

zx::VariablesArea ReadVariables(const zx::Memory& memory, long vars, zx::Problems& problems) {
  return zx::VariablesWalk(memory, vars, problems).Run(Step);
}

}  // namespace zx80

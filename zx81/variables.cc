#include "zx81/variables.h"

#include <utility>

namespace zx81 {
namespace {

using zx::Variable;
using zx::VariableKind;

// The bytes of a number.
constexpr long kNumberSize = 5;

// An array (`first` 100 or 110): its length field, dimensions and elements.
bool Array(zx::VariablesWalk& walk, std::uint8_t first) {
  const zx::Memory& memory = walk.memory();
  const long at = walk.at();
  Variable v = walk.Begin(first);
  v.kind = (first >> 5) == 4 ? VariableKind::kNumberArray : VariableKind::kCharacterArray;
  const long element = v.kind == VariableKind::kNumberArray ? kNumberSize : 1;
  if (!memory.Has(at + 1, 3))
    return walk.CutShort(v.kind);
  const long length = memory.Word(at + 1);
  const long count = memory.At(at + 3);
  if (!memory.Has(at + 4, 2 * count))
    return walk.CutShort(v.kind);
  long elements = 1;
  for (long i = 0; i < count; ++i) {
    const unsigned size = memory.Word(at + 4 + 2 * i);
    v.dimensions.push_back(size);
    elements *= size;
    if (elements > 65536)
      elements = 65536;  // more than any memory holds
  }
  const long data = at + 4 + 2 * count;
  const long wanted = 1 + 2 * count + element * elements;
  if (length != wanted)
    walk.WrongLength(v.kind, length, wanted);
  // The elements that both the length field and the dimensions cover.
  long present = length - 1 - 2 * count;
  if (present > element * elements)
    present = element * elements;
  if (present < 0)
    present = 0;
  present -= present % element;
  const std::span<const std::uint8_t> values = memory.Span(data, present);
  if (v.kind == VariableKind::kNumberArray)
    v.numbers = values.subspan(0, values.size() - values.size() % kNumberSize);
  else
    v.text = values;
  return walk.Finish(std::move(v), 3 + length);
}

bool Step(zx::VariablesWalk& walk, std::uint8_t first) {
  const zx::Memory& memory = walk.memory();
  const long at = walk.at();
  switch (first >> 5) {
    case 3:  // 011: number, one-letter name
      return walk.Number(walk.Begin(first), false, kNumberSize);
    case 5:  // 101: number, longer name
      return walk.Number(walk.Begin(first), true, kNumberSize);
    case 2: {  // 010: string
      Variable v = walk.Begin(first);
      v.kind = VariableKind::kString;
      if (!memory.Has(at + 1, 2))
        return walk.CutShort(v.kind);
      const long length = memory.Word(at + 1);
      v.text = memory.Span(at + 3, length);
      return walk.Finish(std::move(v), 3 + length);
    }
    case 4:  // 100: array of numbers
    case 6:  // 110: array of characters
      return Array(walk, first);
    case 7:  // 111: FOR-NEXT control variable: value, limit, step
      return walk.ForLoop(walk.Begin(first), 3, kNumberSize);
    default:
      return walk.Unknown(first);
  }
}

}  // namespace

zx::VariablesArea ReadVariables(const zx::Memory& memory, long vars, zx::Problems& problems) {
  return zx::VariablesWalk(memory, vars, problems).Run(Step);
}

}  // namespace zx81

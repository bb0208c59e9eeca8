// The variables area, from VARS to its end marker 0x80, as both machines
// keep it: each variable begins with a byte whose top three bits give its
// kind and whose low five bits are those of its name's first letter (the
// letters are codes 38 to 63 on both machines). What follows each kind is
// the machine's (zx81/variables.h, zx80/variables.h); the walk and the
// steps both machines share are here.
#ifndef ZX_VARIABLES_H_
#define ZX_VARIABLES_H_

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "zx/format_error.h"
#include "zx/memory.h"

namespace zx {

// The code that ends the variables area.
inline constexpr std::uint8_t kVariablesEnd = 0x80;

enum class VariableKind { kNumber, kString, kNumberArray, kCharacterArray, kForLoop };

// The kind's name as a key ("number_array") and in words ("array of
// numbers").
std::string_view VariableKindKey(VariableKind kind);
std::string_view VariableKindWords(VariableKind kind);

struct Variable {
  VariableKind kind = VariableKind::kNumber;
  long address = 0;
  // The name's codes, bit 7 cleared: one letter, or more for a number with
  // a longer name. Strings and arrays of characters add "$" when shown.
  std::vector<std::uint8_t> name;
  // The numbers, in the machine's form (5 bytes on the ZX81, 2 on the
  // ZX80): kNumber one; kForLoop value, limit and (ZX81) step; kNumberArray
  // the elements present.
  std::span<const std::uint8_t> numbers;
  // kString and kCharacterArray: the characters present.
  std::span<const std::uint8_t> text;
  // Arrays: each dimension as DIM gave it: on the ZX81 its size (subscripts
  // 1 to size), on the ZX80 the highest subscript n (subscripts 0 to n).
  std::vector<unsigned> dimensions;
  // kForLoop: the line number stored with it.
  unsigned line = 0;
};

struct VariablesArea {
  long address = 0;  // VARS
  std::vector<Variable> variables;
  // The address of the end marker; -1 when the walk did not reach one.
  long end_marker = -1;
};

// One walk of an area, from `vars` up to its end marker, never past the end
// of `memory`. A machine's step reads the variable at at() with the helpers
// below, each of which checks the bytes left; a step returns false, the
// problem told, when it cannot step over the variable.
class VariablesWalk {
 public:
  // Reads the variable at at(), whose first byte is `first` (not the end
  // marker).
  using Step = bool (*)(VariablesWalk& walk, std::uint8_t first);

  VariablesWalk(const Memory& memory, long vars, Problems& problems);

  // Steps until the end marker, a step that fails, or the end of memory
  // ("the variables area from ... has no end marker").
  VariablesArea Run(Step step);

  const Memory& memory() const { return memory_; }
  long at() const { return at_; }
  // A variable at at(), its first letter from the low five bits of `first`.
  Variable Begin(std::uint8_t first) const;

  // Tells that the variable at at() runs past the end of the file (or of
  // memory); false.
  bool CutShort(VariableKind kind);
  // Tells that `first` is no kind of variable; false.
  bool Unknown(std::uint8_t first);
  // Tells that an array's length field disagrees with its dimensions.
  void WrongLength(VariableKind kind, long length, long wanted);
  // Reads the name's further characters from `from` up to the one with bit
  // 7 set into `variable`; their count, or -1 when the memory ends first.
  long LongName(long from, Variable& variable) const;
  // Keeps `variable`, which takes `size` bytes, and steps behind it.
  void Add(Variable variable, long size);
  // Keeps `variable`, which takes `size` bytes from at(), and steps behind
  // it; when the memory ends first, keeps what it holds, tells that it is
  // cut short and returns false.
  bool Finish(Variable variable, long size);

  // A number of `size` bytes, behind the further characters of its name
  // when it has a `long_name`.
  bool Number(Variable variable, bool long_name, long size);
  // A FOR-NEXT variable: `count` numbers of `size` bytes, then the line
  // number (2 bytes, low first).
  bool ForLoop(Variable variable, long count, long size);

 private:
  const Memory& memory_;
  long at_;
  Problems& problems_;
  VariablesArea area_;
};

}  // namespace zx

#endif  // ZX_VARIABLES_H_

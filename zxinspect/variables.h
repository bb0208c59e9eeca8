// The variables area, from VARS to its end marker 0x80, decoded. Each
// variable begins with a byte whose top three bits give its kind and whose
// low five bits are those of its name's first letter (the letters are codes
// 38 to 63 on both machines).
//
// ZX81 (numbers in the five-byte floating-point form):
//   011 number, one-letter name: 5 bytes
//   101 number, longer name: the further characters, the last plus 128; 5 bytes
//   010 string: 2 bytes length; the characters
//   100 array of numbers: 2 bytes length of the rest; 1 byte number of
//       dimensions; 2 bytes each dimension; 5 bytes each element, the last
//       subscript fastest
//   110 array of characters: the same with one byte each element
//   111 FOR-NEXT control variable: value, limit, step (5 bytes each);
//       2 bytes the line number to loop back to
// ZX80 (numbers are 16-bit integers, low byte first, signed):
//   011 number, one-letter name: 2 bytes
//   010 number, longer name: the further characters, the last plus 128; 2 bytes
//   100 string: the characters, ended by the quote code 1
//   101 array of numbers: 1 byte the highest subscript n; n + 1 elements of 2 bytes
//   111 FOR-NEXT control variable: value, limit (2 bytes each); 2 bytes the
//       line number the loop goes back to
#ifndef ZXINSPECT_VARIABLES_H_
#define ZXINSPECT_VARIABLES_H_

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "zxinspect/image.h"

namespace zxinspect {

// The code that ends the variables area.
inline constexpr std::uint8_t kVariablesEnd = 0x80;

// Bytes of one number: the ZX81's five-byte form, the ZX80's integer.
std::size_t NumberSize(Machine machine);

enum class VariableKind { kNumber, kString, kNumberArray, kCharacterArray, kForLoop };

// The kind's name in the JSON report ("number_array") and in words
// ("array of numbers").
std::string_view VariableKindKey(VariableKind kind);
std::string_view VariableKindWords(VariableKind kind);

struct Variable {
  VariableKind kind = VariableKind::kNumber;
  long address = 0;
  // The name's codes, bit 7 cleared: one letter, or more for a number with
  // a longer name. Strings and arrays of characters add "$" when shown.
  std::vector<std::uint8_t> name;
  // The numbers, NumberSize bytes each: kNumber one; kForLoop value, limit
  // and (ZX81) step; kNumberArray the elements present.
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

// Walks the variables area from `vars` up to its end marker, never past the
// end of `memory`. Damage - an unknown kind, a variable cut short by the end
// of the file, an array whose length field disagrees with its dimensions,
// no end marker - goes to `problems`; the walk stops at the first variable
// it cannot step over.
VariablesArea ReadVariables(Machine machine, const Memory& memory, long vars, Problems& problems);

}  // namespace zxinspect

#endif  // ZXINSPECT_VARIABLES_H_

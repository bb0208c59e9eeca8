// The number literals of a ZX81 BASIC line: how far the characters typed
// after a digit (or a point) belong to the number, as the ZX81 takes them
// while a line is typed, and the five hidden bytes it stores behind them.
//
// The grammar (one for every tool that reads or writes a line):
//   literal  = mantissa [ "E" [ "+" | "-" ] { digit } ]
//   mantissa = digit { digit } [ "." { digit } ] | "." { digit }
// So "1E", "1E+", "1E-", "1." and "." are whole literals: the ZX81 takes
// the exponent mark, a sign without digits and a lone point into the
// number (an exponent without digits counts as 0, a point without digits
// as 0), and "10 PRINT 1E" holds the characters 1 and E followed by the
// hidden number 1.
#ifndef ZX81_NUMBER_LITERAL_H_
#define ZX81_NUMBER_LITERAL_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "zx81/number.h"

namespace zx81 {

// The length of the literal at the start of `codes` (ZX81 character codes:
// digits 28..37, "." 27, "E" 42, "+" 21, "-" 22); 0 when `codes` does not
// start with a digit or a point.
std::size_t NumberLiteralLength(std::span<const std::uint8_t> codes);

// The same for text in ASCII ("0".."9", ".", "E", "+", "-"); a small "e"
// is no exponent mark.
std::size_t NumberLiteralTextLength(std::string_view text);

// The five bytes the ZX81 stores behind a whole literal `text` (as
// NumberLiteralTextLength takes it, all of `text`): the value of its
// digits by ParseZx81Number's rules, an exponent without digits being 0
// and a point without digits the number 0. std::nullopt when `text` is not
// exactly one literal or its value is above the largest ZX81 number.
std::optional<Zx81Number> NumberLiteralValue(std::string_view text);

}  // namespace zx81

#endif  // ZX81_NUMBER_LITERAL_H_

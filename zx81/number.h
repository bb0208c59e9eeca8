// The ZX81's five-byte floating-point numbers: their value, the text the
// ZX81 prints for one, and the bytes it stores for a number literal's digits.
#ifndef ZX81_NUMBER_H_
#define ZX81_NUMBER_H_

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zx81 {

// The five bytes of a ZX81 floating-point number: the exponent byte (0 for
// the number 0, else exponent + 128), then four mantissa bytes, most
// significant first; the top bit of the first mantissa byte holds the sign
// in place of the leading 1. The value is +-0.1mmm...(binary) x 2^(e - 128).
// An exponent byte of 0 is the number 0 whatever the mantissa bytes hold.
using Zx81Number = std::array<std::uint8_t, 5>;

// The bit of the first mantissa byte (byte 1) that holds the sign.
inline constexpr std::uint8_t ZX81_NUMBER_SIGN_BIT = 0x80;

// The exact value of `number` (a double holds every ZX81 number exactly).
double Zx81NumberValue(const Zx81Number& number);

// The text the ZX81 prints for `number`: rounded half up to at most 8
// significant digits, trailing zeros dropped, no zero before the point
// (".5"), a leading "-" for a negative number, "0" for zero. A number whose
// rounded value d.ddd x 10^E has E from -4 to 8 is written out in full
// ("100000000", ".0001"); any other in exponent form with the sign of the
// exponent always shown ("1E+9", "1.5E-5", "-2E+20").
std::string FormatZx81Number(const Zx81Number& number);

// The bytes the ZX81 stores for a number literal whose characters are
// `digits` (digits, an optional point with digits, an optional exponent
// "E", "E+" or "E-" with digits; no sign in front: "12", ".5", "1.", "1E-5").
// The value is worked out as the ZX81 works it out while a line is entered,
// with its own rounding at each step:
//  - the digits before the point: x = x * 10 + digit;
//  - each digit after it: t = t / 10 (t starts at 1), x = x + digit * t;
//  - the exponent: x is multiplied (or divided) by 10, 100, 10^4, 10^8, ...
//    for each bit set in the exponent, each power the square of the one
//    before.
// A product or a sum keeps 32 mantissa bits, rounded half up. A quotient
// works out 33 bits and rounds on the last; when the dividend's mantissa is
// below the divisor's, the first of those bits is 0 and the quotient is
// cut off after 32 (so 1 / 10 stores 7D 4C CC CC CC and ".5" 7F 7F FF FF FF).
// A result below the smallest ZX81 number becomes 0. std::nullopt when
// `digits` is not such a literal or its value is above the largest ZX81
// number (about 1.7E38).
std::optional<Zx81Number> ParseZx81Number(std::string_view digits);

}  // namespace zx81

#endif  // ZX81_NUMBER_H_

#include "zx81/number.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace zx81 {

namespace {

// Exponent bytes run from 1 to 255; the value of a number is
// mantissa / 2^32 x 2^(byte - 128), the mantissa's top bit set.
constexpr int kExponentBias = 128;
constexpr int kLowestExponent = 1 - kExponentBias;
constexpr int kHighestExponent = 255 - kExponentBias;

// A positive (or zero) number while a literal is converted: mantissa / 2^32
// x 2^exponent, with the mantissa's top bit set, or a mantissa of 0 for the
// number 0. The exponent may leave the byte's range in between; the final
// result is checked.
struct Float {
  std::uint32_t mantissa = 0;
  int exponent = 0;

  bool IsZero() const { return mantissa == 0; }
};

constexpr std::uint32_t kTopBit = 0x80000000u;

// A small whole number (0 .. 2^31), exactly.
Float FromInteger(std::uint32_t value) {
  Float result;
  if (value == 0)
    return result;
  std::uint32_t mantissa = value;
  int exponent = 32;
  while ((mantissa & kTopBit) == 0) {
    mantissa <<= 1;
    --exponent;
  }
  return {mantissa, exponent};
}

// Rounds a mantissa that carries one more bit below it (`round_bit`) half
// up, moving to the next exponent when the rounding carries out.
Float Rounded(std::uint32_t mantissa, bool round_bit, int exponent) {
  if (round_bit) {
    if (mantissa == 0xFFFFFFFFu)
      return {kTopBit, exponent + 1};
    ++mantissa;
  }
  return {mantissa, exponent};
}

Float Multiply(Float a, Float b) {
  if (a.IsZero() || b.IsZero())
    return {};
  std::uint64_t product = static_cast<std::uint64_t>(a.mantissa) * b.mantissa;
  int exponent = a.exponent + b.exponent;
  if ((product >> 63) == 0) {
    product <<= 1;
    --exponent;
  }
  return Rounded(static_cast<std::uint32_t>(product >> 32), ((product >> 31) & 1) != 0, exponent);
}

Float Add(Float a, Float b) {
  if (a.IsZero())
    return b;
  if (b.IsZero())
    return a;
  if (a.exponent < b.exponent)
    std::swap(a, b);
  const int shift = a.exponent - b.exponent;
  // The larger mantissa at bits 64..95; the smaller one aligned below it.
  // Bits shifted out beyond 64 places lie far below the rounding bit and
  // cannot carry into it (the larger number has none there).
  unsigned __int128 sum = static_cast<unsigned __int128>(a.mantissa) << 64;
  if (shift <= 64)
    sum += (static_cast<unsigned __int128>(b.mantissa) << 64) >> shift;
  int exponent = a.exponent;
  if ((sum >> 96) != 0) {
    sum >>= 1;
    ++exponent;
  }
  return Rounded(static_cast<std::uint32_t>(sum >> 64), ((sum >> 63) & 1) != 0, exponent);
}

Float Divide(Float a, Float b) {
  if (a.IsZero())
    return {};
  if (a.mantissa >= b.mantissa) {
    // 33 quotient bits, the first of them 1: rounded on the last.
    const std::uint64_t quotient = (static_cast<std::uint64_t>(a.mantissa) << 32) / b.mantissa;
    return Rounded(static_cast<std::uint32_t>(quotient >> 1), (quotient & 1) != 0,
                   a.exponent - b.exponent + 1);
  }
  // The first of the 33 bits is 0: the other 32 are the mantissa, cut off.
  const std::uint64_t quotient = (static_cast<std::uint64_t>(a.mantissa) << 32) / b.mantissa;
  return {static_cast<std::uint32_t>(quotient), a.exponent - b.exponent};
}

// A result below the smallest ZX81 number is 0.
Float Underflowed(Float value) {
  return value.exponent < kLowestExponent ? Float{} : value;
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// Exponents beyond this many decimal places overflow or underflow whatever
// the digits are; reading stops growing the number there.
constexpr long kExponentLimit = 100000;

// The significant digits the ZX81 prints, and the digits a number is first
// rounded to when those 8 are chosen.
constexpr int kPrintedDigits = 8;
constexpr int kRoundingDigits = 13;
static_assert(kRoundingDigits - kPrintedDigits == 5);  // "50000" below

}  // namespace

double Zx81NumberValue(const Zx81Number& number) {
  if (number[0] == 0)
    return 0.0;
  const std::uint32_t mantissa =
      (static_cast<std::uint32_t>(number[1] | ZX81_NUMBER_SIGN_BIT) << 24) |
      (static_cast<std::uint32_t>(number[2]) << 16) | (static_cast<std::uint32_t>(number[3]) << 8) |
      number[4];
  const double magnitude =
      std::ldexp(static_cast<double>(mantissa), number[0] - kExponentBias - 32);
  return (number[1] & ZX81_NUMBER_SIGN_BIT) != 0 ? -magnitude : magnitude;
}

std::string FormatZx81Number(const Zx81Number& number) {
  const double value = Zx81NumberValue(number);
  if (value == 0.0)
    return "0";
  // Rounding half up to 8 significant digits needs the exact decimal
  // expansion only when the value rounded to 13 digits shows 50000 behind
  // the 8th: the rest may then lie just below a half. Any other 5 digits
  // there lie on the same side of a half as the exact rest. The exact
  // expansion has at most about 170 significant digits, so 200 places print
  // it without rounding.
  const double magnitude = std::fabs(value);
  char digits[kRoundingDigits];  // d.dddddddddddd without the point
  int exponent = 0;
  char buffer[256];
  const std::to_chars_result rounded =
      std::to_chars(buffer, buffer + sizeof buffer - 1, magnitude, std::chars_format::scientific,
                    kRoundingDigits - 1);
  *rounded.ptr = '\0';
  digits[0] = buffer[0];
  std::memcpy(digits + 1, buffer + 2, kRoundingDigits - 1);
  exponent = std::atoi(buffer + 2 + (kRoundingDigits - 1) + 1);
  if (std::memcmp(digits + kPrintedDigits, "50000", kRoundingDigits - kPrintedDigits) == 0) {
    std::snprintf(buffer, sizeof buffer, "%.200e", magnitude);
    digits[0] = buffer[0];
    std::memcpy(digits + 1, buffer + 2, kRoundingDigits - 1);
    exponent = std::atoi(std::strchr(buffer, 'e') + 1);
  }
  const bool round_up = digits[kPrintedDigits] >= '5';
  // Half up to 8 significant digits.
  std::size_t kept = kPrintedDigits;
  if (round_up) {
    int i = kPrintedDigits - 1;
    while (i >= 0 && digits[i] == '9') {
      digits[i] = '0';
      --i;
    }
    if (i < 0) {
      digits[0] = '1';
      ++exponent;
    } else {
      ++digits[i];
    }
  }
  while (kept > 1 && digits[kept - 1] == '0')
    --kept;
  const std::string_view shown(digits, kept);

  std::string text = value < 0 ? "-" : "";
  if (exponent >= -4 && exponent <= 8) {
    if (exponent < 0) {
      text += '.';
      text.append(static_cast<std::size_t>(-exponent - 1), '0');
      text += shown;
    } else {
      const std::size_t whole = static_cast<std::size_t>(exponent) + 1;
      if (kept <= whole) {
        text += shown;
        text.append(whole - kept, '0');
      } else {
        text += shown.substr(0, whole);
        text += '.';
        text += shown.substr(whole);
      }
    }
    return text;
  }
  text += shown[0];
  if (kept > 1) {
    text += '.';
    text += shown.substr(1);
  }
  text += 'E';
  text += exponent < 0 ? '-' : '+';
  text += std::to_string(exponent < 0 ? -exponent : exponent);
  return text;
}

std::optional<Zx81Number> ParseZx81Number(std::string_view digits) {
  std::size_t i = 0;
  const std::size_t n = digits.size();
  const Float ten = FromInteger(10);
  Float x;
  bool any_digit = false;
  while (i < n && IsDigit(digits[i])) {
    x = Add(Multiply(x, ten), FromInteger(static_cast<std::uint32_t>(digits[i] - '0')));
    if (x.exponent > kHighestExponent)
      return std::nullopt;
    any_digit = true;
    ++i;
  }
  if (i < n && digits[i] == '.') {
    ++i;
    Float tenth = FromInteger(1);
    while (i < n && IsDigit(digits[i])) {
      tenth = Underflowed(Divide(tenth, ten));
      x = Add(x, Underflowed(
                     Multiply(FromInteger(static_cast<std::uint32_t>(digits[i] - '0')), tenth)));
      any_digit = true;
      ++i;
    }
  }
  if (!any_digit)
    return std::nullopt;
  if (i < n && digits[i] == 'E') {
    ++i;
    bool negative = false;
    if (i < n && (digits[i] == '+' || digits[i] == '-')) {
      negative = digits[i] == '-';
      ++i;
    }
    if (i == n || !IsDigit(digits[i]))
      return std::nullopt;
    long exponent = 0;
    while (i < n && IsDigit(digits[i])) {
      exponent = std::min(kExponentLimit, exponent * 10 + (digits[i] - '0'));
      ++i;
    }
    if (i != n)
      return std::nullopt;
    Float power = ten;
    while (exponent != 0 && !x.IsZero()) {
      if ((exponent & 1) != 0)
        x = negative ? Divide(x, power) : Multiply(x, power);
      if (x.exponent > kHighestExponent)
        return std::nullopt;
      x = Underflowed(x);
      exponent >>= 1;
      if (exponent != 0) {
        power = Multiply(power, power);
        if (power.exponent > kHighestExponent) {
          // A power this large overflows any nonzero number it multiplies
          // and takes any it divides below the smallest one.
          if (!negative)
            return std::nullopt;
          x = {};
        }
      }
    }
  }
  if (i != n)
    return std::nullopt;
  if (x.IsZero() || x.exponent < kLowestExponent)
    return Zx81Number{0, 0, 0, 0, 0};
  if (x.exponent > kHighestExponent)
    return std::nullopt;
  return Zx81Number{static_cast<std::uint8_t>(x.exponent + kExponentBias),
                    static_cast<std::uint8_t>((x.mantissa >> 24) & 0x7F),
                    static_cast<std::uint8_t>(x.mantissa >> 16),
                    static_cast<std::uint8_t>(x.mantissa >> 8),
                    static_cast<std::uint8_t>(x.mantissa)};
}

}  // namespace zx81

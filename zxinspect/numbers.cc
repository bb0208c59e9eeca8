#include "zxinspect/numbers.h"

#include <algorithm>

#include "zx80/number.h"
#include "zx81/number.h"
#include "zx81/number_literal.h"

namespace zxinspect {
namespace {

// The ZX81 code of the digit 0; 1 to 9 follow it.
constexpr std::uint8_t kDigitZero = 28;
// The ZX81 code of the decimal point.
constexpr std::uint8_t kPoint = 27;

zx81::Zx81Number FiveBytes(std::span<const std::uint8_t> bytes) {
  zx81::Zx81Number number{};
  std::copy_n(bytes.begin(), std::min<std::size_t>(bytes.size(), number.size()), number.begin());
  return number;
}

}  // namespace

double NumberValue(Machine machine, std::span<const std::uint8_t> bytes) {
  if (machine == Machine::kZx80)
    return zx80::Zx80IntegerValue(bytes);
  return zx81::Zx81NumberValue(FiveBytes(bytes));
}

std::string NumberText(Machine machine, std::span<const std::uint8_t> bytes) {
  if (machine == Machine::kZx80)
    return std::to_string(zx80::Zx80IntegerValue(bytes));
  return zx81::FormatZx81Number(FiveBytes(bytes));
}

std::optional<std::string> LiteralCharacters(std::span<const std::uint8_t> codes) {
  std::string text;
  for (const std::uint8_t code : codes) {
    if (code >= 28 && code <= 37)
      text += static_cast<char>('0' + (code - 28));
    else if (code == 27)
      text += '.';
    else if (code == 42)
      text += 'E';
    else if (code == 21)
      text += '+';
    else if (code == 22)
      text += '-';
    else
      return std::nullopt;
  }
  // No codes at all give an empty string, not nullopt, so HiddenNumberDiffers tests for that
  // apart.
  return text;
}

bool HiddenNumberDiffers(std::span<const std::uint8_t> text, std::span<const std::uint8_t> hidden) {
  // The number the ZX81 stores for the literal as it takes it while the
  // line is typed ("1E" is 1, "." is 0). Digits with at most one point
  // among them and no exponent (the most common literals) are read as they
  // stand, from a buffer of their own; NumberLiteralValue would read them
  // the same.
  constexpr std::size_t kPlainMost = 64;
  char plain[kPlainMost];
  std::size_t length = 0;
  int points = 0;
  bool digit = false;
  for (const std::uint8_t code : text) {
    if (length == kPlainMost)
      break;
    if (code >= kDigitZero && code <= kDigitZero + 9) {
      plain[length++] = static_cast<char>('0' + (code - kDigitZero));
      digit = true;
    } else if (code == kPoint && ++points == 1) {
      plain[length++] = '.';
    } else {
      break;
    }
  }
  std::optional<zx81::Zx81Number> read;
  if (digit && length == text.size()) {
    read = zx81::ParseZx81Number(std::string_view(plain, length));
  } else {
    const std::optional<std::string> characters = LiteralCharacters(text);
    if (!characters || characters->empty())
      return true;
    read = zx81::NumberLiteralValue(*characters);
  }
  if (!read)
    return true;
  const zx81::Zx81Number stored = FiveBytes(hidden);
  // The same bytes print the same; only other bytes need both texts.
  return *read != stored && zx81::FormatZx81Number(*read) != zx81::FormatZx81Number(stored);
}

}  // namespace zxinspect

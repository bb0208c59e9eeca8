#include "zx81/number_literal.h"

#include <string>

namespace zx81 {
namespace {

constexpr std::uint8_t kPlusCode = 21;
constexpr std::uint8_t kMinusCode = 22;
constexpr std::uint8_t kDotCode = 27;
constexpr std::uint8_t kZeroCode = 28;
constexpr std::uint8_t kLetterECode = 42;

// A literal's characters as ASCII: the code of each, or 0 for a code that
// is none of them.
char LiteralCharacter(std::uint8_t code) {
  if (code >= kZeroCode && code < kZeroCode + 10)
    return static_cast<char>('0' + (code - kZeroCode));
  switch (code) {
    case kDotCode:
      return '.';
    case kLetterECode:
      return 'E';
    case kPlusCode:
      return '+';
    case kMinusCode:
      return '-';
    default:
      return 0;
  }
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// The grammar over characters; `at(k)` is the k-th character, or 0 past
// the end.
template <typename At>
std::size_t Length(At at) {
  std::size_t k = 0;
  if (!IsDigit(at(0)) && at(0) != '.')
    return 0;
  while (IsDigit(at(k)))
    ++k;
  if (at(k) == '.') {
    ++k;
    while (IsDigit(at(k)))
      ++k;
  }
  if (at(k) == 'E') {
    ++k;
    if (at(k) == '+' || at(k) == '-')
      ++k;
    while (IsDigit(at(k)))
      ++k;
  }
  return k;
}

}  // namespace

std::size_t NumberLiteralLength(std::span<const std::uint8_t> codes) {
  return Length(
      [&](std::size_t k) { return k < codes.size() ? LiteralCharacter(codes[k]) : '\0'; });
}

std::size_t NumberLiteralTextLength(std::string_view text) {
  return Length([&](std::size_t k) {
    const char c = k < text.size() ? text[k] : '\0';
    return IsDigit(c) || c == '.' || c == 'E' || c == '+' || c == '-' ? c : '\0';
  });
}

std::optional<Zx81Number> NumberLiteralValue(std::string_view text) {
  if (text.empty() || NumberLiteralTextLength(text) != text.size())
    return std::nullopt;
  std::string digits(text);
  // An exponent without digits counts as 0.
  if (digits.back() == 'E')
    digits.pop_back();
  else if (digits.size() >= 2 && (digits.back() == '+' || digits.back() == '-') &&
           digits[digits.size() - 2] == 'E')
    digits.resize(digits.size() - 2);
  // A mantissa without digits ("." with or without an exponent) is 0.
  const std::size_t mantissa_end = digits.find('E');
  const std::string_view mantissa = std::string_view(digits).substr(0, mantissa_end);
  if (mantissa.find_first_of("0123456789") == std::string_view::npos)
    return Zx81Number{0, 0, 0, 0, 0};
  return ParseZx81Number(digits);
}

}  // namespace zx81

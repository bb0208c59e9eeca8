// The numbers of both machines as zxinspect shows them: the ZX81's
// five-byte floating-point form printed as the ZX81 prints it, the ZX80's
// 16-bit integers (low byte first, signed); and the test for a ZX81 number
// literal whose hidden form disagrees with its digits.
#ifndef ZXINSPECT_NUMBERS_H_
#define ZXINSPECT_NUMBERS_H_

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "zxinspect/image.h"

namespace zxinspect {

// The value of the number held in `bytes` (5 on the ZX81, 2 on the ZX80).
double NumberValue(Machine machine, std::span<const std::uint8_t> bytes);

// The text the machine prints for it ("1E+10", ".5", "-34").
std::string NumberText(Machine machine, std::span<const std::uint8_t> bytes);

// The characters of a ZX81 number literal's codes ("1.5E-3"), or nothing
// when a code is not part of one.
std::optional<std::string> LiteralCharacters(std::span<const std::uint8_t> codes);

// True when the literal's codes `text` and its hidden five bytes disagree:
// the ZX81 would print another number for the hidden form than for the
// digits as it takes them while the line is typed (zx81/number_literal.h:
// "1E" is 1, "." is 0), or the digits are no number it can read (none at
// all, or too large).
bool HiddenNumberDiffers(std::span<const std::uint8_t> text, std::span<const std::uint8_t> hidden);

}  // namespace zxinspect

#endif  // ZXINSPECT_NUMBERS_H_

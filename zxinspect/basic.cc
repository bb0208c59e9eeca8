#include "zxinspect/basic.h"

#include <array>
#include <string>

#include "zx80/basic.h"
#include "zx80/program.h"
#include "zx81/basic.h"
#include "zx81/program.h"
#include "zxinspect/numbers.h"
#include "zxinspect/text.h"

namespace zxinspect {
namespace {

constexpr std::uint8_t kZx80Rem = 254;

// ZX81 codes of a number literal's text.
bool IsDigit(std::uint8_t code) {
  return code >= 28 && code <= 37;
}
constexpr std::uint8_t kPoint = 27;
constexpr std::uint8_t kLetterE = 42;
constexpr std::uint8_t kPlus = 21;
constexpr std::uint8_t kMinus = 22;

// The first index of the number literal that ends at `mark` in `body`,
// looking no further back than `from`: digits and points, with an exponent
// "E", "E+" or "E-" after at least one of them.
std::size_t LiteralStart(std::span<const std::uint8_t> body, std::size_t from, std::size_t mark) {
  std::size_t i = mark;
  auto mantissa = [&](std::size_t at) {
    return at > from && (IsDigit(body[at - 1]) || body[at - 1] == kPoint);
  };
  while (i > from && IsDigit(body[i - 1]))
    --i;
  if (i > from && (body[i - 1] == kPlus || body[i - 1] == kMinus) && i - 1 > from &&
      body[i - 2] == kLetterE && mantissa(i - 2)) {
    i -= 2;
  } else if (i > from && body[i - 1] == kLetterE && mantissa(i - 1)) {
    i -= 1;
  }
  while (mantissa(i))
    --i;
  return i;
}

using zx::LineName;

// True when every code of a ZX81 line outside its hidden numbers shows as
// a character or a keyword: a line of BASIC, not machine code kept in a
// line (whose bytes 126 are no number marks).
bool IsBasicText(std::span<const std::uint8_t> body) {
  const std::array<bool, 256>& has_text = CodesWithText(Machine::kZx81);
  for (std::size_t i = 0; i < body.size(); ++i) {
    if (body[i] == zx81::ZX81_NUMBER_MARK)
      i += zx81::ZX81_NUMBER_LENGTH;
    else if (!has_text[body[i]])
      return false;
  }
  return true;
}

// The hidden numbers of a ZX81 line of BASIC that disagree with their
// digits.
void FindHiddenNumbers(const BasicLine& line, BasicArea& area, Problems& problems) {
  const std::span<const std::uint8_t> body = line.body;
  if (!IsBasicText(body))
    return;
  std::size_t run = 0;  // where the text after the last hidden number begins
  for (std::size_t i = 0; i < body.size(); ++i) {
    if (body[i] != zx81::ZX81_NUMBER_MARK)
      continue;
    const long mark = line.address + 4 + static_cast<long>(i);
    if (i + zx81::ZX81_NUMBER_LENGTH >= body.size()) {
      problems.push_back(LineName(line.number, line.address) + ": the number mark at " +
                         std::to_string(mark) + " is cut short by the end of the line");
      return;
    }
    const std::size_t start = LiteralStart(body, run, i);
    const std::span<const std::uint8_t> text = body.subspan(start, i - start);
    const std::span<const std::uint8_t> hidden = body.subspan(i + 1, zx81::ZX81_NUMBER_LENGTH);
    if (HiddenNumberDiffers(text, hidden))
      area.hidden_numbers.push_back({line.number, mark, text, hidden});
    i += zx81::ZX81_NUMBER_LENGTH;
    run = i + 1;
  }
}

// Notes the REM line as machine code when a code of its body has no text.
void FindMachineCode(Machine machine, const BasicLine& line, long body_address, BasicArea& area) {
  const std::span<const std::uint8_t> rest = line.body.subspan(1);
  const std::array<bool, 256>& has_text = CodesWithText(machine);
  for (const std::uint8_t code : rest) {
    if (!has_text[code]) {
      area.machine_code.push_back({line.number, body_address + 1, rest});
      return;
    }
  }
}

}  // namespace

bool IsRemLine(Machine machine, std::span<const std::uint8_t> body) {
  return !body.empty() && body[0] == (machine == Machine::kZx81 ? zx81::ZX81_REM : kZx80Rem);
}

BasicArea ReadBasic(Machine machine, const Memory& memory, long end, Problems& problems) {
  BasicArea area;
  area.start = machine == Machine::kZx81 ? zx81::ZX81_PROG_START : zx80::ZX80_PROG_START;
  area.end = end;
  if (machine == Machine::kZx81) {
    area.lines = zx81::ReadBasicLines(memory, end, problems, [&](const BasicLine& line) {
      if (IsRemLine(Machine::kZx81, line.body))
        FindMachineCode(Machine::kZx81, line,
                        line.address + static_cast<long>(zx81::ZX81_LINE_HEADER_SIZE), area);
      else
        FindHiddenNumbers(line, area, problems);
    });
  } else {
    area.lines = zx80::ReadBasicLines(memory, end, problems, [&](const BasicLine& line) {
      if (IsRemLine(Machine::kZx80, line.body))
        FindMachineCode(Machine::kZx80, line,
                        line.address + static_cast<long>(zx80::ZX80_LINE_NUMBER_SIZE), area);
    });
  }
  return area;
}

}  // namespace zxinspect

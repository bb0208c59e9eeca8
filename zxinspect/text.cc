#include "zxinspect/text.h"

#include "zx80/program.h"
#include "zx80/tokens.h"
#include "zx81/characters.h"
#include "zx81/program.h"
#include "zx81/tokens.h"

namespace zxinspect {
namespace {

constexpr std::string_view kNoText = "?";

std::string_view KeywordText(Machine machine, std::uint8_t code) {
  return machine == Machine::kZx81 ? Zx81KeywordText(code) : Zx80KeywordText(code);
}

std::string_view CharacterText(Machine machine, std::uint8_t code) {
  return machine == Machine::kZx81 ? Zx81CharacterUtf8(code) : Zx80CharacterUtf8(code);
}

}  // namespace

bool HasText(Machine machine, std::uint8_t code) {
  return IsCharacterCode(code) || !KeywordText(machine, code).empty();
}

std::string_view CodeText(Machine machine, std::uint8_t code) {
  const std::string_view text =
      IsCharacterCode(code) ? CharacterText(machine, code) : KeywordText(machine, code);
  return text.empty() ? kNoText : text;
}

void AppendCodesText(Machine machine, std::span<const std::uint8_t> codes, std::string& out) {
  bool inverse = false;
  for (const std::uint8_t code : codes) {
    // The ZX81's inverse graphics have characters of their own.
    const bool inverse_code = IsCharacterCode(code) && (code & 0x80) != 0 &&
                              !(machine == Machine::kZx81 && IsZx81Graphic(code));
    if (inverse_code != inverse) {
      out += inverse_code ? kInverseOn : kInverseOff;
      inverse = inverse_code;
    }
    out += CodeText(machine, code);
  }
  if (inverse)
    out += kInverseOff;
}

void AppendLineText(Machine machine, std::span<const std::uint8_t> body, std::string& out) {
  const bool zx81 = machine == Machine::kZx81;
  if (zx81 && !body.empty() && body[0] == ZX81_REM) {
    AppendCodesText(machine, body, out);
    return;
  }
  const std::uint8_t mark = zx81 ? ZX81_NUMBER_MARK : ZX80_SKIP_MARK;
  const std::size_t skip = zx81 ? ZX81_NUMBER_LENGTH : ZX80_SKIP_LENGTH;
  std::size_t from = 0;
  for (std::size_t i = 0; i < body.size(); ++i) {
    if (body[i] != mark)
      continue;
    AppendCodesText(machine, body.subspan(from, i - from), out);
    i += skip;
    from = i + 1 < body.size() ? i + 1 : body.size();
  }
  if (from < body.size())
    AppendCodesText(machine, body.subspan(from), out);
}

void AppendNameText(Machine machine, std::span<const std::uint8_t> name, std::string& out) {
  for (const std::uint8_t code : name)
    out += CodeText(machine, code);
}

}  // namespace zxinspect

#include "zxinspect/text.h"

#include <algorithm>
#include <array>
#include <cstring>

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

// What one code shows: its text and whether it is shown in inverse video.
// The text lies in a block of a fixed size, so that it is copied in one
// move whatever its length.
struct CodeEntry {
  char bytes[16] = {};
  std::uint8_t size = 0;
  bool inverse = false;
  bool has_text = false;

  std::string_view text() const { return std::string_view(bytes, size); }
};

using CodeTable = std::array<CodeEntry, 256>;

// `dump`: every code that is no character shows as ".".
CodeTable BuildTable(Machine machine, bool dump) {
  CodeTable table;
  for (int i = 0; i < 256; ++i) {
    const std::uint8_t code = static_cast<std::uint8_t>(i);
    CodeEntry& entry = table[static_cast<std::size_t>(i)];
    const std::string_view text =
        IsCharacterCode(code) ? CharacterText(machine, code) : KeywordText(machine, code);
    entry.has_text = !text.empty();
    std::string_view shown = text.empty() ? kNoText : text;
    if (dump && !IsCharacterCode(code))
      shown = ".";
    std::memcpy(entry.bytes, shown.data(), std::min(shown.size(), sizeof entry.bytes));
    entry.size = static_cast<std::uint8_t>(std::min(shown.size(), sizeof entry.bytes));
    // The ZX81's inverse graphics have characters of their own.
    entry.inverse = IsCharacterCode(code) && (code & 0x80) != 0 &&
                    !(machine == Machine::kZx81 && IsZx81Graphic(code));
  }
  return table;
}

// Built once, on the first use.
const CodeTable& Table(Machine machine, bool dump = false) {
  static const CodeTable zx81 = BuildTable(Machine::kZx81, false);
  static const CodeTable zx80 = BuildTable(Machine::kZx80, false);
  static const CodeTable zx81_dump = BuildTable(Machine::kZx81, true);
  static const CodeTable zx80_dump = BuildTable(Machine::kZx80, true);
  if (machine == Machine::kZx81)
    return dump ? zx81_dump : zx81;
  return dump ? zx80_dump : zx80;
}

}  // namespace

bool HasText(Machine machine, std::uint8_t code) {
  return Table(machine)[code].has_text;
}

std::string_view CodeText(Machine machine, std::uint8_t code) {
  return Table(machine)[code].text();
}

namespace {

// The most bytes one code can add: an inverse sequence and its text (a
// keyword of up to 10 characters, a character of up to 4 UTF-8 bytes).
constexpr std::size_t kMostPerCode = 4 + 10;

// Appends the texts of `codes` from `table`, inverse runs between
// kInverseOn and kInverseOff. Writes each text in one move of its block:
// this is the hot path of a report.
void AppendTexts(const CodeTable& table, std::span<const std::uint8_t> codes, std::string& out) {
  // The text is made in a small block that is appended whenever it could
  // fill up, with room for the last entry's whole move.
  constexpr std::size_t kChunk = 1024;
  char block[kChunk * kMostPerCode + 2 * sizeof(CodeEntry)];
  char* at = block;
  bool inverse = false;
  std::size_t in_block = 0;
  for (const std::uint8_t code : codes) {
    const CodeEntry& entry = table[code];
    if (entry.inverse != inverse) {
      std::memcpy(at, entry.inverse ? kInverseOn.data() : kInverseOff.data(), 4);
      at += 4;
      inverse = entry.inverse;
    }
    std::memcpy(at, entry.bytes, sizeof entry.bytes);
    at += entry.size;
    if (++in_block == kChunk) {
      out.append(block, static_cast<std::size_t>(at - block));
      at = block;
      in_block = 0;
    }
  }
  if (inverse) {
    std::memcpy(at, kInverseOff.data(), 4);
    at += 4;
  }
  out.append(block, static_cast<std::size_t>(at - block));
}

}  // namespace

void AppendCodesText(Machine machine, std::span<const std::uint8_t> codes, std::string& out) {
  AppendTexts(Table(machine), codes, out);
}

void AppendCharactersText(Machine machine, std::span<const std::uint8_t> codes, std::string& out) {
  AppendTexts(Table(machine, true), codes, out);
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

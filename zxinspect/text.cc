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

// The most bytes of one code's text: a keyword of up to 10 characters, a
// character of up to 4 UTF-8 bytes.
constexpr std::size_t kMostText = 10;
// The most bytes one code can add: an inverse sequence and its text.
constexpr std::size_t kMostPerCode = 4 + kMostText;

// What one code shows: its text and whether it is shown in inverse video,
// in 16 bytes, so that the text is copied in one move whatever its length.
struct alignas(16) CodeEntry {
  char bytes[14] = {};
  std::uint8_t size = 0;
  bool inverse = false;

  std::string_view text() const { return std::string_view(bytes, size); }
};
static_assert(sizeof(CodeEntry) == 16 && kMostText <= sizeof CodeEntry{}.bytes);

struct CodeTable {
  std::array<CodeEntry, 256> entries;
  // True for a code with a text of its own (a character or a keyword).
  std::array<bool, 256> has_text;
};

// `dump`: every code that is no character shows as ".".
CodeTable BuildTable(Machine machine, bool dump) {
  CodeTable table;
  for (int i = 0; i < 256; ++i) {
    const std::uint8_t code = static_cast<std::uint8_t>(i);
    CodeEntry& entry = table.entries[code];
    const std::string_view text =
        IsCharacterCode(code) ? CharacterText(machine, code) : KeywordText(machine, code);
    table.has_text[code] = !text.empty();
    std::string_view shown = text.empty() ? kNoText : text;
    if (dump && !IsCharacterCode(code))
      shown = ".";
    shown = shown.substr(0, kMostText);
    std::memcpy(entry.bytes, shown.data(), shown.size());
    entry.size = static_cast<std::uint8_t>(shown.size());
    // The ZX81's inverse graphics have characters of their own.
    entry.inverse = IsCharacterCode(code) && (code & 0x80) != 0 &&
                    !(machine == Machine::kZx81 && IsZx81Graphic(code));
  }
  return table;
}

// Each built once, on its first use.
const CodeTable& Table(Machine machine, bool dump = false) {
  if (machine == Machine::kZx81) {
    if (dump) {
      static const CodeTable zx81_dump = BuildTable(Machine::kZx81, true);
      return zx81_dump;
    }
    static const CodeTable zx81 = BuildTable(Machine::kZx81, false);
    return zx81;
  }
  if (dump) {
    static const CodeTable zx80_dump = BuildTable(Machine::kZx80, true);
    return zx80_dump;
  }
  static const CodeTable zx80 = BuildTable(Machine::kZx80, false);
  return zx80;
}

}  // namespace

const std::array<bool, 256>& CodesWithText(Machine machine) {
  return Table(machine).has_text;
}

bool HasText(Machine machine, std::uint8_t code) {
  return CodesWithText(machine)[code];
}

std::string_view CodeText(Machine machine, std::uint8_t code) {
  return Table(machine).entries[code].text();
}

namespace {

// Appends the texts of `codes` from `table`, inverse runs between
// kInverseOn and kInverseOff. Writes each entry in one move: this is the
// hot path of a report.
void AppendTexts(const CodeTable& table, std::span<const std::uint8_t> codes, std::string& out) {
  // The text is made in a small block, appended after each chunk of codes;
  // the block has room for the last entry's whole move.
  constexpr std::size_t kChunk = 512;
  char block[kChunk * kMostPerCode + sizeof(CodeEntry) + 4];
  const CodeEntry* entries = table.entries.data();
  const std::uint8_t* code = codes.data();
  const std::uint8_t* const end = code + codes.size();
  bool inverse = false;
  do {
    const std::uint8_t* const chunk_end =
        code + std::min<std::size_t>(kChunk, static_cast<std::size_t>(end - code));
    char* at = block;
    for (; code < chunk_end; ++code) {
      const CodeEntry& entry = entries[*code];
      if (entry.inverse != inverse) [[unlikely]] {
        std::memcpy(at, entry.inverse ? kInverseOn.data() : kInverseOff.data(), 4);
        at += 4;
        inverse = entry.inverse;
      }
      std::memcpy(at, &entry, sizeof entry);
      at += entry.size;
    }
    if (code == end && inverse) {
      std::memcpy(at, kInverseOff.data(), 4);
      at += 4;
    }
    out.append(block, static_cast<std::size_t>(at - block));
  } while (code < end);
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

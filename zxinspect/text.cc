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
  return machine == Machine::kZx81 ? zx81::Zx81KeywordText(code) : zx80::Zx80KeywordText(code);
}

std::string_view CharacterText(Machine machine, std::uint8_t code) {
  return machine == Machine::kZx81 ? zx81::Zx81CharacterUtf8(code) : zx80::Zx80CharacterUtf8(code);
}

// The most bytes of one code's text: a keyword of up to 10 characters, a
// character of up to 4 UTF-8 bytes.
constexpr std::size_t kMostText = 10;
// The most bytes one code can add: an inverse sequence and its text.
constexpr std::size_t kMostPerCode = 4 + kMostText;
static_assert(kCodeRoom >= kMostPerCode + 4);  // and the closing sequence of a run

// What one code shows: its text and whether it is shown in inverse video,
// in 16 bytes, so that the text is copied in one move whatever its length.
struct alignas(16) CodeEntry {
  char bytes[14] = {};
  std::uint8_t size = 0;
  bool inverse = false;
};
static_assert(sizeof(CodeEntry) == 16 && kMostText <= sizeof CodeEntry{}.bytes);

struct CodeTable {
  std::array<CodeEntry, 256> entries;
  // True for a code with a text of its own (a character or a keyword).
  std::array<bool, 256> has_text;
};

CodeTable BuildTable(Machine machine) {
  CodeTable table;
  for (int i = 0; i < 256; ++i) {
    const std::uint8_t code = static_cast<std::uint8_t>(i);
    CodeEntry& entry = table.entries[code];
    const std::string_view text =
        IsCharacterCode(code) ? CharacterText(machine, code) : KeywordText(machine, code);
    table.has_text[code] = !text.empty();
    const std::string_view shown = (text.empty() ? kNoText : text).substr(0, kMostText);
    std::memcpy(entry.bytes, shown.data(), shown.size());
    entry.size = static_cast<std::uint8_t>(shown.size());
    // The ZX81's inverse graphics have characters of their own.
    entry.inverse = IsCharacterCode(code) && (code & 0x80) != 0 &&
                    !(machine == Machine::kZx81 && zx81::IsZx81Graphic(code));
  }
  return table;
}

// The table of a dump's character column: `table` with every code that is
// no character shown as ".".
CodeTable DumpTable(const CodeTable& table) {
  CodeTable dump = table;
  for (int i = 0; i < 256; ++i) {
    if (!IsCharacterCode(static_cast<std::uint8_t>(i)))
      dump.entries[static_cast<std::size_t>(i)] = CodeEntry{{'.'}, 1, false};
  }
  return dump;
}

// Each built once, on its first use.
const CodeTable& Table(Machine machine, bool dump = false) {
  if (machine == Machine::kZx81) {
    static const CodeTable zx81 = BuildTable(Machine::kZx81);
    if (dump) {
      static const CodeTable zx81_dump = DumpTable(zx81);
      return zx81_dump;
    }
    return zx81;
  }
  static const CodeTable zx80 = BuildTable(Machine::kZx80);
  if (dump) {
    static const CodeTable zx80_dump = DumpTable(zx80);
    return zx80_dump;
  }
  return zx80;
}

}  // namespace

const std::array<bool, 256>& CodesWithText(Machine machine) {
  return Table(machine).has_text;
}

bool HasText(Machine machine, std::uint8_t code) {
  return CodesWithText(machine)[code];
}

namespace {

// Writes the texts of `codes` from `table` at `at`, inverse runs between
// kInverseOn and kInverseOff; the end. Writes each entry in one move: this
// is the hot path of a report.
char* PutTexts(const CodeTable& table, std::span<const std::uint8_t> codes, char* at) {
  const CodeEntry* const entries = table.entries.data();
  bool inverse = false;
  for (const std::uint8_t code : codes) {
    const CodeEntry& entry = entries[code];
    if (entry.inverse != inverse) [[unlikely]] {
      std::memcpy(at, entry.inverse ? kInverseOn.data() : kInverseOff.data(), 4);
      at += 4;
      inverse = entry.inverse;
    }
    std::memcpy(at, &entry, sizeof entry);
    at += entry.size;
  }
  if (inverse) {
    std::memcpy(at, kInverseOff.data(), 4);
    at += 4;
  }
  return at;
}

// Appends what `put` writes, at most `room` bytes, to `out`.
template <typename Put>
void AppendPut(std::string& out, std::size_t room, Put put) {
  const std::size_t size = out.size();
  out.resize(size + room);
  out.resize(static_cast<std::size_t>(put(out.data() + size) - out.data()));
}

}  // namespace

char* PutCodesText(Machine machine, std::span<const std::uint8_t> codes, char* at) {
  return PutTexts(Table(machine), codes, at);
}

char* PutCharactersText(Machine machine, std::span<const std::uint8_t> codes, char* at) {
  return PutTexts(Table(machine, true), codes, at);
}

char* PutLineText(Machine machine, std::span<const std::uint8_t> body, char* at) {
  const bool zx81 = machine == Machine::kZx81;
  const CodeTable& table = Table(machine);
  if (zx81 && !body.empty() && body[0] == zx81::ZX81_REM)
    return PutTexts(table, body, at);
  const std::uint8_t mark = zx81 ? zx81::ZX81_NUMBER_MARK : zx80::ZX80_SKIP_MARK;
  const std::size_t skip = zx81 ? zx81::ZX81_NUMBER_LENGTH : zx80::ZX80_SKIP_LENGTH;
  std::size_t from = 0;
  for (std::size_t i = 0; i < body.size(); ++i) {
    if (body[i] != mark)
      continue;
    at = PutTexts(table, body.subspan(from, i - from), at);
    i += skip;
    from = i + 1 < body.size() ? i + 1 : body.size();
  }
  if (from < body.size())
    at = PutTexts(table, body.subspan(from), at);
  return at;
}

char* PutNameText(Machine machine, std::span<const std::uint8_t> name, char* at) {
  const CodeTable& table = Table(machine);
  for (const std::uint8_t code : name) {
    const CodeEntry& entry = table.entries[code];
    std::memcpy(at, &entry, sizeof entry);
    at += entry.size;
  }
  return at;
}

void AppendCodesText(Machine machine, std::span<const std::uint8_t> codes, std::string& out) {
  AppendPut(out, CodesTextRoom(codes.size()),
            [&](char* at) { return PutCodesText(machine, codes, at); });
}

void AppendLineText(Machine machine, std::span<const std::uint8_t> body, std::string& out) {
  AppendPut(out, CodesTextRoom(body.size()),
            [&](char* at) { return PutLineText(machine, body, at); });
}

void AppendNameText(Machine machine, std::span<const std::uint8_t> name, std::string& out) {
  AppendPut(out, CodesTextRoom(name.size()),
            [&](char* at) { return PutNameText(machine, name, at); });
}

}  // namespace zxinspect

#include "zxbasic/notations/notations.h"

#include <array>
#include <cctype>
#include <variant>

#include "zx81/tokens.h"
#include "zxbasic/notations/dialect.h"
#include "zxbasic/text_form.h"

namespace notations {
namespace {

constexpr std::array<Notation, 8> kAll = {
    Notation::kZxbasic,  Notation::kZxText2P, Notation::kT2P, Notation::kZmakebas,
    Notation::kZx81Tape, Notation::kBastop,   Notation::kB81, Notation::kMagazine};

}  // namespace

std::string_view NotationName(Notation notation) {
  switch (notation) {
    case Notation::kZxbasic:
      return "zxbasic";
    case Notation::kZxText2P:
      return "zxtext2p";
    case Notation::kT2P:
      return "t2p";
    case Notation::kZmakebas:
      return "zmakebas";
    case Notation::kZx81Tape:
      return "zx81tape";
    case Notation::kBastop:
      return "bastop";
    case Notation::kB81:
      return "b81";
    case Notation::kMagazine:
      return "magazine";
  }
  return "";
}

std::optional<Notation> NotationFromName(std::string_view name) {
  for (Notation notation : kAll) {
    const std::string_view known = NotationName(notation);
    if (known.size() != name.size())
      continue;
    bool same = true;
    for (std::size_t i = 0; i < name.size(); ++i)
      same = same && std::tolower(static_cast<unsigned char>(name[i])) == known[i];
    if (same)
      return notation;
  }
  return std::nullopt;
}

std::span<const Notation> AllNotations() {
  return kAll;
}

namespace {

bool IsHex(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

// The marks of each notation found in a text.
struct Marks {
  bool bang = false;           // #!basic-start, #!dfile, #!basic-vars, #!system-vars
  bool bracket_codes = false;  // [digits] or [KEYWORD] in a line
  bool decompile = false;      // #SYSVARS=\.., #D_FILE=, #WORKSPACE=, #ASM
  bool tape = false;           // #SYSVARS=0x.., #DFILE=, #AUTOSTART_LINE=
  bool t2p = false;            // #AUTOSTART=, #INCREMENT=, #REMINVERT=, #FAST=, #VARS
  bool zmakebas = false;       // \{n}, a backtick, \!: \!. \!' \|
  bool hex = false;            // \nn, a raw byte A3
  bool zxtext2p = false;       // %c or a graphic escape
  bool inline_hash = false;    // a # inside a line of the program
  bool zxbasic = false;        // \x, \[, \{ with no code, UTF-8 graphics
  bool batch = false;          // a batch file that calls t2p on itself
};

Marks FindMarks(std::string_view text) {
  Marks m;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos)
      end = text.size();
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t'))
      line.remove_prefix(1);
    if (line.empty())
      continue;
    if (line[0] == '#') {
      const std::string_view rest = line.substr(1);
      if (StartsWith(rest, "!basic-start") || StartsWith(rest, "!dfile") ||
          StartsWith(rest, "!basic-vars") || StartsWith(rest, "!system-vars"))
        m.bang = true;
      if (StartsWith(rest, "SYSVARS=\\") || StartsWith(rest, "D_FILE=") ||
          StartsWith(rest, "WORKSPACE=") || StartsWith(rest, "ASM"))
        m.decompile = true;
      if (StartsWith(rest, "SYSVARS=0x") || StartsWith(rest, "DFILE=") ||
          StartsWith(rest, "AUTOSTART_LINE="))
        m.tape = true;
      if (StartsWith(rest, "AUTOSTART=") || StartsWith(rest, "INCREMENT=") ||
          StartsWith(rest, "REMINVERT=") || StartsWith(rest, "FAST=") || StartsWith(rest, "VARS"))
        m.t2p = true;
      continue;
    }
    std::string lower;
    for (char c : line)
      lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower.find("%0") != std::string::npos && lower.find("t2p") != std::string::npos)
      m.batch = true;
    bool in_string = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
      const char c = line[i];
      const auto at = [&](std::size_t k) { return i + k < line.size() ? line[i + k] : '\0'; };
      const auto byte = static_cast<unsigned char>(c);
      if (c == '"')
        in_string = !in_string;
      if (c == '`')
        m.zmakebas = true;
      if (c == '#' && !in_string && (i == 0 || line[i - 1] != '\\') &&
          !(i >= 2 && line[i - 2] == '\\'))
        m.inline_hash = true;
      if (byte == 0xA3 && (i == 0 || static_cast<unsigned char>(line[i - 1]) != 0xC2))
        m.hex = true;
      if (byte >= 0xE2)
        m.zxbasic = true;  // the block graphics of zxbasic's text are three or four UTF-8 bytes
      if (c == '%' && at(1) != '\0')
        m.zxtext2p = true;
      if (c == '[') {
        const std::size_t close = line.find(']', i + 1);
        if (close != std::string_view::npos && close > i + 1) {
          const std::string_view inside = line.substr(i + 1, close - i - 1);
          bool digits = true;
          bool word = true;
          for (char k : inside) {
            digits = digits && k >= '0' && k <= '9';
            word = word && ((k >= 'A' && k <= 'Z') || (k >= 'a' && k <= 'z') || k == '$');
          }
          if (digits || (word && zx81::Zx81KeywordByName(std::string(inside)).has_value()) ||
              inside[0] == '#' || inside[0] == '!')
            m.bracket_codes = true;
        }
      }
      if (c != '\\')
        continue;
      const char a = at(1);
      const char b = at(2);
      if (a == '{') {
        if ((b >= '0' && b <= '9'))
          m.zmakebas = true;
        else
          m.zxbasic = true;
      } else if (a == 'x' && IsHex(b) && IsHex(at(3)) && !(b >= 'a' && b <= 'f')) {
        m.zxbasic = true;
      } else if (a == '[') {
        m.zxbasic = true;
      } else if ((a == '!' && (b == ':' || b == '.' || b == '\'')) || a == '|') {
        m.zmakebas = true;
      } else if (IsHex(a) && IsHex(b)) {
        m.hex = true;
      } else if (GraphicCode(GraphicTable::kZxText2P, a, b)) {
        m.zxtext2p = true;
      }
      if (a == '\\') {
        m.zmakebas = true;  // \\ is the pound sign there
        ++i;
      }
    }
  }
  return m;
}

// Of `candidates`, the one to read the text with: the first that reads it
// when all that read it read it the same; otherwise none, and the ones
// that read it differently.
Detection Choose(std::vector<Notation> candidates, std::string_view text) {
  std::vector<Notation> reading;
  std::vector<Translated> results;
  for (Notation n : candidates) {
    Translated t = Translate(n, text);
    if (t.errors.empty()) {
      reading.push_back(n);
      results.push_back(std::move(t));
    }
  }
  if (reading.empty())
    return {candidates.front(), {}};
  for (std::size_t k = 1; k < results.size(); ++k) {
    if (results[k].program != results[0].program || results[k].autorun != results[0].autorun)
      return {std::nullopt, reading};
  }
  return {reading.front(), {}};
}

// The lines of a text when every line of it reads as zxbasic's own text.
std::optional<std::vector<Line>> ZxbasicLines(std::string_view text) {
  // zxbasic's text ends each line with a line feed, the last one too.
  if (text.empty() || text.back() != '\n')
    return std::nullopt;
  std::vector<Line> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos)
      end = text.size();
    const std::string_view line = text.substr(start, end - start);
    start = end + 1;
    if (line.empty())
      continue;
    auto parsed = ParseBasicLine(line);
    auto* basic = std::get_if<BasicLine>(&parsed);
    if (basic == nullptr)
      return std::nullopt;
    lines.push_back({basic->number, std::move(basic->body)});
  }
  if (lines.empty())
    return std::nullopt;
  return lines;
}

}  // namespace

namespace {

Detection DetectNotation(std::string_view extension, bool b81_name, std::string_view text) {
  // EightyOne's ZX80 listing (zxbasic's own text and the others are ZX81's).
  if (extension == "b80")
    return {Notation::kB81, {}};
  const Marks m = FindMarks(text);
  // zxbasic's own text first. Only zmakebas's \{n} can stand in it too
  // (\{1} is an inverse 1 there, the code 1 in zmakebas).
  if (const auto own = ZxbasicLines(text)) {
    if (m.zmakebas) {
      const Translated t = Translate(Notation::kZmakebas, text);
      if (t.errors.empty() && t.program != *own)
        return {std::nullopt, {Notation::kZxbasic, Notation::kZmakebas}};
    }
    // Plain text (no escape of zxbasic's) reads the same as magazine text
    // unless it has blanks in the code, which zxbasic keeps as blank codes.
    if (!m.zxbasic) {
      const Translated t = Translate(Notation::kMagazine, text);
      if (t.errors.empty() && t.program != *own)
        return {std::nullopt, {Notation::kZxbasic, Notation::kMagazine}};
    }
    return {Notation::kZxbasic, {}};
  }
  if (m.zxbasic && !m.zxtext2p && !m.hex && !m.zmakebas && !m.bang)
    return {Notation::kZxbasic, {}};
  if (m.decompile || m.tape)
    return {Notation::kZx81Tape, {}};
  if (m.bang || m.bracket_codes) {
    if (b81_name || (m.hex && !m.bracket_codes))
      return {Notation::kB81, {}};
    return {Notation::kBastop, {}};
  }
  if (m.t2p)
    return Choose({Notation::kT2P, Notation::kZx81Tape}, text);
  if (m.zmakebas)
    return {Notation::kZmakebas, {}};
  if (b81_name)
    return {Notation::kB81, {}};
  if (extension == "bat" && m.batch)
    return {Notation::kT2P, {}};
  if (m.hex)
    return Choose({Notation::kT2P, Notation::kB81}, text);
  if (m.inline_hash)
    return Choose({Notation::kBastop, Notation::kZx81Tape}, text);
  if (m.zxtext2p)
    return {Notation::kZxText2P, {}};
  // No marks: only blanks in the code (kept by EightyOne, dropped by the
  // others) could differ, and EightyOne is told by its extension or its
  // directives: plain magazine text.
  return {Notation::kMagazine, {}};
}

}  // namespace

Detection Detect(std::string_view file_name, std::string_view whole_text) {
  // The notation of a text larger than any program is told from its start
  // (reading it then fails on its size).
  constexpr std::size_t kSample = 1u << 20;
  std::string_view text = whole_text;
  if (text.size() > kSample) {
    text = text.substr(0, kSample);
    const std::size_t last = text.rfind('\n');
    if (last != std::string_view::npos)
      text = text.substr(0, last + 1);
  }
  std::string extension;
  const std::size_t dot = file_name.rfind('.');
  const std::size_t slash = file_name.rfind('/');
  if (dot != std::string_view::npos && (slash == std::string_view::npos || dot > slash)) {
    for (char c : file_name.substr(dot + 1))
      extension += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  const bool b81_name = extension == "b81" || extension == "b80";
  Detection detection = DetectNotation(extension, b81_name, text);
  if (extension == "b80")
    detection.machine = Machine::kZx80;
  return detection;
}

}  // namespace notations

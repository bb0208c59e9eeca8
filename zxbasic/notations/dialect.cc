#include "zxbasic/notations/dialect.h"

#include <array>

namespace notations {
namespace {

Dialect MakeZxText2P() {
  Dialect d;
  d.notation = Notation::kZxText2P;
  d.labels = true;
  d.step = 2;
  return d;
}

Dialect MakeT2P() {
  Dialect d;
  d.notation = Notation::kT2P;
  d.hex_escapes = true;
  d.labels = true;
  d.address_labels = true;
  d.t2p_pragmas = true;
  d.max_line = 16383;
  return d;
}

Dialect MakeZx81Tape() {
  Dialect d;
  d.notation = Notation::kZx81Tape;
  d.hex_escapes = true;
  d.labels = true;
  d.address_labels = true;
  d.t2p_pragmas = true;
  d.tape_pragmas = true;
  d.trailing_comments = true;
  d.hex_numbers = true;
  return d;
}

Dialect MakeZmakebas() {
  Dialect d;
  d.notation = Notation::kZmakebas;
  d.graphics = GraphicTable::kZmakebas;
  d.percent_inverse = false;
  d.zmakebas_escapes = true;
  d.labels = true;
  d.labels_case_sensitive = true;
  d.labels_in_strings = true;
  d.step = 2;
  return d;
}

Dialect MakeBastop() {
  Dialect d;
  d.notation = Notation::kBastop;
  d.bastop_escapes = true;
  d.bang_directives = true;
  return d;
}

Dialect MakeB81() {
  Dialect d;
  d.notation = Notation::kB81;
  d.keeps_blanks = true;
  d.strips_trailing_blanks = false;
  d.hex_escapes = true;
  d.labels = true;
  d.bang_directives = true;
  return d;
}

Dialect MakeMagazine() {
  Dialect d;
  d.notation = Notation::kMagazine;
  d.percent_inverse = false;
  // A REM's last blanks are the REM's (blanks elsewhere at a line's end
  // are dropped with the code's other blanks).
  d.strips_trailing_blanks = false;
  return d;
}

// The ZX81 characters 0..63 as ASCII; '\0' where a code has none.
constexpr char kAsciiChars[] =
    " \0\0\0\0\0\0\0\0\0\0\"\0$:?()><=+-*/;,.0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr std::string_view kAscii(kAsciiChars, sizeof kAsciiChars - 1);
static_assert(kAscii.size() == 64);

struct GraphicRow {
  std::uint8_t code;
  std::string_view zxtext2p;
  std::string_view zmakebas;
};

// The graphic escapes of both tables. The greys differ; the quadrant
// graphics are the same in both.
constexpr std::array<GraphicRow, 22> kGraphics = {{
    {0x00, "  ", "  "}, {0x01, "' ", "' "}, {0x02, " '", " '"}, {0x03, "''", "''"},
    {0x04, ". ", ". "}, {0x05, ": ", ": "}, {0x06, ".'", ".'"}, {0x07, ":'", ":'"},
    {0x08, "##", "!:"}, {0x09, ",,", "!."}, {0x0A, "~~", "!'"}, {0x80, "::", "::"},
    {0x81, ".:", ".:"}, {0x82, ":.", ":."}, {0x83, "..", ".."}, {0x84, "':", "':"},
    {0x85, " :", " :"}, {0x86, "'.", "'."}, {0x87, " .", " ."}, {0x88, "@@", "|:"},
    {0x89, ";;", "|."}, {0x8A, "!!", "|'"},
}};

}  // namespace

const Dialect& DialectOf(Notation notation) {
  static const std::array<Dialect, 8> dialects = {
      MakeMagazine(), MakeZxText2P(), MakeT2P(), MakeZmakebas(),
      MakeZx81Tape(), MakeBastop(),   MakeB81(), MakeMagazine(),
  };
  return dialects[static_cast<std::size_t>(notation)];
}

std::optional<std::uint8_t> AsciiCode(char c) {
  if (c >= 'a' && c <= 'z')
    c = static_cast<char>(c - 'a' + 'A');
  if (c == '\0')
    return std::nullopt;
  const std::size_t at = kAscii.find(c);
  if (at == std::string_view::npos)
    return std::nullopt;
  return static_cast<std::uint8_t>(at);
}

char CodeAscii(std::uint8_t code) {
  return code < kAscii.size() ? kAscii[code] : '\0';
}

std::optional<std::uint8_t> GraphicCode(GraphicTable table, char first, char second) {
  for (const GraphicRow& row : kGraphics) {
    const std::string_view escape = table == GraphicTable::kZxText2P ? row.zxtext2p : row.zmakebas;
    if (escape[0] == first && escape[1] == second)
      return row.code;
  }
  return std::nullopt;
}

std::string_view GraphicEscape(GraphicTable table, std::uint8_t code) {
  for (const GraphicRow& row : kGraphics) {
    if (row.code == code)
      return table == GraphicTable::kZxText2P ? row.zxtext2p : row.zmakebas;
  }
  return {};
}

}  // namespace notations

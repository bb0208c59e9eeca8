// Write: a program's lines in a foreign notation, refused where the
// notation cannot carry them; every text written is read back and must
// give the same lines.
#include <string>
#include <variant>
#include <vector>

#include "zx81/number.h"
#include "zx81/tokens.h"
#include "zxbasic/notations/dialect.h"
#include "zxbasic/notations/notations.h"
#include "zxbasic/text_form.h"

namespace notations {
namespace {

// The number functions are in namespace zx81 (or global in older trees).
using namespace zx81;  // NOLINT

constexpr std::uint8_t kBlank = 0x00;
constexpr std::uint8_t kQuote = 0x0B;
constexpr std::uint8_t kPound = 0x0C;
constexpr std::uint8_t kNumberMark = 0x7E;
constexpr std::uint8_t kQuoteImage = 0xC0;
constexpr std::uint8_t kInverse = 0x80;
constexpr std::uint8_t kRemCode = 0xEA;
constexpr std::size_t kHiddenBytes = 5;

std::string Hex2(std::uint8_t code) {
  constexpr char kDigits[] = "0123456789ABCDEF";
  return {kDigits[code >> 4], kDigits[code & 15]};
}

bool IsDigitCode(std::uint8_t code) {
  return code >= 0x1C && code <= 0x25;
}

bool IsLetterCode(std::uint8_t code) {
  return code >= 0x26 && code <= 0x3F;
}

constexpr std::uint8_t kPoint = 0x1B;
constexpr std::uint8_t kLetterE = 0x2A;
constexpr std::uint8_t kPlus = 0x15;
constexpr std::uint8_t kMinus = 0x16;

// The end of the number literal's characters that start at `i`: digits,
// a point and digits, an exponent E with a sign and digits (as the reader
// takes them).
std::size_t LiteralEnd(const std::vector<std::uint8_t>& body, std::size_t i) {
  std::size_t j = i;
  while (j < body.size() && IsDigitCode(body[j]))
    ++j;
  if (j < body.size() && body[j] == kPoint) {
    ++j;
    while (j < body.size() && IsDigitCode(body[j]))
      ++j;
  }
  if (j < body.size() && body[j] == kLetterE) {
    std::size_t k = j + 1;
    if (k < body.size() && (body[k] == kPlus || body[k] == kMinus))
      ++k;
    if (k < body.size() && IsDigitCode(body[k])) {
      while (k < body.size() && IsDigitCode(body[k]))
        ++k;
      j = k;
    }
  }
  return j;
}

constexpr std::uint8_t kThenCode = 0xDE;

// Whether the name whose letters start at body[i] would be read as a
// keyword: its letters (with a $ after them) are a keyword's word, or,
// where a statement starts, they begin with a command's word.
bool NameReadsAsKeyword(const std::vector<std::uint8_t>& body, std::size_t i,
                        bool statement_start) {
  std::string word;
  std::size_t j = i;
  while (j < body.size() && IsLetterCode(body[j]))
    word += CodeAscii(body[j++]);
  const bool dollar = j < body.size() && body[j] == 0x0D;
  for (int c = 64; c < 256; ++c) {
    const auto code = static_cast<std::uint8_t>(c);
    const std::string_view name = Zx81KeywordName(code);
    if (name.empty() || !(name[0] >= 'A' && name[0] <= 'Z'))
      continue;
    if (name == word || (dollar && name == word + "$"))
      return true;
    if (statement_start && code >= 0xE1 && word.compare(0, name.size(), name) == 0)
      return true;
  }
  return false;
}

class Writer {
 public:
  explicit Writer(const Dialect& dialect) : d_(dialect) {}

  // The text of one line; errors added to `errors`.
  std::string WriteLine(const Line& line, std::vector<Diagnostic>& errors);

 private:
  // A code as an escape that gives any byte; empty when the notation has none.
  std::string AnyCode(std::uint8_t code) const {
    if (d_.hex_escapes)
      return "\\" + Hex2(code);
    if (d_.bastop_escapes)
      return "[" + std::to_string(code) + "]";
    if (d_.zmakebas_escapes)
      return "\\{" + std::to_string(code) + "}";
    return {};
  }
  // A character code (0..63, 128..191) as text; empty when it has none.
  std::string Character(std::uint8_t code, bool in_string) const;

  const Dialect& d_;
};

std::string Writer::Character(std::uint8_t code, bool in_string) const {
  const std::uint8_t base = code & 0x3F;
  const bool inverse = (code & kInverse) != 0;
  if (base >= 1 && base <= 10) {
    const std::string_view escape = GraphicEscape(d_.graphics, code);
    return escape.empty() ? AnyCode(code) : "\\" + std::string(escape);
  }
  if (code == 0x80)
    return "\\" + std::string(GraphicEscape(d_.graphics, code));
  if (base == kPound) {
    if (!inverse) {
      if (d_.bastop_escapes)
        return "#";
      if (d_.zmakebas_escapes)
        return "\\\\";
      if (d_.notation == Notation::kMagazine)
        return "\xC2\xA3";
    } else {
      if (d_.bastop_escapes)
        return "%#";
      if (d_.zmakebas_escapes)
        return "\\@";
    }
    return AnyCode(code);
  }
  const char ascii = CodeAscii(base);
  if (!inverse) {
    if (base == kQuote && in_string)
      return AnyCode(code);  // a quote character inside a string would close it
    return std::string(1, ascii);
  }
  if (d_.percent_inverse)
    return std::string("%") + ascii;
  return AnyCode(code);
}

std::string Writer::WriteLine(const Line& line, std::vector<Diagnostic>& errors) {
  const int number = line.number;
  const auto fail = [&](std::size_t at, std::string message) {
    errors.push_back({number, static_cast<int>(at) + 1, std::move(message)});
  };
  const std::string name(NotationName(d_.notation));
  std::string text = std::to_string(number);
  if (number > d_.max_line)
    fail(0, "line number " + std::to_string(number) + " is above " + std::to_string(d_.max_line) +
                ", the largest " + name + " takes");
  text += ' ';
  const std::vector<std::uint8_t>& body = line.body;
  enum class Mode { kCode, kString, kRemText };
  Mode mode = Mode::kCode;
  for (std::size_t i = 0; i < body.size(); ++i) {
    const std::uint8_t code = body[i];
    std::string piece;
    if (mode == Mode::kCode) {
      const bool starts_number = i == 0 || !(IsLetterCode(body[i - 1]) || IsDigitCode(body[i - 1]));
      if (starts_number && (IsDigitCode(code) || code == kPoint)) {
        // A number literal: its digits, then the hidden value, which the
        // reader works out again from them.
        const std::size_t j = LiteralEnd(body, i);
        if (j < body.size() && body[j] == kNumberMark && j + kHiddenBytes < body.size()) {
          std::string digits;
          for (std::size_t k = i; k < j; ++k)
            digits += CodeAscii(body[k]);
          Zx81Number hidden{};
          for (std::size_t k = 0; k < kHiddenBytes; ++k)
            hidden[k] = body[j + 1 + k];
          const auto worked_out = ParseZx81Number(digits);
          if (!worked_out || *worked_out != hidden) {
            std::string shown;
            for (std::uint8_t b : hidden)
              shown += (shown.empty() ? "" : " ") + Hex2(b);
            fail(i, "the number " + digits + " holds the hidden value " + shown + ", which " +
                        name + " cannot carry: its reader works the value out from the digits");
          }
          text += digits;
          i = j + kHiddenBytes;
          continue;
        }
        if (IsDigitCode(code)) {
          // Digits with no hidden value would read as a number.
          const std::string escape = AnyCode(code);
          if (escape.empty())
            fail(i, "the digit at " + std::to_string(i + 1) + " has no hidden value, which " +
                        name + " text cannot show");
          text += escape;
          continue;
        }
      }
      if (code == kQuote) {
        mode = Mode::kString;
        text += '"';
        continue;
      }
      if (IsZx81Keyword(code)) {
        piece = std::string(Zx81KeywordText(code));
        if (code == kRemCode)
          mode = Mode::kRemText;
      } else if (IsLetterCode(code) &&
                 (i == 0 || !(IsLetterCode(body[i - 1]) || IsDigitCode(body[i - 1]))) &&
                 NameReadsAsKeyword(body, i, i == 0 || body[i - 1] == kThenCode) &&
                 !AnyCode(code).empty()) {
        piece = AnyCode(code);  // the first letter of a name that would read as a keyword
      } else if (code == kBlank) {
        piece = d_.keeps_blanks ? " " : AnyCode(code);
      } else if (code == kNumberMark || code >= 0x40) {
        piece = code < 0x80 || code >= 0xC0 ? AnyCode(code) : Character(code, false);
      } else {
        piece = Character(code, false);
      }
    } else {
      if (mode == Mode::kString && code == kQuote) {
        mode = Mode::kCode;
        text += '"';
        continue;
      }
      if (code == kQuoteImage && mode == Mode::kString) {
        if (d_.zmakebas_escapes)
          piece = "`";
        else if (d_.notation == Notation::kB81 || d_.notation == Notation::kMagazine)
          piece = "\"\"";
        else
          piece = "\\\"";
      } else if (code == kQuote) {
        piece = "\"";  // a quote in a REM line
      } else if ((code & 0x40) != 0) {
        if (d_.bastop_escapes && IsZx81Keyword(code) && code != kQuoteImage)
          piece = "[" + std::string(Zx81KeywordName(code)) + "]";
        else
          piece = AnyCode(code);
      } else if (code == kBlank && i + 1 == body.size() && d_.strips_trailing_blanks) {
        piece = AnyCode(code);  // a last blank the reader would drop
      } else {
        piece = Character(code, mode == Mode::kString);
      }
    }
    // An escape that ends in a blank cannot end a line whose last blanks
    // the reader drops.
    if (d_.strips_trailing_blanks && i + 1 == body.size() && piece.size() > 1 && piece[0] == '\\' &&
        piece.back() == ' ')
      piece = AnyCode(code);
    if (piece.empty()) {
      fail(i,
           "the code " + std::to_string(code) + " has no way to be written in " + name + " text");
      continue;
    }
    text += piece;
  }
  while (d_.strips_trailing_blanks && !text.empty() && text.back() == ' ')
    text.pop_back();
  if (d_.keeps_blanks && mode == Mode::kCode && text.size() > 1 && text.back() == ' ' &&
      (body.empty() || body.back() != kBlank))
    text.pop_back();  // a keyword's last blank
  text += '\n';
  return text;
}

}  // namespace

Written Write(Notation notation, std::span<const Line> lines, std::optional<std::uint16_t> autorun,
              Machine machine) {
  Written written;
  if (machine == Machine::kZx80) {
    written.errors.push_back({0, 0, "only a ZX81 program is written in another tool's notation"});
    return written;
  }
  if (notation == Notation::kZxbasic) {
    written.errors.push_back({0, 0, "zxbasic's own text is written by zxbasic itself"});
    return written;
  }
  const Dialect& d = DialectOf(notation);
  const std::string name(NotationName(notation));
  std::string header;
  if (autorun) {
    const std::string line = std::to_string(*autorun);
    if (d.bang_directives) {
      header = "#!basic-start=" + line + "\n";
    } else if (d.tape_pragmas) {
      header = "#AUTOSTART=1\n#AUTOSTART_LINE=" + line + "\n";
    } else if (d.t2p_pragmas) {
      if (lines.empty() || lines.front().number != *autorun)
        written.errors.push_back(
            {0, 0, "t2p starts a program only at its first line, not at line " + line});
      header = "#AUTOSTART=1\n";
    } else if (d.zmakebas_escapes) {
      written.errors.push_back({0, 0,
                                "zmakebas takes the autorun line on its command line (-a " + line +
                                    "), not in its text"});
    } else {
      written.errors.push_back({0, 0, name + " text has no way to give the autorun line " + line});
    }
  }
  if (!header.empty())
    header += "\n";
  Writer writer(d);
  std::string text = header;
  for (const Line& line : lines)
    text += writer.WriteLine(line, written.errors);
  if (written.errors.empty()) {
    // What is written must read back as the same lines.
    const Translated back = Translate(notation, text);
    std::size_t differs = 0;
    while (differs < lines.size() && differs < back.program.size() &&
           back.program[differs] == lines[differs])
      ++differs;
    if (!back.errors.empty() || back.program.size() != lines.size() || differs != lines.size()) {
      const int number = differs < lines.size() ? lines[differs].number : 0;
      written.errors.push_back(
          {number, 0,
           "line " + std::to_string(number) + " cannot be written in " + name +
               " text that reads back the same (its codes would read as others there)"});
    } else if (back.autorun != autorun) {
      written.errors.push_back({0, 0, name + " text cannot give this autorun line"});
    }
  }
  if (!written.errors.empty())
    written.text.clear();
  else
    written.text = std::move(text);
  return written;
}

Written Write(Notation notation, std::string_view zxbasic_lines,
              std::optional<std::uint16_t> autorun) {
  std::vector<Line> lines;
  Written written;
  std::size_t start = 0;
  int text_line = 0;
  while (start < zxbasic_lines.size()) {
    std::size_t end = zxbasic_lines.find('\n', start);
    if (end == std::string_view::npos)
      end = zxbasic_lines.size();
    const std::string_view one = zxbasic_lines.substr(start, end - start);
    start = end + 1;
    ++text_line;
    if (one.empty())
      continue;
    auto parsed = ParseBasicLine(one);
    if (const auto* error = std::get_if<TextError>(&parsed)) {
      written.errors.push_back({text_line, static_cast<int>(error->column), error->message});
      continue;
    }
    BasicLine& basic = std::get<BasicLine>(parsed);
    lines.push_back({basic.number, std::move(basic.body)});
  }
  if (!written.errors.empty())
    return written;
  return Write(notation, lines, autorun);
}

}  // namespace notations

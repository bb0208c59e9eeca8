// Translate: a foreign text read line by line into ZX81 codes, then
// written as zxbasic's canonical lines.
#include <algorithm>
#include <cctype>
#include <charconv>
#include <map>
#include <string>
#include <vector>

#include "zx80/tokens.h"
#include "zx81/number.h"
#include "zx81/tokens.h"
#include "zxbasic/notations/dialect.h"
#include "zxbasic/notations/notations.h"
#include "zxbasic/text_form.h"
// zxbasic's text of a ZX80 line, where zxbasic has one.
#if __has_include("zxbasic/zx80_text.h")
#include "zxbasic/zx80_text.h"
#define ZXBASIC_NOTATIONS_HAVE_ZX80_TEXT 1
#else
#define ZXBASIC_NOTATIONS_HAVE_ZX80_TEXT 0
#endif

namespace notations {
namespace {

// The number functions are in namespace zx81 (or global in older trees).
using namespace zx81;  // NOLINT

constexpr std::uint8_t kBlank = 0x00;
constexpr std::uint8_t kNumberMark = 0x7E;
constexpr std::uint8_t kInverse = 0x80;

// The codes that differ between the machines.
struct MachineCodes {
  std::uint8_t quote;
  std::uint8_t pound;
  std::uint8_t quote_image;
  std::uint8_t then;
  std::uint8_t rem;
  std::uint8_t go_to;
  std::uint8_t go_sub;
  std::uint8_t power;          // **
  std::uint8_t first_command;  // the commands run from here to 255
  std::uint8_t first_keyword;  // the keywords run from here to 255
  int program_start;           // the first line's address
};

constexpr MachineCodes kZx81Codes = {0x0B, 0x0C, 0xC0, 0xDE, 0xEA, 0xEC,
                                     0xED, 0xD8, 0xE1, 0xC0, 16509};
constexpr MachineCodes kZx80Codes = {0x01, 0x0C, 0xD4, 0xD5, 0xFE, 0xEC,
                                     0xFB, 0xE2, 0xE6, 0xD4, 16424};

// The ZX80 characters 0..63 as ASCII ('\0' where a code has none).
constexpr char kZx80AsciiChars[] =
    " \"\0\0\0\0\0\0\0\0\0\0\0$:?()-+*/=><;,.0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr std::string_view kZx80Ascii(kZx80AsciiChars, sizeof kZx80AsciiChars - 1);
static_assert(kZx80Ascii.size() == 64);

// The ZX80's keys for ( ) ; , - + * / = > < give keyword codes, in strings
// and REM lines too.
constexpr std::string_view kZx80SignChars = "();,-+*/=><";
constexpr std::uint8_t kZx80SignCodes[] = {218, 217, 215, 216, 220, 221, 222, 223, 227, 228, 229};
// A line's bytes besides its body: number (2), length (2), NEWLINE (1).
constexpr int kLineOverhead = 5;
// On the ZX80: number (2) and NEWLINE (1).
constexpr int kZx80LineOverhead = 3;
// How often label addresses are worked out again before giving up (each
// round can only lengthen an address's digits).
constexpr int kAddressRounds = 8;
// The most text of BASIC lines read: more than the 64K codes a ZX81 can
// address need, written with the longest escapes (six characters a code).
constexpr std::size_t kMaxBodyText = 1u << 20;
// Errors kept from one text; the rest are counted in a last message.
constexpr std::size_t kMaxErrors = 50;

bool IsLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}
bool IsHexDigit(char c) {
  return IsDigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}
int HexValue(char c) {
  if (IsDigit(c))
    return c - '0';
  return (c | 0x20) - 'a' + 10;
}
char Upper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}
bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

// Text compared without regard to case.
bool SameLetters(std::string_view a, std::string_view b) {
  if (a.size() != b.size())
    return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (Upper(a[i]) != Upper(b[i]))
      return false;
  }
  return true;
}

// Where a run of a joined line's characters came from: text[offset] is at
// `line` and `column` of the text, the characters after it on that line.
struct Segment {
  std::size_t offset = 0;
  int line = 0;
  int column = 0;
};

// A text line after continuation lines are joined: its characters and the
// segments they came from (offsets rising, the first 0 unless the text is
// empty).
struct SourceLine {
  std::string text;
  std::vector<Segment> segments;
  int line = 0;  // the first physical line
};

// The line and column of s.text[at] (one past the last character for an
// `at` at or after the end).
std::pair<int, int> PlaceOf(const SourceLine& s, std::size_t at) {
  if (s.segments.empty())
    return {s.line, 1};
  const std::size_t last = s.text.empty() ? 0 : s.text.size() - 1;
  const std::size_t k = std::min(at, last);
  std::size_t seg = 0;
  while (seg + 1 < s.segments.size() && s.segments[seg + 1].offset <= k)
    ++seg;
  const Segment& g = s.segments[seg];
  const int column = g.column + static_cast<int>(k - g.offset) + (at > last ? 1 : 0);
  return {g.line, column};
}

// The characters [from, to) of `s` with their places.
SourceLine Part(const SourceLine& s, std::size_t from, std::size_t to) {
  SourceLine part;
  part.line = s.line;
  part.text = s.text.substr(from, to - from);
  for (std::size_t k = 0; k < s.segments.size(); ++k) {
    const Segment& g = s.segments[k];
    const std::size_t next = k + 1 < s.segments.size() ? s.segments[k + 1].offset : s.text.size();
    if (next <= from || g.offset >= to)
      continue;
    const std::size_t start = std::max(g.offset, from);
    part.segments.push_back({start - from, g.line, g.column + static_cast<int>(start - g.offset)});
  }
  return part;
}

// One BASIC line found in pass 1: its number, the text of its body, and
// the place of the body's first character.
struct PendingLine {
  std::uint16_t number = 0;
  SourceLine body;
  bool rem_invert = false;
};

// A label: the line it names (index into the pending lines).
struct Label {
  std::size_t line_index = 0;
};

// A label whose line is still to come: its key and its name as written.
struct WaitingLabel {
  std::string key;
  std::string name;
};

// The lines of a text one at a time, continuation lines joined, a T2P
// batch file's own lines skipped.
class LineSource {
 public:
  LineSource(std::string_view text, bool zmakebas, bool t2p) : text_(text), zmakebas_(zmakebas) {
    // A T2P batch file holds its own call first: every line up to and
    // including "exit" is skipped.
    if (t2p)
      SkipBatch();
  }
  // The next line into `out`; false at the end of the text.
  bool Next(SourceLine& out);
  // The number of the last physical line read (from 1).
  int line() const { return line_; }

 private:
  bool NextPhysical(std::string_view& one);
  void SkipBatch();

  std::string_view text_;
  bool zmakebas_;
  std::size_t pos_ = 0;
  int line_ = 0;
};

class Reader {
 public:
  Reader(const Dialect& dialect, Machine machine, Translated* out)
      : d_(dialect),
        zx80_(machine == Machine::kZx80),
        m_(zx80_ ? kZx80Codes : kZx81Codes),
        out_(out) {}

  void Read(std::string_view text);

 private:
  void Error(int line, int column, std::string message) {
    if (out_->errors.size() < kMaxErrors)
      out_->errors.push_back({line, column, std::move(message)});
    else
      ++dropped_errors_;
  }
  void Error(const SourceLine& s, std::size_t at, std::string message) {
    const auto [line, column] = PlaceOf(s, at);
    Error(line, column, std::move(message));
  }
  void Warning(int line, std::string message) {
    out_->warnings.push_back({line, 1, std::move(message)});
  }

  void Pragma(const SourceLine& s, std::string_view rest);
  void BangDirective(const SourceLine& s, std::string_view rest);
  std::string LabelKey(std::string_view name) const {
    if (d_.labels_case_sensitive)
      return std::string(name);
    std::string key(name);
    for (char& c : key)
      c = Upper(c);
    return key;
  }
  std::size_t LabelNameLength(const std::string& s, std::size_t at) const;

  // Pass 2: the codes of one body.
  std::vector<std::uint8_t> Tokenise(const PendingLine& line);
  bool Escape(const SourceLine& s, std::size_t& i, std::vector<std::uint8_t>& codes);
  void NumberLiteral(const SourceLine& s, std::size_t& i, std::vector<std::uint8_t>& codes);
  void PutNumber(const SourceLine& s, std::size_t at, const std::string& digits,
                 std::vector<std::uint8_t>& codes);
  std::optional<std::pair<std::uint8_t, std::size_t>> Keyword(const std::string& s, std::size_t at,
                                                              bool statement_start) const;
  std::optional<int> LabelValue(const SourceLine& s, std::size_t& i, bool address);

  // The code of a plain character on this machine.
  std::optional<std::uint8_t> Char(char c) const {
    if (!zx80_)
      return AsciiCode(c);
    if (c == '\0')
      return std::nullopt;
    const std::size_t sign = kZx80SignChars.find(c);
    if (sign != std::string_view::npos)
      return kZx80SignCodes[sign];
    const std::size_t at = kZx80Ascii.find(Upper(c));
    if (at == std::string_view::npos)
      return std::nullopt;
    return static_cast<std::uint8_t>(at);
  }
  // A character's code in inverse video (the ZX80's signs included).
  std::optional<std::uint8_t> InverseChar(char c) const {
    if (!zx80_) {
      const auto code = AsciiCode(c);
      return code ? std::optional<std::uint8_t>(*code | kInverse) : std::nullopt;
    }
    const std::size_t at = kZx80Ascii.find(Upper(c));
    if (c == '\0' || at == std::string_view::npos)
      return std::nullopt;
    return static_cast<std::uint8_t>(at | kInverse);
  }
  // A keyword's word without blanks ("" for none or for a sign).
  std::string KeywordWord(std::uint8_t code) const {
    std::string_view text = zx80_ ? zx80::Zx80KeywordText(code) : zx81::Zx81KeywordName(code);
    while (!text.empty() && text.front() == ' ')
      text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
      text.remove_suffix(1);
    if (text.empty() || !IsLetter(text[0]) || text.find(' ') != std::string_view::npos)
      return {};
    return std::string(text);
  }
  bool LeadingBlank(std::uint8_t code) const {
    return zx80_ ? zx80::Zx80KeywordText(code).substr(0, 1) == " "
                 : zx81::Zx81KeywordHasLeadingBlank(code);
  }
  bool TrailingBlank(std::uint8_t code) const {
    if (!zx80_)
      return zx81::Zx81KeywordHasTrailingBlank(code);
    const std::string_view text = zx80::Zx80KeywordText(code);
    return !text.empty() && text.back() == ' ';
  }

  const Dialect& d_;
  const bool zx80_;
  const MachineCodes m_;
  Translated* out_;
  std::size_t dropped_errors_ = 0;
  std::vector<PendingLine> lines_;
  std::map<std::string, Label> labels_;
  std::vector<int> addresses_;  // of each pending line, for &name
  int step_ = 10;
  bool rem_invert_ = false;
  std::optional<int> autostart_;       // #AUTOSTART= value
  std::optional<int> autostart_line_;  // #AUTOSTART_LINE= / #!basic-start=
  bool in_asm_ = false;
};

bool LineSource::NextPhysical(std::string_view& one) {
  if (pos_ >= text_.size())
    return false;
  std::size_t end = text_.find('\n', pos_);
  if (end == std::string_view::npos)
    end = text_.size();
  one = text_.substr(pos_, end - pos_);
  if (!one.empty() && one.back() == '\r')
    one.remove_suffix(1);
  pos_ = end + 1;
  ++line_;
  return true;
}

void LineSource::SkipBatch() {
  bool calls_itself = false;
  std::string_view one;
  while (NextPhysical(one)) {
    std::string lower;
    for (char c : one)
      lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower.find("%0") != std::string::npos)
      calls_itself = true;
    while (!lower.empty() && IsBlank(lower.back()))
      lower.pop_back();
    if (calls_itself && lower == "exit")
      return;
    if (!lower.empty() && IsDigit(lower[0]))
      break;
  }
  pos_ = 0;  // no batch file: every line is read
  line_ = 0;
}

bool LineSource::Next(SourceLine& out) {
  std::string_view one;
  if (!NextPhysical(one))
    return false;
  out = SourceLine{};
  out.line = line_;
  for (;;) {
    // A "\" as the last character joins the next line (with zmakebas an
    // even run of them is pound signs).
    std::size_t backslashes = 0;
    while (backslashes < one.size() && one[one.size() - 1 - backslashes] == '\\')
      ++backslashes;
    const bool joins = zmakebas_ ? backslashes % 2 == 1 : backslashes > 0;
    if (joins)
      one.remove_suffix(1);
    out.segments.push_back({out.text.size(), line_, 1});
    out.text.append(one);
    if (!joins || !NextPhysical(one))
      return true;
  }
}

void Reader::BangDirective(const SourceLine& s, std::string_view rest) {
  const auto starts = [&](std::string_view word) { return rest.substr(0, word.size()) == word; };
  if (starts("basic-start=")) {
    int value = -1;
    const std::string_view digits = rest.substr(12);
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (ec != std::errc{} || end != digits.data() + digits.size() || value < 0 || value > 65535) {
      Error(s, 0, "#!basic-start= takes a line number");
      return;
    }
    autostart_line_ = value;
  } else if (starts("dfile") || starts("basic-vars") || starts("system-vars")) {
    Warning(s.line, "#!" + std::string(rest.substr(0, rest.find_first_of(":= "))) + " is not kept");
  } else {
    Warning(s.line, "#!" + std::string(rest) + " is not a known directive and is skipped");
  }
}

void Reader::Pragma(const SourceLine& s, std::string_view rest) {
  const auto value_of = [&](std::string_view name) -> std::optional<int> {
    const std::string_view digits = rest.substr(name.size());
    int value = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (ec != std::errc{} || end != digits.data() + digits.size() || value < 0 || value > 65535) {
      Error(s, 0, "#" + std::string(name) + " takes a number from 0 to 65535");
      return std::nullopt;
    }
    return value;
  };
  const auto starts = [&](std::string_view word) { return rest.substr(0, word.size()) == word; };
  if (d_.tape_pragmas && starts("AUTOSTART_LINE=")) {
    if (auto v = value_of("AUTOSTART_LINE="))
      autostart_line_ = *v;
  } else if (starts("AUTOSTART=")) {
    if (auto v = value_of("AUTOSTART="))
      autostart_ = *v;
  } else if (starts("INCREMENT=")) {
    if (auto v = value_of("INCREMENT=")) {
      if (*v == 0)
        Error(s, 0, "#INCREMENT= must be at least 1");
      else
        step_ = *v;
    }
  } else if (starts("REMINVERT=")) {
    if (auto v = value_of("REMINVERT="))
      rem_invert_ = *v != 0;
  } else if (starts("VERBOSE=")) {
  } else if (starts("FAST=") || starts("VARS") || starts("SYSVARS") || starts("DFILE") ||
             starts("D_FILE") || starts("WORKSPACE")) {
    Warning(s.line, "#" + std::string(rest.substr(0, rest.find_first_of("= "))) + " is not kept");
  } else if (d_.tape_pragmas && starts("ASM")) {
    Error(s, 0,
          "an #ASM block is Z80 assembly, which is not read; give its bytes as \\nn escapes in a "
          "REM");
    in_asm_ = true;
  }
  // Anything else after # is a comment.
}

std::size_t Reader::LabelNameLength(const std::string& s, std::size_t at) const {
  std::size_t n = 0;
  while (at + n < s.size()) {
    const char c = s[at + n];
    const bool ok = d_.labels_case_sensitive
                        ? (c > ' ' && c < 0x7F && c != ':' && c != '"' && c != ',' && c != ';' &&
                           c != ')' && c != '+' && c != '-' && c != '*' && c != '/')
                        : (IsLetter(c) || IsDigit(c) || c == '_');
    if (!ok)
      break;
    ++n;
  }
  return n;
}

void Reader::Read(std::string_view text) {
  step_ = d_.step;
  LineSource source(text, d_.notation == Notation::kZmakebas, d_.notation == Notation::kT2P);
  SourceLine s;
  std::optional<int> pending_number;  // a number alone on its line
  std::vector<WaitingLabel> pending_labels;
  std::size_t body_bytes = 0;
  int last_number = -1;
  while (source.Next(s)) {
    std::size_t i = 0;
    while (i < s.text.size() && IsBlank(s.text[i]))
      ++i;
    if (in_asm_) {
      if (s.text.compare(i, 7, "#ENDASM") == 0)
        in_asm_ = false;
      continue;
    }
    if (i == s.text.size())
      continue;
    if (s.text[i] == '#') {
      const std::string_view rest = std::string_view(s.text).substr(i + 1);
      if (d_.bang_directives && !rest.empty() && rest[0] == '!')
        BangDirective(s, rest.substr(1));
      else if (d_.t2p_pragmas)
        Pragma(s, rest);
      continue;
    }
    SourceLine body;
    body.line = s.line;
    std::size_t end = s.text.size();
    if (d_.strips_trailing_blanks) {
      while (end > i && IsBlank(s.text[end - 1]))
        --end;
    }
    // Labels and the line number, in either order.
    std::optional<int> number;
    for (;;) {
      if (d_.labels && i < end && s.text[i] == '@') {
        const std::size_t n = LabelNameLength(s.text, i + 1);
        if (n > 0 && i + 1 + n < end && s.text[i + 1 + n] == ':') {
          const std::string name = s.text.substr(i + 1, n);
          pending_labels.push_back({LabelKey(name), name});
          i += n + 2;
          while (i < end && IsBlank(s.text[i]))
            ++i;
          continue;
        }
      }
      if (!number && i < end && IsDigit(s.text[i])) {
        std::size_t j = i;
        long value = 0;
        while (j < end && IsDigit(s.text[j])) {
          value = std::min(value * 10 + (s.text[j] - '0'), 1000000L);
          ++j;
        }
        if (value > d_.max_line) {
          Error(s, i,
                "line number " + s.text.substr(i, j - i) + " is above " +
                    std::to_string(d_.max_line));
          value = 0;
        }
        number = static_cast<int>(value);
        i = j;
        // One blank parts the number from the line; where blanks are kept,
        // the others are the line's.
        if (d_.keeps_blanks) {
          if (i < end && IsBlank(s.text[i]))
            ++i;
        } else {
          while (i < end && IsBlank(s.text[i]))
            ++i;
        }
        continue;
      }
      break;
    }
    if (i >= end) {
      // A line of labels or of a number alone: both belong to the next line.
      if (number) {
        if (!d_.labels) {
          Error(s, 0, "line " + std::to_string(*number) + " has no statement");
          continue;
        }
        pending_number = number;
      }
      continue;
    }
    if (!number)
      number = pending_number;
    pending_number.reset();
    if (!number) {
      if (!d_.labels) {
        Error(s, i, "a line number is needed here");
        continue;
      }
      number = last_number < 0 ? d_.first_number : last_number + step_;
      if (*number > d_.max_line) {
        Error(s, i,
              "the next line number, " + std::to_string(*number) + ", is above " +
                  std::to_string(d_.max_line));
        continue;
      }
    }
    last_number = *number;
    for (const WaitingLabel& label : pending_labels) {
      if (labels_.count(label.key) != 0)
        Error(s, 0, "label @" + label.name + " is given twice");
      labels_[label.key] = Label{lines_.size()};
    }
    pending_labels.clear();
    body = Part(s, i, end);
    body_bytes += body.text.size();
    if (body_bytes > kMaxBodyText) {
      Error(s, i, "the text goes on past what any ZX81 program can hold; reading stopped here");
      break;
    }
    lines_.push_back({static_cast<std::uint16_t>(*number), std::move(body), rem_invert_});
  }
  if (!pending_labels.empty())
    Error(std::max(1, source.line()), 1,
          "label @" + pending_labels.front().name + " names no line");
  if (in_asm_)
    Error(std::max(1, source.line()), 0, "the #ASM block has no #ENDASM");

  // Pass 2, again while the addresses of the lines change.
  addresses_.assign(lines_.size(), m_.program_start);
  const std::size_t errors_before = out_->errors.size();
  for (int round = 0; round < kAddressRounds; ++round) {
    out_->errors.resize(errors_before);
    out_->program.clear();
    std::vector<int> addresses;
    int address = m_.program_start;
    bool uses_addresses = false;
    for (const PendingLine& line : lines_) {
      addresses.push_back(address);
      std::vector<std::uint8_t> codes = Tokenise(line);
      address += (zx80_ ? kZx80LineOverhead : kLineOverhead) + static_cast<int>(codes.size());
      out_->program.push_back({line.number, std::move(codes)});
      uses_addresses =
          uses_addresses || (d_.address_labels && line.body.text.find('&') != std::string::npos);
    }
    if (!uses_addresses || addresses == addresses_)
      break;
    addresses_ = addresses;
    if (round + 1 == kAddressRounds)
      Error(0, 0, "the addresses of the labels do not settle");
  }
  if (dropped_errors_ > 0)
    out_->errors.push_back({0, 0, "and " + std::to_string(dropped_errors_) + " more errors"});

  // The autostart line.
  if (autostart_line_ && d_.bang_directives) {
    // #!basic-start=N runs from line N or, when there is none, the next.
    std::optional<std::uint16_t> start;
    for (const Line& line : out_->program) {
      if (line.number >= *autostart_line_ && (!start || line.number < *start))
        start = line.number;
    }
    if (start)
      out_->autorun = start;
    else
      Error(0, 0,
            "#!basic-start=" + std::to_string(*autostart_line_) +
                " names no line: none is numbered " + std::to_string(*autostart_line_) +
                " or more");
  } else if (autostart_line_ && autostart_.value_or(1) != 0) {
    out_->autorun = static_cast<std::uint16_t>(*autostart_line_);
  } else if (autostart_ && *autostart_ != 0) {
    if (*autostart_ == 1) {
      if (!lines_.empty())
        out_->autorun = lines_.front().number;
    } else {
      out_->autorun = static_cast<std::uint16_t>(*autostart_);
    }
  }
  if (!out_->errors.empty()) {
    out_->program.clear();
    return;
  }
  for (const Line& line : out_->program) {
    const BasicLine basic{line.number, line.body};
    if (!zx80_)
      out_->lines += ListBasicLine(basic);
#if ZXBASIC_NOTATIONS_HAVE_ZX80_TEXT
    else
      out_->lines += ListZx80Line(basic);
#else
    else
      continue;  // the ZX80's lines as codes only
#endif
    out_->lines += '\n';
  }
}

std::optional<std::pair<std::uint8_t, std::size_t>> Reader::Keyword(const std::string& s,
                                                                    std::size_t at,
                                                                    bool statement_start) const {
  std::optional<std::pair<std::uint8_t, std::size_t>> best;
  const auto consider = [&](std::uint8_t code, std::size_t length) {
    if (!best || length > best->second)
      best = std::make_pair(code, length);
  };
  for (int c = zx80_ ? m_.first_keyword : 64; c < 256; ++c) {
    const auto code = static_cast<std::uint8_t>(c);
    const std::string name = KeywordWord(code);
    if (name.empty())
      continue;
    if (at + name.size() <= s.size() &&
        SameLetters(std::string_view(s).substr(at, name.size()), name))
      consider(code, name.size());
  }
  // GO TO and GO SUB, as magazines print them.
  if (at + 2 <= s.size() && SameLetters(std::string_view(s).substr(at, 2), "GO")) {
    std::size_t j = at + 2;
    while (j < s.size() && IsBlank(s[j]))
      ++j;
    if (j > at + 2) {
      if (j + 2 <= s.size() && SameLetters(std::string_view(s).substr(j, 2), "TO"))
        consider(m_.go_to, j + 2 - at);
      if (j + 3 <= s.size() && SameLetters(std::string_view(s).substr(j, 3), "SUB"))
        consider(m_.go_sub, j + 3 - at);
    }
  }
  if (!best)
    return std::nullopt;
  // A keyword ends where a name could not go on, except a command that
  // begins a statement ("PRINTX" is PRINT X).
  const std::size_t after = at + best->second;
  if (after < s.size() && IsLetter(s[after]) &&
      !(statement_start && best->first >= m_.first_command))
    return std::nullopt;
  return best;
}

std::optional<int> Reader::LabelValue(const SourceLine& s, std::size_t& i, bool address) {
  const std::size_t n = LabelNameLength(s.text, i + 1);
  if (n == 0) {
    Error(s, i, std::string(address ? "&" : "@") + " is not followed by a label's name");
    ++i;
    return std::nullopt;
  }
  const std::string key = LabelKey(std::string_view(s.text).substr(i + 1, n));
  const auto found = labels_.find(key);
  if (found == labels_.end()) {
    Error(s, i, "there is no label @" + std::string(s.text.substr(i + 1, n)));
    i += 1 + n;
    return std::nullopt;
  }
  i += 1 + n;
  if (address)
    return addresses_[found->second.line_index];
  return lines_[found->second.line_index].number;
}

void Reader::PutNumber(const SourceLine& s, std::size_t at, const std::string& digits,
                       std::vector<std::uint8_t>& codes) {
  if (zx80_) {
    // The ZX80's numbers are integers, kept as their digits alone.
    long value = 0;
    for (char c : digits) {
      if (!IsDigit(c)) {
        Error(s, at, "the ZX80 has only whole numbers, not " + digits);
        return;
      }
      value = std::min(value * 10 + (c - '0'), 100000L);
    }
    if (value > 32767) {
      Error(s, at, "the number " + digits + " is above the ZX80's largest, 32767");
      return;
    }
    for (char c : digits)
      codes.push_back(*Char(c));
    return;
  }
  const std::optional<Zx81Number> hidden = ParseZx81Number(digits);
  if (!hidden) {
    Error(s, at, "the number " + digits + " is above the largest ZX81 number");
    return;
  }
  for (char c : digits)
    codes.push_back(*Char(c));
  codes.push_back(kNumberMark);
  codes.insert(codes.end(), hidden->begin(), hidden->end());
}

void Reader::NumberLiteral(const SourceLine& s, std::size_t& i, std::vector<std::uint8_t>& codes) {
  const std::string& t = s.text;
  const std::size_t start = i;
  if (d_.hex_numbers && t[i] == '0' && i + 2 < t.size() && (t[i + 1] == 'x' || t[i + 1] == 'X') &&
      IsHexDigit(t[i + 2])) {
    long value = 0;
    i += 2;
    while (i < t.size() && IsHexDigit(t[i])) {
      value = std::min(value * 16 + HexValue(t[i]), 1L << 40);
      ++i;
    }
    PutNumber(s, start, std::to_string(value), codes);
    return;
  }
  std::string digits;
  while (i < t.size() && IsDigit(t[i]))
    digits += t[i++];
  if (i < t.size() && t[i] == '.') {
    digits += t[i++];
    while (i < t.size() && IsDigit(t[i]))
      digits += t[i++];
  }
  if (i < t.size() && (t[i] == 'E' || t[i] == 'e')) {
    std::size_t j = i + 1;
    if (j < t.size() && (t[j] == '+' || t[j] == '-'))
      ++j;
    if (j < t.size() && IsDigit(t[j])) {
      digits += 'E';
      digits.append(t, i + 1, j - i - 1);
      i = j;
      while (i < t.size() && IsDigit(t[i]))
        digits += t[i++];
    }
  }
  PutNumber(s, start, digits, codes);
}

// The escapes every mode shares. True when one was read (i then stands after
// it); false when t[i] starts none.
bool Reader::Escape(const SourceLine& s, std::size_t& i, std::vector<std::uint8_t>& codes) {
  const std::string& t = s.text;
  const char c = t[i];
  const auto has = [&](std::size_t k) { return i + k < t.size(); };
  if (c == '\\') {
    if (d_.hex_escapes && has(2) && IsHexDigit(t[i + 1]) && IsHexDigit(t[i + 2])) {
      codes.push_back(static_cast<std::uint8_t>(HexValue(t[i + 1]) * 16 + HexValue(t[i + 2])));
      i += 3;
      return true;
    }
    if (d_.zmakebas_escapes && has(1)) {
      if (t[i + 1] == '\\') {
        codes.push_back(m_.pound);
        i += 2;
        return true;
      }
      if (t[i + 1] == '@') {
        codes.push_back(m_.pound | kInverse);
        i += 2;
        return true;
      }
      if (t[i + 1] == '{') {
        const std::size_t close = t.find('}', i + 2);
        const std::string inside = close == std::string::npos ? "" : t.substr(i + 2, close - i - 2);
        int value = -1;
        const char* first = inside.data();
        const char* last = inside.data() + inside.size();
        int base = 10;
        if (inside.size() > 2 && inside[0] == '0' && (inside[1] == 'x' || inside[1] == 'X')) {
          first += 2;
          base = 16;
        }
        const auto [end, ec] = std::from_chars(first, last, value, base);
        if (inside.empty() || ec != std::errc{} || end != last || value < 0 || value > 255) {
          Error(s, i, "\\{ takes a code from 0 to 255 and a closing }");
          i += 2;
          return true;
        }
        codes.push_back(static_cast<std::uint8_t>(value));
        i = close + 1;
        return true;
      }
    }
    if (has(1) && t[i + 1] == '"') {
      codes.push_back(m_.quote_image);
      i += 2;
      return true;
    }
    if (has(2)) {
      if (const auto g = zx80_ ? std::nullopt : GraphicCode(d_.graphics, t[i + 1], t[i + 2])) {
        codes.push_back(*g);
        i += 3;
        return true;
      }
    }
    Error(s, i,
          "\\" + t.substr(i + 1, 2) + " is no escape of " + std::string(NotationName(d_.notation)));
    i += has(2) ? 3 : t.size() - i;
    return true;
  }
  if (c == '%' && d_.percent_inverse) {
    if (has(1)) {
      if (d_.bastop_escapes && t[i + 1] == '#') {
        codes.push_back(m_.pound | kInverse);
        i += 2;
        return true;
      }
      if (const auto code = InverseChar(t[i + 1])) {
        codes.push_back(*code);
        i += 2;
        return true;
      }
      if (static_cast<unsigned char>(t[i + 1]) == 0xA3) {
        codes.push_back(m_.pound | kInverse);
        i += 2;
        return true;
      }
    }
    Error(s, i, "% is not followed by a character to show in inverse video");
    i += has(1) ? 2 : 1;
    return true;
  }
  if (c == '`' && d_.zmakebas_escapes) {
    codes.push_back(m_.quote_image);
    ++i;
    return true;
  }
  if (c == '#' && d_.bastop_escapes) {
    codes.push_back(m_.pound);
    ++i;
    return true;
  }
  if (c == '[' && d_.bastop_escapes) {
    const std::size_t close = t.find(']', i + 1);
    if (close == std::string::npos) {
      Error(s, i, "[ has no closing ]");
      i = t.size();
      return true;
    }
    const std::string inside = t.substr(i + 1, close - i - 1);
    const std::size_t at = i;
    i = close + 1;
    if (!inside.empty() && inside[0] == '#')
      return true;  // a note
    if (!inside.empty() && inside[0] == '!') {
      Error(s, at, "[" + inside + "] needs other files or reserved bytes and is not read");
      return true;
    }
    int value = -1;
    const auto [end, ec] = std::from_chars(inside.data(), inside.data() + inside.size(), value);
    if (!inside.empty() && ec == std::errc{} && end == inside.data() + inside.size()) {
      if (value < 0 || value > 255)
        Error(s, at, "[" + inside + "] is not a code from 0 to 255");
      else
        codes.push_back(static_cast<std::uint8_t>(value));
      return true;
    }
    std::string name;
    for (char k : inside)
      name += Upper(k);
    while (!name.empty() && name.back() == ' ')
      name.pop_back();
    while (!name.empty() && name.front() == ' ')
      name.erase(name.begin());
    std::optional<std::uint8_t> code;
    for (int k = zx80_ ? m_.first_keyword : 64; k < 256 && !code; ++k) {
      const auto candidate = static_cast<std::uint8_t>(k);
      if (!KeywordWord(candidate).empty() && KeywordWord(candidate) == name)
        code = candidate;
    }
    if (!zx80_ && !code)
      code = zx81::Zx81KeywordByName(name);
    if (code) {
      codes.push_back(*code);
      return true;
    }
    Error(s, at, "[" + inside + "] is neither a code nor a ZX81 keyword");
    return true;
  }
  const auto byte = static_cast<unsigned char>(c);
  if (byte == 0xC2 && has(1) && static_cast<unsigned char>(t[i + 1]) == 0xA3) {
    codes.push_back(m_.pound);  // the pound sign in UTF-8
    i += 2;
    return true;
  }
  if (byte == 0xA3) {
    codes.push_back(m_.pound);  // the pound sign in ISO 8859-1
    ++i;
    return true;
  }
  return false;
}

std::vector<std::uint8_t> Reader::Tokenise(const PendingLine& line) {
  const SourceLine& s = line.body;
  const std::string& t = s.text;
  enum class Mode { kCode, kString, kRemText };
  Mode mode = Mode::kCode;
  bool statement_start = true;
  bool in_name = false;
  bool blank_from_text = false;  // the last code is a blank the text wrote as a blank
  std::vector<std::uint8_t> codes;
  std::size_t i = 0;
  const auto no_character = [&](std::size_t at) {
    const auto byte = static_cast<unsigned char>(t[at]);
    std::string shown = byte >= 0x20 && byte < 0x7F ? "'" + std::string(1, t[at]) + "'"
                                                    : "the byte " + std::to_string(byte);
    Error(s, at,
          shown + " has no ZX81 character in " + std::string(NotationName(d_.notation)) + " text");
  };
  while (i < t.size()) {
    const char c = t[i];
    if (mode != Mode::kCode) {
      if (c == '"' && mode == Mode::kString) {
        if (i + 1 < t.size() && t[i + 1] == '"') {
          codes.push_back(m_.quote_image);
          i += 2;
        } else {
          codes.push_back(m_.quote);
          mode = Mode::kCode;
          ++i;
        }
        continue;
      }
      if (c == '@' && d_.labels_in_strings && mode == Mode::kString) {
        if (const auto value = LabelValue(s, i, false)) {
          for (char digit : std::to_string(*value))
            codes.push_back(*Char(digit));
        }
        continue;
      }
      if (Escape(s, i, codes)) {
      } else if (c == '\t' && d_.zmakebas_escapes) {
        ++i;
      } else if (const auto code = Char(c == '\t' ? ' ' : c)) {
        // #REMINVERT=1 shows a REM's plain text in inverse video.
        codes.push_back(mode == Mode::kRemText && line.rem_invert ? *code | kInverse : *code);
        ++i;
      } else {
        no_character(i);
        ++i;
      }
      continue;
    }
    // The program's code.
    if (IsBlank(c)) {
      if (d_.keeps_blanks && c == ' ') {
        codes.push_back(kBlank);
        blank_from_text = true;
      }
      in_name = false;
      ++i;
      continue;
    }
    const bool was_blank = blank_from_text;
    blank_from_text = false;
    if (c == '"') {
      codes.push_back(m_.quote);
      mode = Mode::kString;
      statement_start = false;
      in_name = false;
      ++i;
      continue;
    }
    if (c == '#' && d_.trailing_comments)
      break;
    if (!in_name && (IsDigit(c) || (c == '.' && i + 1 < t.size() && IsDigit(t[i + 1])))) {
      NumberLiteral(s, i, codes);
      statement_start = false;
      continue;
    }
    if (d_.hex_numbers && !in_name && c == '$' && i + 1 < t.size() && IsHexDigit(t[i + 1])) {
      long value = 0;
      const std::size_t at = i++;
      while (i < t.size() && IsHexDigit(t[i])) {
        value = std::min(value * 16 + HexValue(t[i]), 1L << 40);
        ++i;
      }
      PutNumber(s, at, std::to_string(value), codes);
      statement_start = false;
      continue;
    }
    if ((c == '@' && d_.labels) || (c == '&' && d_.address_labels)) {
      if (const auto value = LabelValue(s, i, c == '&'))
        PutNumber(s, i, std::to_string(*value), codes);
      statement_start = false;
      in_name = false;
      continue;
    }
    if (IsLetter(c) && !in_name) {
      if (const auto keyword = Keyword(t, i, statement_start)) {
        const std::uint8_t code = keyword->first;
        if (d_.keeps_blanks && was_blank && (LeadingBlank(code) || zx80_) && !codes.empty() &&
            codes.back() == kBlank)
          codes.pop_back();
        codes.push_back(code);
        i += keyword->second;
        // The keyword's own blank after it (REM's in every notation: its
        // text starts after it).
        if ((d_.keeps_blanks || code == m_.rem) && TrailingBlank(code) && i < t.size() &&
            t[i] == ' ')
          ++i;
        statement_start = code == m_.then;
        if (code == m_.rem)
          mode = Mode::kRemText;
        continue;
      }
    }
    if (c == '<' || c == '>' || c == '*') {
      const char next = i + 1 < t.size() ? t[i + 1] : '\0';
      std::optional<std::uint8_t> pair;
      if (c == '<' && next == '=' && !zx80_)
        pair = 0xDB;
      else if (c == '>' && next == '=' && !zx80_)
        pair = 0xDC;
      else if (c == '<' && next == '>' && !zx80_)
        pair = 0xDD;
      else if (c == '*' && next == '*')
        pair = m_.power;
      if (pair) {
        codes.push_back(*pair);
        i += 2;
        statement_start = false;
        in_name = false;
        continue;
      }
    }
    const std::size_t before = codes.size();
    if (Escape(s, i, codes)) {
      statement_start = false;
      // A letter written as an escape begins (or goes on with) a name.
      in_name = codes.size() == before + 1 && codes.back() >= 0x26 && codes.back() <= 0x3F;
      continue;
    }
    if (const auto code = Char(c)) {
      codes.push_back(*code);
      in_name = IsLetter(c) || (in_name && IsDigit(c));
    } else {
      no_character(i);
      in_name = false;
    }
    statement_start = false;
    ++i;
  }
  if (mode == Mode::kString)
    Error(s, t.size(), "this string has no closing quote");
  return codes;
}

}  // namespace

Translated Translate(Notation notation, std::string_view text, Machine machine) {
  Translated translated;
  if (notation == Notation::kZxbasic) {
    translated.errors.push_back({0, 0, "zxbasic's own text is read by zxbasic itself"});
    return translated;
  }
  Reader reader(DialectOf(notation), machine, &translated);
  reader.Read(text);
  return translated;
}

}  // namespace notations

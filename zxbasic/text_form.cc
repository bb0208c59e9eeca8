#include "zxbasic/text_form.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdio>
#include <optional>

#include "zx81/characters.h"
#include "zx81/number_literal.h"
#include "zx81/program.h"
#include "zx81/tokens.h"

namespace {

constexpr std::uint8_t kSpace = 0;
constexpr std::uint8_t kQuote = 11;
constexpr std::uint8_t kPlus = 21;
constexpr std::uint8_t kMinus = 22;
constexpr std::uint8_t kDot = 27;
constexpr std::uint8_t kFirstDigit = 28;
constexpr std::uint8_t kLetterA = 38;
constexpr std::uint8_t kLetterE = 42;
constexpr std::uint8_t kLastLetter = 63;
constexpr std::uint8_t kDollar = 13;
constexpr std::uint8_t kCloseBracket = 17;
constexpr std::uint8_t kThen = 222;
constexpr std::uint8_t kGoto = 236;
constexpr std::uint8_t kGosub = 237;
// The commands run from LPRINT to COPY; one stands first in a line or right
// after THEN, nowhere else.
constexpr std::uint8_t kFirstCommand = 225;
// The longest keyword text ("LPRINT ", "RETURN ", ...).
constexpr std::size_t kLongestKeyword = 7;
// "\[NN NN NN NN NN]": 2 + 14 + 1 characters.
constexpr std::size_t kHiddenEscapeLength = 17;
// No code is written with more than 4 bytes of text (\xNN, a graphic in
// UTF-8, 17 for a hidden number's 6 codes), and no line's body holds more
// than the 16223 codes the memory leaves room for: longer texts are no
// line.
constexpr std::size_t kLongestLineText = 6 + 1 + 4 * 16224;

bool IsDigitCode(int code) {
  return code >= kFirstDigit && code < kFirstDigit + 10;
}
// Letters and digits: the characters that continue a name.
bool IsNameCode(int code) {
  return code >= kFirstDigit && code <= kLastLetter;
}
bool IsInverseCode(std::uint8_t code) {
  return code >= 128 && code <= 191;
}
bool IsCommandCode(std::uint8_t code) {
  return code >= kFirstCommand;
}

std::string ByteEscape(std::uint8_t code) {
  char text[8];
  std::snprintf(text, sizeof text, "\\x%02X", code);
  return text;
}

std::string HiddenEscape(const zx81::Zx81Number& hidden) {
  char text[kHiddenEscapeLength + 1];
  std::snprintf(text, sizeof text, "\\[%02X %02X %02X %02X %02X]", hidden[0], hidden[1], hidden[2],
                hidden[3], hidden[4]);
  return text;
}

// The length of the number literal at the start of a sequence of codes
// (`at(k)` is the k-th code, or -1 past the end), by the grammar of
// zx81/number_literal.h. 0 when the sequence does not start with a literal.
template <typename At>
std::size_t LiteralLength(At at) {
  std::vector<std::uint8_t> codes;
  for (std::size_t k = 0;; ++k) {
    const int code = at(k);
    const bool part =
        IsDigitCode(code) || code == kDot || code == kLetterE || code == kPlus || code == kMinus;
    if (!part)
      break;
    codes.push_back(static_cast<std::uint8_t>(code));
  }
  return zx81::NumberLiteralLength(codes);
}

// The code of a plain ASCII character of a literal ("0".."9", ".", "E",
// "+", "-"), or -1.
int LiteralCharacterCode(char c) {
  if (c >= '0' && c <= '9')
    return kFirstDigit + (c - '0');
  switch (c) {
    case '.':
      return kDot;
    case 'E':
      return kLetterE;
    case '+':
      return kPlus;
    case '-':
      return kMinus;
    default:
      return -1;
  }
}

// The keyword a text begins with in a program's code: its whole text, or
// at the end of the line its text without the final blank. The quote image
// never stands in code (two double quotes there are an empty string).
std::optional<zx81::Zx81KeywordMatch> KeywordAt(std::string_view rest, bool rest_ends_line) {
  auto match = zx81::MatchZx81Keyword(rest);
  if (!match && rest_ends_line && !rest.empty() && rest.size() < kLongestKeyword) {
    const std::string with_blank = std::string(rest) + " ";
    match = zx81::MatchZx81Keyword(with_blank);
    if (match && match->length != with_blank.size())
      match.reset();
    else if (match)
      match->length = rest.size();
  }
  if (match && match->code == zx81::ZX81_QUOTE_IMAGE)
    match.reset();
  return match;
}

// ----------------------------------------------------------------------
// Keywords as typed.

// A spelling of a keyword a person may type: its name (zx81/tokens.h) or a
// magazine's spelling of it ("GO TO").
struct Spelling {
  std::string_view text;
  std::uint8_t code;
};

const std::vector<Spelling>& TypedSpellings() {
  static const std::vector<Spelling> spellings = [] {
    std::vector<Spelling> built;
    for (int code = 64; code < 256; ++code) {
      const auto c = static_cast<std::uint8_t>(code);
      if (!zx81::IsZx81Keyword(c) || c == zx81::ZX81_QUOTE_IMAGE)
        continue;
      built.push_back({zx81::Zx81KeywordName(c), c});
    }
    built.push_back({"GO TO", kGoto});
    built.push_back({"GO SUB", kGosub});
    return built;
  }();
  return spellings;
}

bool IsAsciiLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool IsAsciiDigit(char c) {
  return c >= '0' && c <= '9';
}
char Upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// The keyword a person typing `text` from `pos` meant, the longest that
// fits: its letters in any case, not run on into a following letter, nor
// into a following digit unless it stands where an operator does
// (`after_operand`, as in 1TO9). `commands`: only commands (LPRINT to
// COPY), which may run on into what follows (PRINTA). The caller knows
// that no name goes on here.
std::optional<zx81::Zx81KeywordMatch> TypedKeywordAt(std::string_view text, std::size_t pos,
                                                     bool after_operand, bool commands) {
  std::optional<zx81::Zx81KeywordMatch> best;
  for (const Spelling& spelling : TypedSpellings()) {
    if (commands != IsCommandCode(spelling.code))
      continue;
    const std::string_view word = spelling.text;
    if (pos + word.size() > text.size() || (best && best->length >= word.size()))
      continue;
    bool same = true;
    for (std::size_t k = 0; same && k < word.size(); ++k)
      same = Upper(text[pos + k]) == word[k];
    if (!same)
      continue;
    if (!commands && IsAsciiLetter(word.back()) && pos + word.size() < text.size()) {
      const char next = text[pos + word.size()];
      if (IsAsciiLetter(next) || (IsAsciiDigit(next) && !after_operand))
        continue;
    }
    best = zx81::Zx81KeywordMatch{spelling.code, word.size()};
  }
  return best;
}

// Words that begin statements in other BASICs, and what the ZX81 says
// instead (empty when it has nothing like it).
struct ForeignCommand {
  std::string_view word;
  std::string_view zx81;
};
constexpr ForeignCommand kForeignCommands[] = {
    {"RANDOMIZE", "RAND"},  {"RANDOMISE", "RAND"}, {"END", "STOP"}, {"DATA", ""},
    {"READ", ""},           {"RESTORE", ""},       {"DEF", ""},     {"ON", ""},
    {"ELSE", ""},           {"WHILE", ""},         {"WEND", ""},    {"REPEAT", ""},
    {"UNTIL", ""},          {"BEEP", ""},          {"BORDER", ""},  {"INK", ""},
    {"PAPER", ""},          {"CIRCLE", ""},        {"DRAW", ""},    {"CALL", "RAND USR"},
    {"LOCATE", "PRINT AT"}, {"HOME", "CLS"},       {"VERIFY", ""},  {"MERGE", ""},
};

// ----------------------------------------------------------------------
// Listing.

// A piece of a body's text: what one code (or a run of inverse codes, or a
// number literal with its hidden bytes) is written as.
struct Piece {
  std::string text;
  std::uint8_t code = 0;
  // A plain character of the program's code, which must be written as a
  // byte when the text from it on would read as a keyword.
  bool may_read_as_keyword = false;
  // A number literal with its hidden bytes (after it no name goes on).
  bool literal = false;
};

// A literal written as its digits alone: its piece, its digits and the
// escape of its hidden bytes, which is written too when the text of the
// piece behind would lengthen the literal (1\[81 00 00 00 00]EXP 0: the
// keyword EXP starts with the exponent mark).
struct BareLiteral {
  std::size_t piece = 0;
  std::string digits;
  std::string hidden_escape;
};

std::string InverseRunText(std::span<const std::uint8_t> run) {
  const bool only_graphics = std::all_of(run.begin(), run.end(), zx81::IsZx81Graphic);
  std::string text = only_graphics ? "" : "\\{";
  for (const std::uint8_t code : run)
    text += zx81::Zx81CharacterUtf8(code);
  if (!only_graphics)
    text += '}';
  return text;
}

// Splits a body into pieces as the parser reads them back, literal
// numbers noted in `literals` when it is given.
// `typed`: a character is also written as a byte where ReadTypedLine
// would read a keyword from it.
std::vector<Piece> BodyPieces(std::span<const std::uint8_t> body,
                              std::vector<NumberLiteral>* literals, bool typed = false) {
  enum class Mode { kCode, kString, kRem } mode = Mode::kCode;
  std::vector<Piece> pieces;
  std::vector<BareLiteral> bare;
  const std::size_t n = body.size();
  bool command_place = true;  // a command may stand here
  bool after_name = false;    // the code before is a letter or digit
  bool after_close = false;   // the piece before is a plain closing quote
  auto at = [&](std::size_t k) { return k < n ? int{body[k]} : -1; };
  auto character = [&](std::uint8_t code, std::size_t i, bool in_code) {
    if (code == kSpace && i + 1 == n)
      return Piece{ByteEscape(code), code, false};  // no blank ends a line
    return Piece{std::string(zx81::Zx81CharacterUtf8(code)), code, in_code};
  };

  for (std::size_t i = 0; i < n;) {
    const std::uint8_t code = body[i];
    const bool close_before = after_close;
    after_close = false;
    if (IsInverseCode(code)) {
      std::size_t end = i;
      while (end < n && IsInverseCode(body[end]))
        ++end;
      pieces.push_back({InverseRunText(body.subspan(i, end - i)), code, false});
      after_name = command_place = false;
      i = end;
      continue;
    }
    if (mode == Mode::kRem) {
      pieces.push_back(code < 64 ? character(code, i, false)
                                 : Piece{ByteEscape(code), code, false});
      ++i;
      continue;
    }
    if (mode == Mode::kString) {
      if (code == kQuote) {
        pieces.push_back({"\"", code, false});
        mode = Mode::kCode;
        after_close = true;
      } else if (code == zx81::ZX81_QUOTE_IMAGE) {
        pieces.push_back({"\"\"", code, false});
      } else {
        pieces.push_back(code < 64 ? character(code, i, false)
                                   : Piece{ByteEscape(code), code, false});
      }
      after_name = command_place = false;
      ++i;
      continue;
    }

    // The program's code.
    if (code == kQuote) {
      const bool closed = std::find(body.begin() + i + 1, body.end(), kQuote) != body.end();
      if (closed) {
        pieces.push_back({close_before ? "\\\"" : "\"", code, false});
        mode = Mode::kString;
      } else {
        pieces.push_back({ByteEscape(code), code, false});  // a quote that opens nothing
      }
      after_name = command_place = false;
      ++i;
      continue;
    }
    if (zx81::IsZx81Keyword(code)) {
      if (code == zx81::ZX81_QUOTE_IMAGE || (IsCommandCode(code) && !command_place)) {
        pieces.push_back({ByteEscape(code), code, false});
      } else {
        std::string text(zx81::Zx81KeywordText(code));
        if (i + 1 == n && text.back() == ' ')
          text.pop_back();  // the line's end stands for the final blank
        pieces.push_back({std::move(text), code, false});
      }
      if (code == zx81::ZX81_REM && i == 0)
        mode = Mode::kRem;
      command_place = code == kThen;
      after_name = false;
      ++i;
      continue;
    }
    if (!after_name && (IsDigitCode(code) || code == kDot)) {
      const std::size_t length = LiteralLength([&](std::size_t k) { return at(i + k); });
      const std::size_t mark = i + length;
      if (at(mark) == zx81::ZX81_NUMBER_MARK && mark + zx81::ZX81_NUMBER_LENGTH < n) {
        NumberLiteral literal;
        literal.offset = i;
        for (std::size_t k = i; k < mark; ++k)
          literal.digits += zx81::Zx81CharacterUtf8(body[k]);
        std::copy_n(body.begin() + mark + 1, zx81::ZX81_NUMBER_LENGTH, literal.hidden.begin());
        const std::size_t after = mark + 1 + zx81::ZX81_NUMBER_LENGTH;
        // The codes after the hidden bytes would lengthen the literal.
        const bool continues = LiteralLength([&](std::size_t k) {
                                 return k < length ? at(i + k) : at(after + k - length);
                               }) > length;
        std::string text = literal.digits;
        if (continues || zx81::NumberLiteralValue(literal.digits) != literal.hidden)
          text += HiddenEscape(literal.hidden);
        else
          bare.push_back({pieces.size(), literal.digits, HiddenEscape(literal.hidden)});
        pieces.push_back({std::move(text), code, false, true});
        if (literals != nullptr)
          literals->push_back(std::move(literal));
        after_name = command_place = false;
        i = after;
        continue;
      }
      // Digits without a hidden number: the first is written as a byte,
      // so that no number starts here.
      pieces.push_back({ByteEscape(code), code, false});
      after_name = IsNameCode(code);
      command_place = false;
      ++i;
      continue;
    }
    if (code < 64) {
      pieces.push_back(character(code, i, true));
      after_name = IsNameCode(code);
    } else {
      pieces.push_back({ByteEscape(code), code, false});
      after_name = false;
    }
    command_place = false;
    ++i;
  }

  // A character from which the text would read as a keyword is written as
  // a byte. (Writing one as a byte never makes a keyword appear elsewhere:
  // no keyword holds a backslash.)
  for (std::size_t p = 0; p < pieces.size(); ++p) {
    if (!pieces[p].may_read_as_keyword)
      continue;
    std::string rest;
    std::size_t q = p;
    while (q < pieces.size() && rest.size() <= kLongestKeyword)
      rest += pieces[q++].text;
    if (KeywordAt(rest, q == pieces.size())) {
      pieces[p].text = ByteEscape(pieces[p].code);
      continue;
    }
    if (!typed)
      continue;
    // A letter that goes on with a name is read as the name.
    const bool after_name_piece = p > 0 && IsNameCode(pieces[p - 1].code) && !pieces[p - 1].literal;
    if (after_name_piece && IsNameCode(pieces[p].code) && pieces[p].code >= kLetterA)
      continue;
    if (TypedKeywordAt(rest, 0, true, false) || TypedKeywordAt(rest, 0, true, true))
      pieces[p].text = ByteEscape(pieces[p].code);
  }

  // A literal whose digits the text behind would lengthen (a keyword that
  // starts with E, as EXP) ends with its hidden bytes, which end it.
  for (const BareLiteral& literal : bare) {
    if (literal.piece + 1 >= pieces.size())
      continue;
    const std::string& next = pieces[literal.piece + 1].text;
    if (next.empty() || LiteralCharacterCode(next[0]) < 0)
      continue;
    if (zx81::NumberLiteralTextLength(literal.digits + next[0]) > literal.digits.size())
      pieces[literal.piece].text += literal.hidden_escape;
  }
  return pieces;
}

// ----------------------------------------------------------------------
// Reading.

// One Unicode character of a text: its UTF-8 length, or 0 when the bytes
// at `pos` are not valid UTF-8 (a stray or missing continuation byte, an
// overlong form, a surrogate, a value above U+10FFFF).
std::size_t Utf8Length(std::string_view text, std::size_t pos) {
  const auto first = static_cast<unsigned char>(text[pos]);
  const int length = std::countl_one(first);
  if (length == 0)
    return 1;
  if (length == 1 || length > 4 || pos + static_cast<std::size_t>(length) > text.size())
    return 0;
  // The smallest value each length may hold.
  static constexpr std::uint32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
  std::uint32_t value = first & (0x7Fu >> length);
  for (std::size_t k = pos + 1; k < pos + static_cast<std::size_t>(length); ++k) {
    const auto next = static_cast<unsigned char>(text[k]);
    if (std::countl_one(next) != 1)
      return 0;
    value = (value << 6) | (next & 0x3Fu);
  }
  if (value < kLeast[length] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
    return 0;
  return static_cast<std::size_t>(length);
}

// The code of the character `text` (one character's UTF-8), or -1: codes
// 0..63 and the inverse graphics 129..138.
int CharacterCode(std::string_view text) {
  static const std::array<int, 128> kAscii = [] {
    std::array<int, 128> codes;
    codes.fill(-1);
    for (int code = 0; code < 64; ++code) {
      const std::string_view character = zx81::Zx81CharacterUtf8(static_cast<std::uint8_t>(code));
      if (character.size() == 1)
        codes[static_cast<unsigned char>(character[0])] = code;
    }
    return codes;
  }();
  if (text.size() == 1)
    return static_cast<unsigned char>(text[0]) < 128 ? kAscii[static_cast<unsigned char>(text[0])]
                                                     : -1;
  static const std::array<std::string_view, 256> kTexts = [] {
    std::array<std::string_view, 256> texts{};
    for (int code = 0; code < 256; ++code) {
      if (code < 64 || zx81::IsZx81Graphic(static_cast<std::uint8_t>(code)))
        texts[code] = zx81::Zx81CharacterUtf8(static_cast<std::uint8_t>(code));
    }
    return texts;
  }();
  for (int code = 0; code < 256; ++code) {
    if (!kTexts[code].empty() && kTexts[code] == text)
      return code;
  }
  return -1;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9')
    return c - '0';
  if (c >= 'A' && c <= 'F')
    return c - 'A' + 10;
  return -1;
}

// The byte of two capital hexadecimal digits at `pos`, or -1.
int HexByte(std::string_view text, std::size_t pos) {
  if (pos + 2 > text.size())
    return -1;
  const int high = HexDigit(text[pos]);
  const int low = HexDigit(text[pos + 1]);
  return high < 0 || low < 0 ? -1 : high * 16 + low;
}

class LineReader {
 public:
  // `typed`: read the line as typed (ReadTypedLine); otherwise only the
  // one text ListBasicLine gives (ParseBasicLine).
  LineReader(std::string_view text, bool typed) : text_(text), typed_(typed) {}

  std::variant<BasicLine, TextError> Read();

 private:
  enum class Mode { kCode, kString, kRem };

  // The column of byte offset `pos`, counting characters from 1.
  std::size_t Column(std::size_t pos) const {
    std::size_t column = 1;
    for (std::size_t k = 0; k < pos && k < text_.size(); ++k) {
      if ((static_cast<unsigned char>(text_[k]) & 0xC0) != 0x80)
        ++column;
    }
    return column;
  }
  TextError Error(std::size_t pos, std::string message) const {
    return {Column(pos), std::move(message)};
  }

  bool ReadNumber(std::optional<TextError>& error);
  std::optional<TextError> ReadBody();
  std::optional<TextError> ReadEscape();
  std::optional<TextError> ReadInverse();
  std::optional<TextError> ReadLiteral();
  std::optional<TextError> ReadCharacter();
  std::optional<TextError> ReadTypedCode();
  std::optional<TextError> ReadTypedCommand();
  void Push(std::uint8_t code) {
    line_.body.push_back(code);
    after_name_ = IsNameCode(code);
    command_place_ = code == kThen;
    after_operand_ = code == kCloseBracket || code == kDollar || code == kQuote;
  }
  // After a keyword read as typed: the keyword's own blank behind it.
  void SkipKeywordBlank(std::uint8_t code) {
    if (zx81::Zx81KeywordHasTrailingBlank(code) && pos_ < text_.size() && text_[pos_] == ' ')
      ++pos_;
  }

  std::string_view text_;
  const bool typed_;
  // Typed: where the brackets still open stand.
  std::vector<std::size_t> open_brackets_;
  // A number, a closing bracket or quote, or "$" ends the code before: a
  // word operator may follow without a blank.
  bool after_operand_ = false;
  std::size_t pos_ = 0;
  BasicLine line_;
  Mode mode_ = Mode::kCode;
  bool command_place_ = true;
  bool after_name_ = false;
  std::size_t string_start_ = 0;
};

std::variant<BasicLine, TextError> LineReader::Read() {
  if (text_.empty())
    return Error(0, "an empty line: every line begins with its line number");
  if (text_.size() > kLongestLineText)
    return Error(0, "this line is longer than any line the ZX81's memory can hold");
  std::optional<TextError> error;
  if (!ReadNumber(error))
    return *error;
  if (typed_) {
    while (pos_ < text_.size() && text_[pos_] == ' ')
      ++pos_;
    if (pos_ >= text_.size())
      return Error(pos_, "line " + std::to_string(line_.number) +
                             " holds no statement (a bare line number deletes a ZX81 line; "
                             "write an empty line as #line " +
                             std::to_string(line_.number) + ")");
    if (auto body_error = ReadBody())
      return *body_error;
    return line_;
  }
  if (pos_ < text_.size()) {
    if (text_[pos_] != ' ')
      return Error(pos_, "a blank must follow the line number");
    ++pos_;
    if (auto body_error = ReadBody())
      return *body_error;
  }
  // Only the one text of these codes is accepted: the one they list as.
  const std::string listed = ListBasicLine(line_);
  if (listed != text_) {
    std::size_t differ = 0;
    while (differ < listed.size() && differ < text_.size() && listed[differ] == text_[differ])
      ++differ;
    while (differ > 0 && differ < text_.size() &&
           (static_cast<unsigned char>(text_[differ]) & 0xC0) == 0x80)
      --differ;
    while (differ > 0 && differ < listed.size() &&
           (static_cast<unsigned char>(listed[differ]) & 0xC0) == 0x80)
      --differ;
    if (differ >= listed.size())
      return Error(differ, "these codes list with nothing more here: remove the rest of the line");
    std::string shown = listed.substr(differ, 24);
    while (!shown.empty() && Utf8Length(shown, 0) == 0)
      shown.erase(0, 1);
    // Whole characters only.
    std::size_t cut = 0;
    while (cut < shown.size()) {
      const std::size_t length = Utf8Length(shown, cut);
      if (length == 0 || cut + length > shown.size())
        break;
      cut += length;
    }
    shown.resize(cut);
    return Error(differ, "these codes are written \"" + shown +
                             "\" from here (each line has one way of writing it)");
  }
  return line_;
}

bool LineReader::ReadNumber(std::optional<TextError>& error) {
  if (text_[0] < '0' || text_[0] > '9') {
    error = Error(0, "a line begins with its line number");
    return false;
  }
  unsigned long value = 0;
  while (pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9') {
    value = std::min(value * 10 + static_cast<unsigned long>(text_[pos_] - '0'), 100000ul);
    ++pos_;
  }
  if (typed_) {
    if (value < 1 || value > 9999) {
      error = Error(0, "line number " + std::string(text_.substr(0, pos_)) +
                           " is not one a ZX81 takes (1 to 9999; write others as #line)");
      return false;
    }
    line_.number = static_cast<std::uint16_t>(value);
    return true;
  }
  if (pos_ > 1 && text_[0] == '0') {
    error = Error(0, "a line number has no leading zeros");
    return false;
  }
  if (value > 65535) {
    error = Error(0, "line number " + std::string(text_.substr(0, pos_)) +
                         " does not fit a line header (0 to 65535)");
    return false;
  }
  line_.number = static_cast<std::uint16_t>(value);
  return true;
}

std::optional<TextError> LineReader::ReadBody() {
  while (pos_ < text_.size()) {
    const char c = text_[pos_];
    if (c == '\\') {
      if (auto error = ReadEscape())
        return error;
      continue;
    }
    if (mode_ == Mode::kString) {
      if (c == '"') {
        if (pos_ + 1 < text_.size() && text_[pos_ + 1] == '"') {
          Push(zx81::ZX81_QUOTE_IMAGE);
          pos_ += 2;
        } else {
          Push(kQuote);
          mode_ = Mode::kCode;
          ++pos_;
        }
        continue;
      }
    } else if (mode_ == Mode::kCode && typed_) {
      if (auto error = ReadTypedCode())
        return error;
      continue;
    } else if (mode_ == Mode::kCode) {
      if (c == '"') {
        Push(kQuote);
        mode_ = Mode::kString;
        string_start_ = pos_;
        ++pos_;
        continue;
      }
      const std::string_view rest = text_.substr(pos_);
      if (const auto keyword = KeywordAt(rest, true)) {
        if (IsCommandCode(keyword->code) && !command_place_)
          return Error(pos_, std::string(zx81::Zx81KeywordName(keyword->code)) +
                                 " cannot stand here: a command begins a line or follows THEN");
        if (keyword->code == zx81::ZX81_REM && line_.body.empty())
          mode_ = Mode::kRem;
        Push(keyword->code);
        after_name_ = false;
        pos_ += keyword->length;
        continue;
      }
      const int code = LiteralCharacterCode(c);
      if (!after_name_ && (IsDigitCode(code) || code == kDot)) {
        if (auto error = ReadLiteral())
          return error;
        continue;
      }
    }
    if (auto error = ReadCharacter())
      return error;
  }
  if (typed_ && mode_ == Mode::kCode && command_place_)
    return Error(pos_, "THEN is followed by no command");
  if (typed_ && !open_brackets_.empty())
    return Error(open_brackets_.back(), "this ( is not closed");
  if (mode_ == Mode::kString)
    return Error(string_start_,
                 "this string has no closing quote (a lone double quote is written \\x0B)");
  return std::nullopt;
}

std::optional<TextError> LineReader::ReadEscape() {
  const std::size_t start = pos_;
  if (pos_ + 1 >= text_.size())
    return Error(start,
                 "a backslash at the end of the line (the escapes are \\{...}, \\xNN, \\\" "
                 "and \\[...])");
  const char kind = text_[pos_ + 1];
  switch (kind) {
    case 'x': {
      const int byte = HexByte(text_, pos_ + 2);
      if (byte < 0)
        return Error(start, "\\x needs two hexadecimal digits in capitals (\\x0B)");
      pos_ += 4;
      Push(static_cast<std::uint8_t>(byte));
      return std::nullopt;
    }
    case '{':
      return ReadInverse();
    case '"':
      if (mode_ == Mode::kRem)
        return Error(start,
                     "\\\" opens or closes a string; in a REM line a double quote is "
                     "written as itself");
      Push(kQuote);
      after_name_ = false;
      if (mode_ == Mode::kCode) {
        mode_ = Mode::kString;
        string_start_ = start;
      } else {
        mode_ = Mode::kCode;
      }
      pos_ += 2;
      return std::nullopt;
    case '[':
      return Error(start, "\\[...] stands only right after a number's digits");
    default:
      break;
  }
  const std::size_t length = Utf8Length(text_, pos_ + 1);
  const std::string shown(text_.substr(pos_, 1 + (length == 0 ? 1 : length)));
  return Error(start,
               "unknown escape " + shown + " (the escapes are \\{...}, \\xNN, \\\" and \\[...])");
}

std::optional<TextError> LineReader::ReadInverse() {
  const std::size_t start = pos_;
  pos_ += 2;
  bool any = false;
  while (pos_ < text_.size() && text_[pos_] != '}') {
    const std::size_t length = Utf8Length(text_, pos_);
    if (length == 0)
      return Error(pos_, "these bytes are not UTF-8 text");
    const std::string_view character = text_.substr(pos_, length);
    const int code = CharacterCode(character);
    if (code < 0)
      return Error(pos_, "\"" + std::string(character) +
                             "\" cannot stand inside \\{...}: it holds ZX81 characters only");
    if (code < 64 && zx81::IsZx81Graphic(static_cast<std::uint8_t>(code)))
      return Error(pos_, "\"" + std::string(character) +
                             "\" inside \\{...}: an inverse graphic is written as its own "
                             "character, outside or inside");
    line_.body.push_back(static_cast<std::uint8_t>(code | zx81::ZX81_INVERSE_BIT));
    any = true;
    pos_ += length;
  }
  if (pos_ >= text_.size())
    return Error(start, "\\{ has no closing }");
  if (!any)
    return Error(start, "\\{} holds no characters");
  ++pos_;
  after_name_ = command_place_ = false;
  return std::nullopt;
}

std::optional<TextError> LineReader::ReadLiteral() {
  const std::size_t start = pos_;
  const std::size_t length = LiteralLength([&](std::size_t k) {
    return start + k < text_.size() ? LiteralCharacterCode(text_[start + k]) : -1;
  });
  const std::string digits(text_.substr(start, length));
  for (const char c : digits)
    line_.body.push_back(static_cast<std::uint8_t>(LiteralCharacterCode(c)));
  pos_ += length;
  zx81::Zx81Number hidden;
  if (text_.substr(pos_, 2) == "\\[") {
    const std::size_t escape = pos_;
    bool ok =
        pos_ + kHiddenEscapeLength <= text_.size() && text_[pos_ + kHiddenEscapeLength - 1] == ']';
    for (std::size_t k = 0; ok && k < zx81::ZX81_NUMBER_LENGTH; ++k) {
      const int byte = HexByte(text_, pos_ + 2 + 3 * k);
      ok = byte >= 0 && (k + 1 == zx81::ZX81_NUMBER_LENGTH || text_[pos_ + 4 + 3 * k] == ' ');
      if (ok)
        hidden[k] = static_cast<std::uint8_t>(byte);
    }
    if (!ok)
      return Error(escape,
                   "\\[...] holds the five hidden bytes in capital hexadecimal, "
                   "as \\[84 20 00 00 00]");
    pos_ += kHiddenEscapeLength;
    const auto computed = zx81::NumberLiteralValue(digits);
    const bool continues = pos_ < text_.size() && LiteralCharacterCode(text_[pos_]) >= 0 &&
                           zx81::NumberLiteralTextLength(digits + text_[pos_]) > length;
    // (An escape behind may be a code that continues the literal.)
    const bool escape_behind = pos_ < text_.size() && text_[pos_] == '\\';
    if (!typed_ && computed == hidden && !continues && !escape_behind)
      return Error(escape, "\\[...] gives the bytes the digits " + digits +
                               " give anyway: leave it out (it stands only for other bytes)");
  } else {
    const auto computed = zx81::NumberLiteralValue(digits);
    if (!computed)
      return Error(start, "the number " + digits +
                              " is beyond the largest ZX81 number (about 1.7E38); give its "
                              "hidden bytes with \\[...]");
    hidden = *computed;
  }
  line_.body.push_back(zx81::ZX81_NUMBER_MARK);
  line_.body.insert(line_.body.end(), hidden.begin(), hidden.end());
  after_name_ = command_place_ = false;
  after_operand_ = true;
  return std::nullopt;
}

std::optional<TextError> LineReader::ReadTypedCommand() {
  while (pos_ < text_.size() && text_[pos_] == ' ')
    ++pos_;
  if (pos_ >= text_.size())
    return Error(pos_, "THEN is followed by no command");
  const char c = text_[pos_];
  if (c == '\\')
    return ReadEscape();
  std::size_t end = pos_;
  std::string word;
  while (end < text_.size() && IsAsciiLetter(text_[end]))
    word += Upper(text_[end++]);
  for (const ForeignCommand& foreign : kForeignCommands) {
    if (word != foreign.word)
      continue;
    if (foreign.zx81.empty())
      return Error(pos_, word + " is not a ZX81 keyword, and the ZX81 has no command like it");
    return Error(pos_, word + " is not a ZX81 keyword; " + std::string(foreign.zx81) + " is");
  }
  const auto keyword = TypedKeywordAt(text_, pos_, false, true);
  if (!keyword) {
    if (TypedKeywordAt(text_, pos_, after_operand_, false) || word.empty()) {
      std::string shown;
      for (std::size_t k = pos_; k < text_.size() && shown.size() < 12; ++k)
        shown += text_[k];
      return Error(pos_, "a statement begins with a ZX81 command (such as LET or PRINT), not \"" +
                             shown + "\"");
    }
    return Error(pos_, word +
                           " is not a ZX81 command: a statement begins with one (LET, PRINT, "
                           "GOTO, ...)");
  }
  if (keyword->code == zx81::ZX81_REM && line_.body.empty())
    mode_ = Mode::kRem;
  pos_ += keyword->length;
  Push(keyword->code);
  SkipKeywordBlank(keyword->code);
  return std::nullopt;
}

std::optional<TextError> LineReader::ReadTypedCode() {
  if (command_place_)
    return ReadTypedCommand();
  const char c = text_[pos_];
  if (c == '"') {
    Push(kQuote);
    mode_ = Mode::kString;
    string_start_ = pos_;
    ++pos_;
    return std::nullopt;
  }
  if (c == ' ') {
    if (pos_ + 1 == text_.size())
      return Error(pos_,
                   "a blank at the end of the line (a blank the line holds there is "
                   "written \\x00)");
    // The blank in front of a word operator is its own.
    const auto next = TypedKeywordAt(text_, pos_ + 1, true, false);
    if (next && zx81::Zx81KeywordHasLeadingBlank(next->code)) {
      ++pos_;
      after_name_ = false;
      after_operand_ = true;
      return std::nullopt;
    }
    Push(kSpace);
    ++pos_;
    return std::nullopt;
  }
  const bool letter = IsAsciiLetter(c);
  if (!(letter && after_name_)) {
    if (const auto keyword = TypedKeywordAt(text_, pos_, after_operand_, false)) {
      pos_ += keyword->length;
      Push(keyword->code);
      SkipKeywordBlank(keyword->code);
      return std::nullopt;
    }
    if (letter) {
      if (const auto command = TypedKeywordAt(text_, pos_, after_operand_, true)) {
        const std::size_t end = pos_ + command->length;
        if (end >= text_.size() || !IsAsciiLetter(text_[end]))
          return Error(pos_, std::string(zx81::Zx81KeywordName(command->code)) +
                                 " cannot stand here: a command begins a line or follows THEN");
      }
    }
  }
  const int code = LiteralCharacterCode(c);
  if (!after_name_ && (IsDigitCode(code) || code == kDot))
    return ReadLiteral();
  if (c >= 'a' && c <= 'z') {
    Push(static_cast<std::uint8_t>(kLetterA + (c - 'a')));
    ++pos_;
    return std::nullopt;
  }
  // Brackets pair within the line, as the ZX81's syntax check wants.
  if (c == '(') {
    open_brackets_.push_back(pos_);
  } else if (c == ')') {
    if (open_brackets_.empty())
      return Error(pos_, "this ) closes no (");
    open_brackets_.pop_back();
  }
  return ReadCharacter();
}

std::optional<TextError> LineReader::ReadCharacter() {
  const std::size_t length = Utf8Length(text_, pos_);
  if (length == 0)
    return Error(pos_, "these bytes are not UTF-8 text");
  const std::string_view character = text_.substr(pos_, length);
  const int code = CharacterCode(character);
  if (code < 0) {
    const char c = character[0];
    if (c >= 'a' && c <= 'z')
      return Error(pos_, "\"" + std::string(character) +
                             "\": the ZX81 has no small letters (inverse letters are written "
                             "\\{A})");
    if (c == '\t')
      return Error(pos_, "a tab: the ZX81 has none (a blank is written as itself)");
    if (c == '\r')
      return Error(pos_, "a carriage return: the lines must end in a line feed alone");
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
      return Error(pos_, "a control character: write a code that has no character as \\xNN");
    return Error(pos_, "\"" + std::string(character) +
                           "\" is no ZX81 character (write a code that has none as \\xNN)");
  }
  Push(static_cast<std::uint8_t>(code));
  pos_ += length;
  return std::nullopt;
}

}  // namespace

std::string ListBasicBody(std::span<const std::uint8_t> body) {
  std::string text;
  for (const Piece& piece : BodyPieces(body, nullptr))
    text += piece.text;
  return text;
}

std::string ListTypedBasicLine(const BasicLine& line) {
  std::string text = std::to_string(line.number);
  if (!line.body.empty()) {
    text += ' ';
    for (const Piece& piece : BodyPieces(line.body, nullptr, true))
      text += piece.text;
  }
  return text;
}

std::string ListBasicLine(const BasicLine& line) {
  std::string text = std::to_string(line.number);
  if (!line.body.empty()) {
    text += ' ';
    text += ListBasicBody(line.body);
  }
  return text;
}

std::variant<BasicLine, TextError> ParseBasicLine(std::string_view text) {
  return LineReader(text, false).Read();
}

std::variant<BasicLine, TextError> ReadTypedLine(std::string_view text) {
  return LineReader(text, true).Read();
}

std::string ListCharacters(std::span<const std::uint8_t> codes, bool in_quotes) {
  std::string text;
  for (std::size_t i = 0; i < codes.size();) {
    const std::uint8_t code = codes[i];
    if (IsInverseCode(code)) {
      std::size_t end = i;
      while (end < codes.size() && IsInverseCode(codes[end]))
        ++end;
      text += InverseRunText(codes.subspan(i, end - i));
      i = end;
      continue;
    }
    if (code == kQuote && in_quotes)
      text += "\"\"";
    else if (code < 64)
      text += zx81::Zx81CharacterUtf8(code);
    else
      text += ByteEscape(code);
    ++i;
  }
  return text;
}

std::variant<CharactersRead, TextError> ReadCharacters(std::string_view text, std::size_t pos,
                                                       bool in_quotes) {
  CharactersRead read;
  const char end = in_quotes ? '"' : '|';
  auto column = [&](std::size_t at) {
    std::size_t counted = 1;
    for (std::size_t k = 0; k < at && k < text.size(); ++k) {
      if ((static_cast<unsigned char>(text[k]) & 0xC0) != 0x80)
        ++counted;
    }
    return counted;
  };
  while (pos < text.size()) {
    const char c = text[pos];
    if (c == end) {
      if (in_quotes && pos + 1 < text.size() && text[pos + 1] == '"') {
        read.codes.push_back(kQuote);
        pos += 2;
        continue;
      }
      read.end = pos;
      return read;
    }
    if (c == '\\' && pos + 1 < text.size() && text[pos + 1] == 'x') {
      const int byte = HexByte(text, pos + 2);
      if (byte < 0)
        return TextError{column(pos), "\\x needs two hexadecimal digits in capitals (\\x0B)"};
      read.codes.push_back(static_cast<std::uint8_t>(byte));
      pos += 4;
      continue;
    }
    if (c == '\\' && pos + 1 < text.size() && text[pos + 1] == '{') {
      const std::size_t start = pos;
      pos += 2;
      bool any = false;
      while (pos < text.size() && text[pos] != '}') {
        const std::size_t length = Utf8Length(text, pos);
        const int code = length == 0 ? -1 : CharacterCode(text.substr(pos, length));
        if (code < 0 || code >= 64)
          return TextError{column(pos), "\\{...} holds ZX81 characters only"};
        read.codes.push_back(static_cast<std::uint8_t>(code | zx81::ZX81_INVERSE_BIT));
        any = true;
        pos += length;
      }
      if (pos >= text.size() || !any)
        return TextError{column(start), "\\{ needs characters and a closing }"};
      ++pos;
      continue;
    }
    if (c == '\\')
      return TextError{column(pos), "unknown escape (here the escapes are \\{...} and \\xNN)"};
    const std::size_t length = Utf8Length(text, pos);
    if (length == 0)
      return TextError{column(pos), "these bytes are not UTF-8 text"};
    const int code = CharacterCode(text.substr(pos, length));
    if (code < 0)
      return TextError{column(pos), "\"" + std::string(text.substr(pos, length)) +
                                        "\" is no ZX81 character (write a code as \\xNN)"};
    read.codes.push_back(static_cast<std::uint8_t>(code));
    pos += length;
  }
  return TextError{column(pos),
                   in_quotes ? "the closing quote is missing" : "the closing | is missing"};
}

std::vector<NumberLiteral> FindNumberLiterals(std::span<const std::uint8_t> body) {
  std::vector<NumberLiteral> literals;
  BodyPieces(body, &literals);
  return literals;
}

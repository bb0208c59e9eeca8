#include "zxbasic/zx80_text.h"

#include <cstdio>
#include <optional>
#include <vector>

#include "zx80/tokens.h"

namespace {

constexpr std::uint8_t kQuote = 1;
constexpr std::uint8_t kFirstGraphic = 2;
constexpr std::uint8_t kLastGraphic = 11;
constexpr std::uint8_t kQuoteImage = 212;
constexpr std::uint8_t kRem = 254;
constexpr std::uint8_t kNumberMark = 126;
constexpr std::size_t kNumberMarkBytes = 3;
constexpr std::uint8_t kInverse = 0x80;

std::string ByteEscape(std::uint8_t code) {
  char text[8];
  std::snprintf(text, sizeof text, "\\x%02X", code);
  return text;
}

// The character of a code 0..63 that has one of its own (no graphic).
std::string_view CharacterOf(std::uint8_t code) {
  if (code >= 64 || (code >= kFirstGraphic && code <= kLastGraphic))
    return {};
  return zx80::Zx80CharacterUtf8(code);
}

// The code of the character at the start of `text`, and its length.
std::optional<std::pair<std::uint8_t, std::size_t>> CharacterAt(std::string_view text) {
  for (int code = 0; code < 64; ++code) {
    const std::string_view character = CharacterOf(static_cast<std::uint8_t>(code));
    if (!character.empty() && text.substr(0, character.size()) == character)
      return std::pair{static_cast<std::uint8_t>(code), character.size()};
  }
  return std::nullopt;
}

// The keyword whose text begins `text` in the program's code, the longest;
// never the quote image (a double quote is always the quote character).
std::optional<std::pair<std::uint8_t, std::size_t>> KeywordAt(std::string_view text) {
  std::optional<std::pair<std::uint8_t, std::size_t>> best;
  for (int code = 213; code < 256; ++code) {
    const std::string_view keyword = zx80::Zx80KeywordText(static_cast<std::uint8_t>(code));
    if (keyword.empty() || text.substr(0, keyword.size()) != keyword)
      continue;
    if (!best || keyword.size() > best->second)
      best = std::pair{static_cast<std::uint8_t>(code), keyword.size()};
  }
  return best;
}

struct Piece {
  std::string text;
  bool plain_code_character = false;  // may read as a keyword
  std::uint8_t code = 0;
};

std::string ListBody(std::span<const std::uint8_t> body) {
  enum class Mode { kCode, kString, kInRem } mode = Mode::kCode;
  std::vector<Piece> pieces;
  for (std::size_t i = 0; i < body.size();) {
    const std::uint8_t code = body[i];
    if (code == kNumberMark) {
      for (std::size_t k = i; k < body.size() && k <= i + kNumberMarkBytes; ++k)
        pieces.push_back({ByteEscape(body[k]), false, body[k]});
      i += 1 + kNumberMarkBytes;
      continue;
    }
    if (code >= kInverse && code < kInverse + 64 && !CharacterOf(code & 0x3F).empty()) {
      std::string text = "\\{";
      while (i < body.size() && body[i] >= kInverse && body[i] < kInverse + 64 &&
             !CharacterOf(body[i] & 0x3F).empty())
        text += CharacterOf(body[i++] & 0x3F);
      pieces.push_back({text + "}", false, code});
      continue;
    }
    const std::string_view character = CharacterOf(code);
    if (code == kQuote && mode != Mode::kInRem) {
      pieces.push_back({"\"", false, code});
      mode = mode == Mode::kString ? Mode::kCode : Mode::kString;
    } else if (!character.empty()) {
      pieces.push_back({std::string(character), mode == Mode::kCode, code});
    } else if (mode == Mode::kCode && code != kQuoteImage && !zx80::Zx80KeywordText(code).empty()) {
      pieces.push_back({std::string(zx80::Zx80KeywordText(code)), false, code});
      if (code == kRem && i == 0)
        mode = Mode::kInRem;
    } else {
      pieces.push_back({ByteEscape(code), false, code});
    }
    ++i;
  }
  // A character from which the text would read as a keyword is escaped.
  std::string rest;
  for (std::size_t p = pieces.size(); p-- > 0;) {
    rest.insert(0, pieces[p].text);
    if (pieces[p].plain_code_character && KeywordAt(rest)) {
      rest.erase(0, pieces[p].text.size());
      pieces[p].text = ByteEscape(pieces[p].code);
      rest.insert(0, pieces[p].text);
    }
  }
  return rest;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9')
    return c - '0';
  if (c >= 'A' && c <= 'F')
    return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string ListZx80Line(const BasicLine& line) {
  std::string text = std::to_string(line.number);
  if (!line.body.empty())
    text += " " + ListBody(line.body);
  return text;
}

std::variant<BasicLine, TextError> ParseZx80Line(std::string_view text) {
  BasicLine line;
  std::size_t pos = 0;
  unsigned long number = 0;
  while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9' && pos < 6)
    number = number * 10 + static_cast<unsigned long>(text[pos++] - '0');
  if (pos == 0 || number > 65535)
    return TextError{1, "a ZX80 line begins with its line number, 0 to 65535"};
  line.number = static_cast<std::uint16_t>(number);
  if (pos < text.size()) {
    if (text[pos] != ' ')
      return TextError{pos + 1, "a blank must follow the line number"};
    ++pos;
  }
  enum class Mode { kCode, kString, kInRem } mode = Mode::kCode;
  while (pos < text.size()) {
    const char c = text[pos];
    if (c == '\\' && pos + 3 < text.size() + 0 && text[pos + 1] == 'x' &&
        HexDigit(text[pos + 2]) >= 0 && HexDigit(text[pos + 3]) >= 0) {
      line.body.push_back(
          static_cast<std::uint8_t>(HexDigit(text[pos + 2]) * 16 + HexDigit(text[pos + 3])));
      pos += 4;
      continue;
    }
    if (c == '\\' && pos + 1 < text.size() && text[pos + 1] == '{') {
      const std::size_t start = pos;
      pos += 2;
      bool any = false;
      while (pos < text.size() && text[pos] != '}') {
        const auto character = CharacterAt(text.substr(pos));
        if (!character)
          return TextError{pos + 1, "\\{...} holds ZX80 characters only"};
        line.body.push_back(static_cast<std::uint8_t>(character->first | kInverse));
        pos += character->second;
        any = true;
      }
      if (pos >= text.size() || !any)
        return TextError{start + 1, "\\{ needs characters and a closing }"};
      ++pos;
      continue;
    }
    if (c == '\\')
      return TextError{pos + 1, "unknown escape (the escapes are \\{...} and \\xNN)"};
    if (c == '"' && mode != Mode::kInRem) {
      line.body.push_back(kQuote);
      mode = mode == Mode::kString ? Mode::kCode : Mode::kString;
      ++pos;
      continue;
    }
    if (mode == Mode::kCode) {
      if (const auto keyword = KeywordAt(text.substr(pos))) {
        if (keyword->first == kRem && line.body.empty())
          mode = Mode::kInRem;
        line.body.push_back(keyword->first);
        pos += keyword->second;
        continue;
      }
    }
    const auto character = CharacterAt(text.substr(pos));
    if (!character)
      return TextError{pos + 1, "this is no ZX80 character (write a code as \\xNN)"};
    line.body.push_back(character->first);
    pos += character->second;
  }
  if (ListZx80Line(line) != text)
    return TextError{1, "these codes are written \"" + ListZx80Line(line) +
                            "\" (each ZX80 line has one way of writing it)"};
  return line;
}

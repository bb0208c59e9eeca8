/*
 * Splits command lines into words and converts text to and from its quoted form. SplitWords skips
 * blanks and hands each word's start to ReadWord, which steps over quoted parts with QuotedEnd.
 * The resulting spans cover the words as written, quotes included, and WordValue decodes one
 * afterwards. DecodeEscape is the one table of escapes, used both to find a closing quote and to
 * decode, so the two agree on which quotes are escaped. No state is kept between calls.
 */
#include "platform/dos/quoted_words.h"

namespace platform {
namespace {

constexpr char LINE_FEED = '\n';
constexpr char ESCAPE_BYTE = 0x1B;
constexpr char COMMENT_CHAR = ';';

// The byte that "*" followed by `c` stands for inside a quoted word, or
// nothing when the "*" stands for itself.
std::optional<char> DecodeEscape(char c) {
  switch (c) {
    case QUOTE_ESCAPE:
      return QUOTE_ESCAPE;
    case QUOTE_CHAR:
      return QUOTE_CHAR;
    case 'N':
    case 'n':
      return LINE_FEED;
    case 'E':
    case 'e':
      return ESCAPE_BYTE;
    default:
      return std::nullopt;
  }
}

}  // namespace

bool EndsWord(char c, WordRules rules) {
  return IsBlank(c) || (rules == WordRules::kShellLine && (c == LINE_FEED || c == COMMENT_CHAR));
}

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

std::size_t QuotedEnd(std::string_view text, std::size_t open) {
  std::size_t i = open + 1;
  while (i < text.size()) {
    if (text[i] == QUOTE_CHAR)
      return i + 1;
    // In the text "a*"b" the "*" at 2 takes the quote at 3 with it, so the scan goes on at 4 and
    // the quote at 5 gives 6.
    i += text[i] == QUOTE_ESCAPE && i + 1 < text.size() && DecodeEscape(text[i + 1]) ? 2 : 1;
  }
  return std::string_view::npos;
}

std::string DecodeQuotedText(std::string_view inner) {
  std::string text;
  text.reserve(inner.size());
  for (std::size_t i = 0; i < inner.size(); ++i) {
    if (inner[i] == QUOTE_ESCAPE && i + 1 < inner.size()) {
      if (const std::optional<char> decoded = DecodeEscape(inner[i + 1])) {
        text += *decoded;
        ++i;
        continue;
      }
    }
    text += inner[i];
  }
  return text;
}

bool IsQuotedWord(std::string_view word) {
  // Without the size check a lone quote would count as both ends, and WordValue would compute a
  // length of 1 - 2.
  return word.size() >= 2 && word.front() == QUOTE_CHAR && word.back() == QUOTE_CHAR;
}

std::string WordValue(std::string_view word) {
  return IsQuotedWord(word) ? DecodeQuotedText(word.substr(1, word.size() - 2)) : std::string(word);
}

std::string EscapeQuotedText(std::string_view text) {
  std::string escaped;
  escaped.reserve(text.size());
  for (char c : text) {
    if (c == QUOTE_ESCAPE || c == QUOTE_CHAR) {
      escaped += QUOTE_ESCAPE;
      escaped += c;
    } else if (c == LINE_FEED) {
      escaped += QUOTE_ESCAPE;
      escaped += 'N';
    } else {
      escaped += c;
    }
  }
  return escaped;
}

std::optional<std::string> UnescapeQuotedText(std::string_view text) {
  // The text is a quoted word's inside exactly when, put between quotes, it
  // is one quoted part on one line.
  const std::string word = QUOTE_CHAR + std::string(text) + QUOTE_CHAR;
  // For ab* the added quote reads as escaped and QuotedEnd gives npos; for a"b the end comes at 3,
  // short of the word's 5 bytes.
  if (QuotedEnd(word, 0) != word.size() || text.find(LINE_FEED) != std::string_view::npos)
    return std::nullopt;
  return DecodeQuotedText(text);
}

WordEnd ReadWord(std::string_view line, std::size_t* pos, WordRules rules) {
  std::size_t i = *pos;
  // Needs *pos to be inside the line, as SplitWords ensures. When a quote is not closed, *pos
  // keeps its old value.
  if (rules == WordRules::kShellLine && line[i] == QUOTE_CHAR) {
    const std::size_t end = QuotedEnd(line, i);
    if (end == std::string_view::npos ||
        line.substr(i, end - i).find(LINE_FEED) != std::string_view::npos) {
      return WordEnd::kUnterminatedQuote;
    }
    *pos = end;
    return WordEnd::kWord;
  }
  while (i < line.size() && !EndsWord(line[i], rules)) {
    if (rules == WordRules::kTemplateLine && line[i] == QUOTE_CHAR) {
      i = QuotedEnd(line, i);
      if (i == std::string_view::npos)
        return WordEnd::kUnterminatedQuote;
    } else {
      ++i;
    }
  }
  *pos = i;
  return WordEnd::kWord;
}

std::optional<std::vector<WordSpan>> SplitWords(std::string_view line, WordRules rules) {
  std::vector<WordSpan> words;
  std::size_t pos = 0;
  while (true) {
    while (pos < line.size() && IsBlank(line[pos]))
      ++pos;
    if (pos >= line.size())
      return words;
    // With blanks already skipped, this holds only for ";" or a line feed on a shell line. Past
    // this check ReadWord consumes at least one byte, so the loop advances.
    if (EndsWord(line[pos], rules))
      return std::nullopt;
    const std::size_t start = pos;
    if (ReadWord(line, &pos, rules) != WordEnd::kWord)
      return std::nullopt;
    words.push_back({start, pos});
  }
}

}  // namespace platform

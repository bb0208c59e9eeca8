// The platform's quoted words, as its template parser (ReadArgs) and its
// shell both read them. A quoted word is written in double quotes and may
// hold blanks and any byte; inside the quotes
//   "**" is "*",  "*\"" is "\"",  "*N" or "*n" is a line feed,
//   "*E" or "*e" is the escape byte 0x1B,
// and a "*" before any other byte stands for itself ("*x" stays "*x").
//
// The two readers split their lines by one splitter with two sets of word
// rules (WordRules): a line for the template parser, where a quoted part may
// stand inside a word ("KEY=\"a b\""), and a shell line, where a quoted word
// stands alone and ";" and a line feed end the words. Both decode a word's
// value the same way (WordValue).
#ifndef PLATFORM_DOS_QUOTED_WORDS_H_
#define PLATFORM_DOS_QUOTED_WORDS_H_

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The quote and the escape character of quoted words.
inline constexpr char QUOTE_CHAR = '"';
inline constexpr char QUOTE_ESCAPE = '*';

// Blanks separate words: a space or a tab.
bool IsBlank(char c);

// Where the quoted part whose opening quote is text[open] ends: the index
// just past its closing quote, or npos when the text ends first. An escape
// is skipped whole, so "*\"" never closes it.
std::size_t QuotedEnd(std::string_view text, std::size_t open);

// The bytes that `inner`, the text between a quoted word's quotes, stands
// for: every escape decoded, every other byte (a "*" before another byte, a
// lone "*" at the end, a quote) kept as it is.
std::string DecodeQuotedText(std::string_view inner);

// True when `word` is a quoted word: at least two bytes, beginning and
// ending with a quote.
bool IsQuotedWord(std::string_view word);

// The value of a word as written: a quoted word's inner text decoded, any
// other word as it stands.
std::string WordValue(std::string_view word);

// The escaped form of `text` for use between the quotes of a quoted word:
// "*" -> "**", "\"" -> "*\"", line feed -> "*N"; every other byte is copied.
// WordValue("\"" + EscapeQuotedText(s) + "\"") == s for every byte string s,
// and the result is at most twice as long as `text`.
std::string EscapeQuotedText(std::string_view text);

// The inverse for a whole quoted word: decodes the text between a quoted
// word's quotes (the quotes themselves not included). Gives nothing when
// `text` holds an unescaped quote or a line feed, or ends in an escape that
// would swallow the closing quote (a lone trailing "*").
// UnescapeQuotedText(EscapeQuotedText(s)) == s for every byte string s.
std::optional<std::string> UnescapeQuotedText(std::string_view text);

// How a line falls into words.
enum class WordRules : unsigned char {
  // The template parser's line: a word runs to the next blank; a quote
  // anywhere in it opens a quoted part that runs to its closing quote,
  // blanks and line feeds included.
  kTemplateLine,
  // The shell's line: a word runs to the next blank, line feed or ";"; a
  // word that begins with a quote is a quoted word and ends at its closing
  // quote (the next byte starts the next word), and may not hold a line
  // feed; a quote anywhere else is a byte like any other.
  kShellLine,
};

// True when `c` ends an unquoted word under `rules`: a blank, and on a
// shell line a line feed or ";".
bool EndsWord(char c, WordRules rules);

// What ReadWord found.
enum class WordEnd {
  kWord,               // a word: [start, *pos)
  kUnterminatedQuote,  // a quote is not closed (on its line, for the shell)
};

// Reads the word that starts at line[*pos] (not a blank, nor, for a shell
// line, a line feed or ";") and leaves *pos just past it.
WordEnd ReadWord(std::string_view line, std::size_t* pos, WordRules rules);

// One word of a split line: where it stands in the line.
struct WordSpan {
  std::size_t start = 0;
  std::size_t end = 0;
};

// Splits the whole of `line` into words; nothing when a quote is not closed
// or, for a shell line, a ";" or a line feed cuts the line short (the rest
// would be a comment or another command, not words).
std::optional<std::vector<WordSpan>> SplitWords(std::string_view line, WordRules rules);

}  // namespace platform

#endif  // PLATFORM_DOS_QUOTED_WORDS_H_

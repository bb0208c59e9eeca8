#include "platform/shell/command_line.h"

namespace platform {
namespace {

constexpr char ESCAPE_BYTE = 0x1B;

// The byte that "*" followed by `c` stands for inside a quoted word, or
// nothing when the "*" stands for itself.
std::optional<char> DecodeEscape(char c) {
  switch (c) {
    case '*':
      return '*';
    case '"':
      return '"';
    case 'N':
    case 'n':
      return '\n';
    case 'E':
    case 'e':
      return ESCAPE_BYTE;
    default:
      return std::nullopt;
  }
}

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

// Ends an unquoted word (and the blanks between words do not).
bool EndsWord(char c) {
  return IsBlank(c) || c == '\n' || c == ';';
}

// One word as the scanner sees it.
struct Word {
  std::string text;
  bool quoted = false;         // the word began with a double quote
  bool quoted_target = false;  // a redirection operator followed by a quoted word
};

// Reads the line word by word. Stops at the end of the line, at an unquoted
// line feed or at a comment.
class Scanner {
 public:
  explicit Scanner(std::string_view line) : line_(line) {}

  // Where the scanner stands in the line.
  std::size_t position() const { return pos_; }

  // Skips blanks; true when a word starts here.
  bool AtWord() {
    while (pos_ < line_.size() && IsBlank(line_[pos_]))
      ++pos_;
    return pos_ < line_.size() && line_[pos_] != '\n' && line_[pos_] != ';';
  }

  // Reads the word at the current position (AtWord() was true). An unquoted
  // word that begins with ">", ">>" or "<" keeps the operator in front.
  ParseError ReadWord(Word* word) {
    word->text.clear();
    word->quoted = line_[pos_] == '"';
    word->quoted_target = false;
    if (word->quoted)
      return ReadQuoted(word);
    if (line_[pos_] == '>' || line_[pos_] == '<') {
      // The operator, then a target that may be quoted (">\"a b\"").
      word->text.push_back(line_[pos_++]);
      if (word->text[0] == '>' && pos_ < line_.size() && line_[pos_] == '>')
        word->text.push_back(line_[pos_++]);
      if (pos_ < line_.size() && line_[pos_] == '"') {
        word->quoted_target = true;
        return ReadQuoted(word);
      }
    }
    while (pos_ < line_.size() && !EndsWord(line_[pos_]))
      word->text.push_back(line_[pos_++]);
    return ParseError::kNone;
  }

  // Reads a quoted word from its opening quote on, appending the decoded
  // bytes to `word`.
  ParseError ReadQuoted(Word* word) {
    ++pos_;
    while (pos_ < line_.size()) {
      char c = line_[pos_];
      if (c == '\n')
        return ParseError::kUnterminatedQuote;
      if (c == '"') {
        ++pos_;
        return ParseError::kNone;
      }
      if (c == SHELL_ESCAPE && pos_ + 1 < line_.size()) {
        if (std::optional<char> decoded = DecodeEscape(line_[pos_ + 1])) {
          word->text.push_back(*decoded);
          pos_ += 2;
          continue;
        }
      }
      word->text.push_back(c);
      ++pos_;
    }
    return ParseError::kUnterminatedQuote;
  }

  // True when nothing but blanks and a comment follows on this line and no
  // further line holds a word.
  bool AtEnd() {
    while (true) {
      while (pos_ < line_.size() && IsBlank(line_[pos_]))
        ++pos_;
      if (pos_ >= line_.size())
        return true;
      if (line_[pos_] == ';') {
        while (pos_ < line_.size() && line_[pos_] != '\n')
          ++pos_;
        continue;
      }
      if (line_[pos_] == '\n') {
        ++pos_;
        continue;
      }
      return false;
    }
  }

 private:
  std::string_view line_;
  std::size_t pos_ = 0;
};

// The operator at the front of an unquoted word, or 0 bytes when it is no
// redirection.
std::size_t RedirectionOperator(const Word& word, RedirectionKind* kind) {
  if (word.quoted || word.text.empty())
    return 0;
  if (word.text.compare(0, 2, ">>") == 0) {
    *kind = RedirectionKind::kAppend;
    return 2;
  }
  if (word.text[0] == '>') {
    *kind = RedirectionKind::kOutput;
    return 1;
  }
  if (word.text[0] == '<') {
    *kind = RedirectionKind::kInput;
    return 1;
  }
  return 0;
}

// True when an unquoted target begins with a redirection operator.
bool StartsWithOperator(std::string_view target) {
  return !target.empty() && (target[0] == '>' || target[0] == '<');
}

}  // namespace

ParseResult ParseCommandLine(std::string_view line) {
  ParseResult result;
  ParsedCommand& command = result.command;
  bool have_command = false;
  bool have_redirection = false;
  Scanner scanner(line);
  Word word;
  while (scanner.AtWord()) {
    const std::size_t start = scanner.position();
    if (ParseError error = scanner.ReadWord(&word); error != ParseError::kNone) {
      result.error = error;
      return result;
    }
    RedirectionKind kind;
    if (std::size_t length = RedirectionOperator(word, &kind); length > 0) {
      Redirection redirection{kind, word.text.substr(length)};
      if (word.quoted_target ? redirection.target.empty()
                             : StartsWithOperator(redirection.target)) {
        result.error = ParseError::kMissingTarget;
        return result;
      }
      if (redirection.target.empty()) {
        // "> name": the target is the next word, quoted or not, but never
        // another redirection operator.
        Word next;
        if (!scanner.AtWord()) {
          result.error = ParseError::kMissingTarget;
          return result;
        }
        if (ParseError error = scanner.ReadWord(&next); error != ParseError::kNone) {
          result.error = error;
          return result;
        }
        if (next.text.empty() || (!next.quoted && StartsWithOperator(next.text))) {
          result.error = ParseError::kMissingTarget;
          return result;
        }
        redirection.target = std::move(next.text);
      }
      std::optional<Redirection>& slot =
          kind == RedirectionKind::kInput ? command.input : command.output;
      if (slot) {
        result.error =
            kind == RedirectionKind::kInput ? ParseError::kSecondInput : ParseError::kSecondOutput;
        return result;
      }
      slot = std::move(redirection);
      have_redirection = true;
      continue;
    }
    if (!have_command) {
      if (word.text.empty()) {
        result.error = ParseError::kEmptyCommand;
        return result;
      }
      command.command = std::move(word.text);
      have_command = true;
    } else {
      command.arguments.push_back(std::move(word.text));
      result.written_arguments.emplace_back(line.substr(start, scanner.position() - start));
    }
  }
  if (!scanner.AtEnd()) {
    result.error = ParseError::kTextAfterLineEnd;
    return result;
  }
  if (have_redirection && !have_command) {
    result.error = ParseError::kNoCommand;
    return result;
  }
  return result;
}

const char* ParseErrorText(ParseError error) {
  switch (error) {
    case ParseError::kNone:
      return "no error";
    case ParseError::kUnterminatedQuote:
      return "unterminated quote";
    case ParseError::kMissingTarget:
      return "redirection without a file name";
    case ParseError::kSecondInput:
      return "more than one input redirection";
    case ParseError::kSecondOutput:
      return "more than one output redirection";
    case ParseError::kNoCommand:
      return "redirection without a command";
    case ParseError::kTextAfterLineEnd:
      return "more than one command line";
    case ParseError::kEmptyCommand:
      return "empty command name";
  }
  return "unknown error";
}

std::string EscapeQuotedText(std::string_view text) {
  std::string escaped;
  escaped.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '*':
        escaped += "**";
        break;
      case '"':
        escaped += "*\"";
        break;
      case '\n':
        escaped += "*N";
        break;
      default:
        escaped.push_back(c);
        break;
    }
  }
  return escaped;
}

std::optional<std::string> UnescapeQuotedText(std::string_view text) {
  std::string plain;
  plain.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '"' || c == '\n')
      return std::nullopt;
    if (c != SHELL_ESCAPE) {
      plain.push_back(c);
      continue;
    }
    if (i + 1 == text.size())
      return std::nullopt;  // "*" would escape the closing quote
    if (std::optional<char> decoded = DecodeEscape(text[i + 1])) {
      plain.push_back(*decoded);
      ++i;
    } else {
      plain.push_back(c);
    }
  }
  return plain;
}

std::string WrittenArgumentText(const ParseResult& parsed) {
  std::string text;
  for (std::size_t i = 0; i < parsed.written_arguments.size(); ++i) {
    if (i > 0)
      text += ' ';
    text += parsed.written_arguments[i];
  }
  return text;
}

}  // namespace platform

#include "platform/shell/command_line.h"

namespace platform {
namespace {

constexpr WordRules kRules = WordRules::kShellLine;

// One word as the scanner sees it: a redirection operator, if the word
// begins with one, and the word (or the operator's target) as written.
struct Word {
  std::optional<RedirectionKind> redirection;
  // Empty after an operator that stands alone ("> name").
  std::string_view written;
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
    return pos_ < line_.size() && !EndsWord(line_[pos_], kRules);
  }

  // Reads the word at the current position (AtWord() was true). An unquoted
  // word that begins with ">", ">>" or "<" is that operator and its target,
  // which may be quoted (">\"a b\"").
  ParseError ReadWord(Word* word) {
    word->redirection.reset();
    if (line_[pos_] == '>' || line_[pos_] == '<') {
      RedirectionKind kind =
          line_[pos_] == '<' ? RedirectionKind::kInput : RedirectionKind::kOutput;
      ++pos_;
      if (kind == RedirectionKind::kOutput && pos_ < line_.size() && line_[pos_] == '>') {
        kind = RedirectionKind::kAppend;
        ++pos_;
      }
      word->redirection = kind;
      if (pos_ >= line_.size() || EndsWord(line_[pos_], kRules)) {
        word->written = {};
        return ParseError::kNone;
      }
    }
    const std::size_t start = pos_;
    if (platform::ReadWord(line_, &pos_, kRules) != WordEnd::kWord)
      return ParseError::kUnterminatedQuote;
    word->written = line_.substr(start, pos_ - start);
    return ParseError::kNone;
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

// A redirection's target as written: a name, unless it is empty or, unquoted,
// begins with a redirection operator.
bool IsTarget(std::string_view written) {
  if (written.empty())
    return false;
  if (written[0] == QUOTE_CHAR)
    return written.size() > 2;
  return written[0] != '>' && written[0] != '<';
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
    if (ParseError error = scanner.ReadWord(&word); error != ParseError::kNone) {
      result.error = error;
      return result;
    }
    if (word.redirection) {
      const RedirectionKind kind = *word.redirection;
      std::string_view target = word.written;
      if (target.empty()) {
        // "> name": the target is the next word, quoted or not, but never
        // another redirection.
        Word next;
        if (!scanner.AtWord()) {
          result.error = ParseError::kMissingTarget;
          return result;
        }
        if (ParseError error = scanner.ReadWord(&next); error != ParseError::kNone) {
          result.error = error;
          return result;
        }
        if (next.redirection) {
          result.error = ParseError::kMissingTarget;
          return result;
        }
        target = next.written;
      }
      if (!IsTarget(target)) {
        result.error = ParseError::kMissingTarget;
        return result;
      }
      std::optional<Redirection>& slot =
          kind == RedirectionKind::kInput ? command.input : command.output;
      if (slot) {
        result.error =
            kind == RedirectionKind::kInput ? ParseError::kSecondInput : ParseError::kSecondOutput;
        return result;
      }
      slot = Redirection{kind, WordValue(target)};
      have_redirection = true;
      continue;
    }
    if (!have_command) {
      command.command = WordValue(word.written);
      if (command.command.empty()) {
        result.error = ParseError::kEmptyCommand;
        return result;
      }
      have_command = true;
    } else {
      command.arguments.push_back(WordValue(word.written));
      result.written_arguments.emplace_back(word.written);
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

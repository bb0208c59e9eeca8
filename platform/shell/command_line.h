// The platform's command lines, as its shell reads them: a command word,
// argument words and redirections of the standard streams. Pure functions
// only: nothing here touches a file or starts a program (see shell.h).
//
// The grammar of one command line:
//   - Words are separated by spaces and tabs.
//   - A word that begins with a double quote is a quoted word. It ends at the
//     next double quote that is not escaped; inside it the escapes are
//       "**" -> "*",  "*\"" -> "\"",  "*N" or "*n" -> line feed,
//       "*E" or "*e" -> escape (0x1B),
//     and a "*" before any other byte stands for itself (so "*x" stays "*x")
//     (the platform's quoted words, platform/dos/quoted_words.h, read by the
//     same splitter as the template parser's). A quoted word may be empty
//     (""). The byte after the closing quote starts the next word even
//     without a space.
//   - Any other word runs to the next space, tab, line feed or ";". Inside it
//     every byte stands for itself ("*" and a double quote included).
//   - An unquoted word that begins with ">", ">>" or "<" is a redirection of
//     standard output (replacing the file), standard output (appending) or
//     standard input. The target is the rest of the word, which may be a
//     quoted word (">\"a b\""); when nothing follows the operator the next
//     word is the target (so "> NIL:" equals ">NIL:"), quoted or not. An
//     empty target, and an unquoted one that begins with ">" or "<" (">>>x",
//     "<>x", "> >x"), is refused; a quoted one is a name whatever it holds
//     (">\">x\"" writes the file ">x"). Targets are platform names ("NIL:",
//     "T:...").
//   - An unquoted ";" starts a comment that runs to the end of the line.
//   - The line ends at its end or at an unquoted line feed; only spaces,
//     tabs and a comment may follow that line feed (one command per line).
//     A line feed inside a quoted word is refused: the quote is unterminated
//     on its line. A path with a line feed is written with "*N".
//   - The first word that is not a redirection is the command word (it may be
//     quoted, but not be empty); the words after it are its arguments. Redirections may stand
//     anywhere after the command word, and before it.
//
// NUL bytes: a command line is a string_view and may hold NUL bytes; the
// parser keeps them inside words like any other byte, so the escape pair
// below round-trips every byte string. A NUL byte cannot be handed to a host
// program or file name, so the runner refuses a parsed line whose words or
// targets hold one (the command is not started, return code -1).
#ifndef PLATFORM_SHELL_COMMAND_LINE_H_
#define PLATFORM_SHELL_COMMAND_LINE_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/quoted_words.h"

namespace platform {

// How a redirection connects a standard stream.
enum class RedirectionKind {
  kOutput,  // ">target": standard output to target, replacing it
  kAppend,  // ">>target": standard output appended to target
  kInput,   // "<target": standard input from target
};

// One redirection: its kind and its target, a platform name (never empty).
struct Redirection {
  RedirectionKind kind = RedirectionKind::kOutput;
  std::string target;

  bool operator==(const Redirection&) const = default;
};

// A command line taken apart. `command` is empty only for a line that holds
// no words at all (empty, blanks or a comment); then there are no arguments
// and no redirections either.
struct ParsedCommand {
  std::string command;                 // the command word, escapes decoded
  std::vector<std::string> arguments;  // argument words, escapes decoded
  std::optional<Redirection> input;    // "<"
  std::optional<Redirection> output;   // ">" or ">>"

  bool operator==(const ParsedCommand&) const = default;
};

// What is wrong with a command line that cannot be run.
enum class ParseError {
  kNone,
  kUnterminatedQuote,  // a quoted word has no closing quote on its line
  kMissingTarget,      // ">", ">>" or "<" with nothing after it
  kSecondInput,        // two "<" redirections
  kSecondOutput,       // two ">" / ">>" redirections
  kNoCommand,          // redirections but no command word
  kTextAfterLineEnd,   // words after an unquoted line feed
  kEmptyCommand,       // the command word is an empty quoted word ("")
};

// The outcome of ParseCommandLine: `command` is meaningful only when `error`
// is kNone.
struct ParseResult {
  ParsedCommand command;
  // Each argument word as it stands in the line, quotes and escapes kept
  // (what the platform's ReadArgs reads: see platform/dos/dos.h).
  std::vector<std::string> written_arguments;
  ParseError error = ParseError::kNone;

  bool ok() const { return error == ParseError::kNone; }
};

// The argument text as written that the shell hands a started program
// beside its words (PLATFORM_ARGUMENTS_VARIABLE of platform/dos/dos.h): the
// written arguments with one blank between them.
std::string WrittenArgumentText(const ParseResult& parsed);

// Takes one command line apart (see the grammar above). Never fails on any
// input other than by returning an error; reads nothing beyond `line`.
ParseResult ParseCommandLine(std::string_view line);

// A short English text for an error ("unterminated quote", ...).
const char* ParseErrorText(ParseError error);

// EscapeQuotedText and UnescapeQuotedText (platform/dos/quoted_words.h) give
// the escaped form of a path for a quoted word and back: for every byte
// string s, ParseCommandLine("cmd \"" + EscapeQuotedText(s) + "\"") gives
// the command "cmd" with the one argument s.

}  // namespace platform

#endif  // PLATFORM_SHELL_COMMAND_LINE_H_

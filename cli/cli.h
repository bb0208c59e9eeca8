// The runtime every command-line program of the suite shares for what any
// Linux command-line program owes its user: standard descriptors that are
// never closed, --help and --version, and text that suits the terminal it
// is shown on.
//
// The programs' console texts and listings are ISO 8859-1 bytes. Files and
// pipes always get those bytes exactly; only a terminal gets them converted
// (to UTF-8 when its locale is UTF-8) and file names made harmless.
#ifndef CLI_CLI_H_
#define CLI_CLI_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cli {

// The suite's name and version, shown by every program's --version.
inline constexpr char kSuiteVersion[] = "zxtools 1.0.0";

// Opens /dev/null on each of the descriptors 0, 1 and 2 that is closed, so
// that a file the program opens later can never land on one of them (and
// receive console text meant for standard output). Call it first in main.
void GuardStandardDescriptors();

// True when GuardStandardDescriptors found descriptor 1 (0, 2) closed and
// put /dev/null on it: a program whose standard output was closed must not
// report success for what it was to write there.
bool StandardOutputWasClosed();
bool StandardInputWasClosed();
bool StandardErrorWasClosed();

// The one --version text: "<program_version>, zxtools 1.0.0\n".
std::string VersionText(std::string_view program_version);

// Answers the arguments every program takes the same way. `args` are the
// arguments without the program name.
//  - exactly {"--help"} or {"-h"}: writes `usage` (and a line feed when it
//    has none at its end) to standard output;
//  - exactly {"--version"}: writes "<version>, zxtools 1.0.0\n".
// Returns 0 after that, 1 when standard output could not be written (with a
// message on standard error), and nothing for every other argument list:
// the program then goes on as it would without this call.
std::optional<int> AnswerHelpOrVersion(const std::vector<std::string>& args, std::string_view usage,
                                       std::string_view version);

// True when a locale name (the value of LC_ALL, LC_CTYPE or LANG) names
// the UTF-8 character set ("en_GB.UTF-8", "C.utf8", ...).
bool IsUtf8LocaleName(std::string_view name);

// How text is shown on one output: whether it is a terminal, and whether
// that terminal's locale is UTF-8. Decided once, when made.
class Terminal {
 public:
  // Looks at descriptor `fd` (isatty) and at the environment: the first
  // non-empty of LC_ALL, LC_CTYPE and LANG names the locale.
  explicit Terminal(int fd);

  // For files, pipes and tests: every text is written exactly as given.
  static Terminal NotATerminal() { return Terminal(false, false); }
  // A terminal with a UTF-8 locale, and one with another (ISO 8859-1), for
  // tests.
  static Terminal Utf8ForTest() { return Terminal(true, true); }
  static Terminal Latin1ForTest() { return Terminal(true, false); }

  bool is_terminal() const { return terminal_; }
  bool utf8() const { return utf8_; }

  // ISO 8859-1 console text as it must be written: converted to UTF-8 on a
  // UTF-8 terminal, the exact bytes anywhere else.
  std::string Text(std::string_view latin1) const;

  // A file name as it must be written inside a message. On a terminal every
  // control character - C0 (0x00-0x1F), DEL, C1 (0x80-0x9F, or U+0080-U+009F
  // on a UTF-8 terminal) - becomes '?', as does every byte that is not part
  // of valid UTF-8 on a UTF-8 terminal; a valid UTF-8 name stays UTF-8 there
  // (it is not converted a second time). Anywhere else: exactly as given.
  std::string Name(std::string_view name) const;

  // Text(before) + Name(name) + Text(after): a message that holds one name.
  std::string Message(std::string_view before, std::string_view name, std::string_view after) const;

 private:
  Terminal(bool terminal, bool utf8) : terminal_(terminal), utf8_(utf8) {}
  bool terminal_;
  bool utf8_;
};

// The length of the valid UTF-8 sequence at the start of `text` (1 to 4),
// with its code point in `code`; 0 when the text is empty or starts with no
// valid sequence (a stray continuation byte, a sequence cut short, an
// overlong form, a surrogate, a code point above U+10FFFF).
std::size_t Utf8SequenceLength(std::string_view text, char32_t& code);

// Every byte of `latin1` as UTF-8 (0x00-0x7F unchanged, 0x80-0xFF as two
// bytes).
std::string Latin1ToUtf8(std::string_view latin1);

}  // namespace cli

#endif  // CLI_CLI_H_

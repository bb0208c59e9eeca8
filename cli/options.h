// The one GNU-style option parser of the programs beyond the seed ones.
//
// Long options ("--screen out.png", "--screen=out.png", an unambiguous
// prefix such as "--scr"), short options ("-s out.png", "-sout.png", a
// cluster "-jh"), "--" ends the options, and operands may come before,
// between and after options (a lone "-" is an operand). Every option seen
// is kept in order, so that a program can refuse one given twice.
#ifndef CLI_OPTIONS_H_
#define CLI_OPTIONS_H_

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace cli {

// One option a program takes. `id` is the program's own number for it
// (the short letter is a fine choice); `long_name` is without "--" (empty:
// none); `short_name` 0 for none. An option with `takes_value` wants one
// value: the rest of the word ("--x=v", "-xv") or the next word.
struct OptionSpec {
  int id;
  std::string_view long_name;
  char short_name;
  bool takes_value;
};

// One option as given: its id, its value ("" when it takes none), and how
// it was written ("--screen", "-s"), for messages.
struct GivenOption {
  int id;
  std::string value;
  std::string spelled;
};

// The arguments sorted out: the options in the order given and the
// operands in the order given.
struct ParsedArguments {
  std::vector<GivenOption> options;
  std::vector<std::string> operands;

  // How many times the option `id` was given.
  std::size_t Count(int id) const;
  // The last time it was given; null when never.
  const GivenOption* Last(int id) const;
};

// What is wrong with one word of the command line.
enum class OptionFaultKind {
  kUnknown,       // no option has that name or letter
  kNeedsValue,    // the option takes a value and the words ran out
  kTakesNoValue,  // a long option that takes no value was given "=value"
  kAmbiguous,     // the start of two or more long names, none of them in full
};

// The fault that ended the options. `word` is the command-line word as the
// user gave it, whole ("--scr=x", "-jq", "-js"); `option` the option in
// it as given, without any "=value" ("--scr", "-q", "-s"); `spelled` the
// option's own name when one was found ("--screen", "-s"), else empty;
// `candidates` the long names an ambiguous start begins, with "--", in the
// order of the specs (empty for the other kinds).
struct OptionFault {
  OptionFaultKind kind;
  std::string word;
  std::string option;
  std::string spelled;
  std::vector<std::string> candidates;
};

// The arguments read up to the first fault: `arguments` holds the options
// and operands before it (all of them when `fault` is empty), so that a
// program can act on the options in order and meet the fault where it is.
struct OptionScan {
  ParsedArguments arguments;
  std::optional<OptionFault> fault;
};

// Reads `args` (without the program's name) against `specs`, stopping at
// the first fault. An empty long name ("--=x") begins every long name and
// is a kAmbiguous fault with them all as candidates.
OptionScan ScanOptions(std::span<const std::string> args, std::span<const OptionSpec> specs);

// The fault as GNU getopt words it, with no line feed (see ParseOptions).
std::string GnuMessage(std::string_view program, const OptionFault& fault);

// Parses `args` (without the program's name) against `specs`. On a fault
// returns the message, with no line feed, as GNU getopt words it:
//   "<program>: unrecognized option '--x'"
//   "<program>: invalid option -- 'x'"
//   "<program>: option '--x' requires an argument"
//   "<program>: option requires an argument -- 'x'"
//   "<program>: option '--x' doesn't allow an argument"
//   "<program>: option '--s' is ambiguous; possibilities: '--screen' '--scale'"
// (the word as given for an unrecognized or ambiguous option, the long
// name in full otherwise).
std::variant<ParsedArguments, std::string> ParseOptions(std::string_view program,
                                                        std::span<const std::string> args,
                                                        std::span<const OptionSpec> specs);

}  // namespace cli

#endif  // CLI_OPTIONS_H_

// The console of a program's run function: the streams it writes to and
// how text is shown on each (cli::Terminal). The run functions of the
// programs beyond the seed ones take one; tests make one over memory
// streams.
#ifndef CLI_CONSOLE_H_
#define CLI_CONSOLE_H_

#include <cstdio>
#include <string_view>

#include "cli/cli.h"

namespace cli {

struct Console {
  std::FILE* out;
  std::FILE* err;
  Terminal out_terminal;
  Terminal err_terminal;

  // Standard output and standard error, each shown as its descriptor
  // (a terminal or not, and its locale) is.
  static Console Standard();
  // Two streams that are no terminals (files, pipes, memory), for tests.
  static Console Plain(std::FILE* out, std::FILE* err);

  // Writes ISO 8859-1 console text to `out` as out_terminal shows it;
  // false when the stream refused it.
  bool Out(std::string_view latin1) const;
  // Writes a message holding one name to `err` as err_terminal shows it:
  // Text(before) + Name(name) + Text(after); false when refused.
  bool Error(std::string_view before, std::string_view name, std::string_view after) const;
};

}  // namespace cli

#endif  // CLI_CONSOLE_H_

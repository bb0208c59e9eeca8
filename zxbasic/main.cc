/*
 * Guards the standard descriptors first, answers help or version requests directly, and otherwise
 * passes the arguments and terminal details to RunZxbasic, whose result becomes the exit code.
 */
#include <unistd.h>

#include <string>
#include <vector>

#include "cli/cli.h"
#include "zxbasic/run.h"

int main(int argc, char** argv) {
  cli::GuardStandardDescriptors();
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (const auto answered = cli::AnswerHelpOrVersion(args, ZXBASIC_USAGE, ZXBASIC_VERSION))
    return *answered;
  ZxbasicConsole console;
  console.out_is_terminal = ::isatty(STDOUT_FILENO) == 1;
  console.err_terminal = cli::Terminal(STDERR_FILENO);
  return RunZxbasic(args, console);
}

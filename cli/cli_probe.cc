// Uses the runtime as the suite's programs do: `cli_probe NAME OUTPUT`
// writes "file text" into OUTPUT and the message "Cannot open NAME ©" to
// standard output, and into OUTPUT.closed which of the standard
// descriptors were closed at the start ("in out err" as 0 or 1); --help and
// --version are answered first.
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "cli/cli.h"

int main(int argc, char** argv) {
  cli::GuardStandardDescriptors();
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (auto answered = cli::AnswerHelpOrVersion(args, "Usage: cli_probe NAME OUTPUT", "Probe 1.0"))
    return *answered;
  if (args.size() != 2)
    return 2;
  std::FILE* output = std::fopen(args[1].c_str(), "w");
  if (output == nullptr)
    return 1;
  std::fputs("file text", output);
  std::fclose(output);
  if (std::FILE* closed = std::fopen((args[1] + ".closed").c_str(), "w")) {
    std::fprintf(closed, "%d %d %d", cli::StandardInputWasClosed() ? 1 : 0,
                 cli::StandardOutputWasClosed() ? 1 : 0, cli::StandardErrorWasClosed() ? 1 : 0);
    std::fclose(closed);
  }
  const std::string message =
      cli::Terminal(STDOUT_FILENO).Message("Cannot open ", args[0], " \xA9\n");
  std::fwrite(message.data(), 1, message.size(), stdout);
  return 0;
}

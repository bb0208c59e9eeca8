#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "platform/dos/dos.h"
#include "tamsel/run.h"

int main(int argc, char** argv) {
  cli::GuardStandardDescriptors();
  // The argument words as the platform's shell wrote them, quotes kept (so
  // a quoted "--help" from that shell stays a name).
  const std::vector<std::string> args = platform::TakeArgumentWords(argc, argv);
  if (const auto answered = cli::AnswerHelpOrVersion(args, TAMSEL_HELP, TAMSEL_VERSION))
    return *answered;
  return RunTamsel(args, stdin, stdout, cli::Terminal(STDOUT_FILENO));
}

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "zxinspect/run.h"

int main(int argc, char** argv) {
  cli::GuardStandardDescriptors();
  const std::vector<std::string> args(argv + 1, argv + argc);
  const cli::Terminal out_terminal(STDOUT_FILENO);
  const cli::Terminal err_terminal(STDERR_FILENO);
  return zxinspect::RunZxinspect(args, stdout, stderr, out_terminal, err_terminal,
                                 cli::StandardOutputWasClosed());
}

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "zxinspect/run.h"

int main(int argc, char** argv) {
  cli::GuardStandardDescriptors();
  // A large buffer: a report goes out in few writes.
  static char out_buffer[1 << 16];
  std::setvbuf(stdout, out_buffer, _IOFBF, sizeof out_buffer);
  const std::vector<std::string> args(argv + 1, argv + argc);
  const cli::Terminal out_terminal(STDOUT_FILENO);
  const cli::Terminal err_terminal(STDERR_FILENO);
  return zxinspect::RunZxinspect(args, stdout, stderr, out_terminal, err_terminal);
}

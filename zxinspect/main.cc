#include <string>
#include <vector>

#include "cli/cli.h"
#include "cli/console.h"
#include "zxinspect/run.h"

int main(int argc, char** argv) {
  cli::GuardStandardDescriptors();
  const std::vector<std::string> args(argv + 1, argv + argc);
  return zxinspect::RunZxinspect(args, cli::Console::Standard(), cli::StandardOutputWasClosed());
}

#include <string>
#include <vector>

#include "cli/cli.h"
#include "cli/console.h"
#include "zxtape/run.h"

int main(int argc, char** argv) {
  cli::GuardStandardDescriptors();
  const std::vector<std::string> args(argv + 1, argv + argc);
  return zxtape::RunZxtape(args, cli::Console::Standard());
}

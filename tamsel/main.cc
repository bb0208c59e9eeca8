#include <cstdio>
#include <string>
#include <vector>

#include "platform/dos/dos.h"
#include "tamsel/run.h"

int main(int argc, char** argv) {
  // The argument text as the platform's shell wrote it, quotes included.
  platform::TakeWrittenArguments();
  std::vector<std::string> args(argv + 1, argv + argc);
  return RunTamsel(args, stdin, stdout);
}

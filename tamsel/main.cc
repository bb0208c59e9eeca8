#include <cstdio>
#include <string>
#include <vector>

#include "platform/dos/dos.h"
#include "tamsel/run.h"

int main(int argc, char** argv) {
  // The argument words as the platform's shell wrote them, quotes kept.
  const std::vector<std::string> args = platform::TakeArgumentWords(argc, argv);
  return RunTamsel(args, stdin, stdout);
}

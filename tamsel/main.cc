#include <cstdio>
#include <string>
#include <vector>

#include "tamsel/run.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  return RunTamsel(args, stdin, stdout);
}

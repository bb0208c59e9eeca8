#include <iostream>
#include <string>
#include <vector>

#include "orvane/conversion.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  return RunOrvane(args, std::cout);
}

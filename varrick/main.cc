#include <iostream>
#include <string>
#include <vector>

#include "varrick/listing.h"

int main(int argc, char** argv) {
  // Keep the version string in the binary, where a version command finds it.
  volatile const char* version = VARRICK_VERSION_STRING;
  (void)version;
  std::vector<std::string> args(argv + 1, argv + argc);
  return RunVarrick(args, std::cout);
}

#include <iostream>
#include <string>
#include <vector>

#include "quenby/listing.h"

int main(int argc, char** argv) {
  // Keep the version string in the binary, where a version command finds it.
  volatile const char* version = QUENBY_VERSION_STRING;
  (void)version;
  std::vector<std::string> args(argv + 1, argv + argc);
  return RunQuenby(args, std::cout);
}

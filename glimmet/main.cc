#include <cstdio>
#include <string>
#include <vector>

#include "glimmet/listing.h"

int main(int argc, char** argv) {
  // A large buffer: the listing goes out in few writes.
  static char out_buffer[1 << 16];
  std::setvbuf(stdout, out_buffer, _IOFBF, sizeof out_buffer);
  std::vector<std::string> args(argv + 1, argv + argc);
  return RunGlimmet(args, stdout, stderr);
}

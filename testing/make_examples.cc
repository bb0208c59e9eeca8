// Writes the example programs bundled in examples/ from their readable line
// descriptions. Run as `make_examples OUTPUT_FOLDER`; a test checks that the
// committed files are what this program writes.
#include <cstdio>
#include <string>

#include "testing/examples.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_examples OUTPUT_FOLDER\n");
    return 2;
  }
  for (const zxtest::ExampleFile& example : zxtest::ExampleFiles()) {
    const std::string path = std::string(argv[1]) + "/" + example.name;
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr ||
        std::fwrite(example.bytes.data(), 1, example.bytes.size(), out) != example.bytes.size() ||
        std::fclose(out) != 0) {
      std::fprintf(stderr, "make_examples: cannot write %s\n", path.c_str());
      return 1;
    }
    std::printf("%s\n", path.c_str());
  }
  return 0;
}

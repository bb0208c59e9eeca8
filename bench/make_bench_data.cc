// Writes the programs the whole-run comparison lists: the largest ZX81
// program (memory full up to 65535) as full81.p.
#include <cstdio>
#include <string>

#include "bench/bench_data.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_bench_data OUTPUT_FOLDER\n");
    return 2;
  }
  const std::string folder = argv[1];
  const auto write = [&](const std::string& name, const std::vector<std::uint8_t>& bytes) {
    const std::string path = folder + "/" + name;
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size() ||
        std::fclose(out) != 0) {
      std::fprintf(stderr, "make_bench_data: cannot write %s\n", path.c_str());
      return false;
    }
    return true;
  };
  return write("full81.p", zxbench::FullZx81Program()) ? 0 : 1;
}

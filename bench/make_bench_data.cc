// Writes the data bench/compare.sh runs the programs over:
//   make_bench_data FOLDER             the largest ZX81 program (full81.p) and
//                                      the largest ZX80 program (full80.o)
//   make_bench_data FOLDER NAME BYTES  an Orvane2 listing of BYTES bytes
//   make_bench_data FOLDER NAME BYTES random
//                                      BYTES bytes of every value (snapshots)
// The same bytes on every run, so that the outputs can be checked.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/bench_data.h"

namespace {

bool Write(const std::string& path, const zxbench::Bytes& bytes) {
  std::FILE* out = std::fopen(path.c_str(), "wb");
  const bool ok = out != nullptr && std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
  if (out != nullptr && std::fclose(out) != 0)
    return false;
  if (!ok)
    std::fprintf(stderr, "make_bench_data: cannot write %s\n", path.c_str());
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2) {
    const std::string folder = argv[1];
    return Write(folder + "/full81.p", zxbench::FullZx81Program()) &&
                   Write(folder + "/full80.o", zxbench::FullZx80Program())
               ? 0
               : 1;
  }
  const bool random = argc == 5 && std::string(argv[4]) == "random";
  if (argc == 4 || random) {
    char* end = nullptr;
    const unsigned long long size = std::strtoull(argv[3], &end, 10);
    if (*argv[3] != '\0' && *end == '\0') {
      const std::string path = std::string(argv[1]) + "/" + argv[2];
      return Write(path, random ? zxbench::RandomBytes(size) : zxbench::OrvaneListing(size)) ? 0
                                                                                             : 1;
    }
  }
  std::fprintf(stderr, "usage: make_bench_data FOLDER [NAME BYTES [random]]\n");
  return 2;
}

// Data for the benchmarks: the largest programs the machines can hold, and
// large byte streams.
#ifndef BENCH_BENCH_DATA_H_
#define BENCH_BENCH_DATA_H_

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace zxbench {

// A ZX81 program filling memory up to 65535: BASIC lines of keywords,
// letters, inverse characters, graphics and hidden numbers.
std::vector<std::uint8_t> FullZx81Program();

// An input stream over `bytes`, and a stream that throws its output away.
std::FILE* OpenMemory(const std::vector<std::uint8_t>& bytes);
std::FILE* OpenSink();

}  // namespace zxbench

#endif  // BENCH_BENCH_DATA_H_

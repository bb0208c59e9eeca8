// Glimmet's plain listing over the largest program a ZX81 holds.
#include <benchmark/benchmark.h>

#include "bench/bench_data.h"
#include "glimmet/listing.h"

namespace zxbench {
namespace {

void BM_GlimmetListing(benchmark::State& state) {
  const Bytes program = FullZx81Program();
  std::FILE* sink = OpenSink();
  for (auto _ : state) {
    std::FILE* in = OpenMemory(program);
    ListGlimmetProgram(in, sink);
    std::fclose(in);
  }
  std::fclose(sink);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * program.size()));
}
BENCHMARK(BM_GlimmetListing);

}  // namespace
}  // namespace zxbench

// The ZX81 listing walk of quenby over the largest program a ZX81 holds.
#include <benchmark/benchmark.h>

#include "bench/bench_data.h"
#include "quenby/listing.h"

namespace zxbench {
namespace {

void BM_QuenbyListing(benchmark::State& state) {
  const Bytes program = FullZx81Program();
  std::FILE* sink = OpenSink();
  for (auto _ : state) {
    std::FILE* in = OpenMemory(program);
    benchmark::DoNotOptimize(WriteZx81Listing(in, sink, "full81.p"));
    std::fclose(in);
  }
  std::fclose(sink);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * program.size()));
}
BENCHMARK(BM_QuenbyListing);

}  // namespace
}  // namespace zxbench

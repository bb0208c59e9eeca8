// The ZX80 listing walk of varrick over the largest program a ZX80 holds.
#include <benchmark/benchmark.h>

#include "bench/bench_data.h"
#include "varrick/listing.h"

namespace zxbench {
namespace {

void BM_VarrickListing(benchmark::State& state) {
  const Bytes program = FullZx80Program();
  std::FILE* sink = OpenSink();
  for (auto _ : state) {
    std::FILE* in = OpenMemory(program);
    benchmark::DoNotOptimize(WriteZx80Listing(in, sink, "full80.o"));
    std::fclose(in);
  }
  std::fclose(sink);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * program.size()));
}
BENCHMARK(BM_VarrickListing);

}  // namespace
}  // namespace zxbench

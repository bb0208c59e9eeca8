// Glimmet's plain listing over the largest program a ZX81 holds.
#include <benchmark/benchmark.h>

#include "bench/bench_data.h"
#include "glimmet/listing.h"
#include "listing/test_sources.h"

namespace zxbench {
namespace {

void BM_GlimmetListing(benchmark::State& state) {
  const Bytes program = FullZx81Program();
  const auto list = [](listing::ByteReader& in, listing::ListingOutput& out) {
    return ListGlimmetProgram(in, out);
  };
  listing::CountingSink sink;
  for (auto _ : state)
    benchmark::DoNotOptimize(listing::ListInMemory(list, program, sink));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * program.size()));
}
BENCHMARK(BM_GlimmetListing);

}  // namespace
}  // namespace zxbench

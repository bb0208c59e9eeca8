// The ZX81 listing walk of quenby over the largest program a ZX81 holds.
#include <benchmark/benchmark.h>

#include "bench/bench_data.h"
#include "listing/test_sources.h"
#include "quenby/listing.h"

namespace zxbench {
namespace {

void BM_QuenbyListing(benchmark::State& state) {
  const Bytes program = FullZx81Program();
  const auto list = [](listing::ByteReader& in, listing::ListingOutput& out) {
    return WriteZx81Listing(in, out, "full81.p");
  };
  listing::CountingSink sink;
  for (auto _ : state)
    benchmark::DoNotOptimize(listing::ListInMemory(list, program, sink));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * program.size()));
}
BENCHMARK(BM_QuenbyListing);

}  // namespace
}  // namespace zxbench

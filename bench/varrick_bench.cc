// The ZX80 listing walk of varrick over the largest program a ZX80 holds.
#include <benchmark/benchmark.h>

#include "bench/bench_data.h"
#include "listing/test_sources.h"
#include "varrick/listing.h"

namespace zxbench {
namespace {

void BM_VarrickListing(benchmark::State& state) {
  const Bytes program = FullZx80Program();
  const auto list = [](listing::ByteReader& in, listing::ListingOutput& out) {
    return WriteZx80Listing(in, out, "full80.o");
  };
  listing::CountingSink sink;
  for (auto _ : state)
    benchmark::DoNotOptimize(listing::ListInMemory(list, program, sink));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * program.size()));
}
BENCHMARK(BM_VarrickListing);

}  // namespace
}  // namespace zxbench

// The ZX81 listing walk of quenby over the largest program a ZX81 holds.
#include <benchmark/benchmark.h>

#include "bench/bench_data.h"
#include "listing/stdio_stream.h"
#include "listing/streams.h"
#include "quenby/listing.h"

namespace zxbench {
namespace {

void BM_QuenbyListing(benchmark::State& state) {
  const Bytes program = FullZx81Program();
  std::FILE* sink_file = OpenSink();
  listing::StdioStream sink(sink_file);
  for (auto _ : state) {
    listing::MemorySource source(program);
    listing::ByteReader in(source);
    listing::ListingOutput out(sink);
    benchmark::DoNotOptimize(WriteZx81Listing(in, out, "full81.p"));
    out.Flush();
  }
  std::fclose(sink_file);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * program.size()));
}
BENCHMARK(BM_QuenbyListing);

}  // namespace
}  // namespace zxbench

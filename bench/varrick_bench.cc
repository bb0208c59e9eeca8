// The ZX80 listing walk of varrick over the largest program a ZX80 holds.
#include <benchmark/benchmark.h>

#include "bench/bench_data.h"
#include "listing/stdio_stream.h"
#include "listing/streams.h"
#include "varrick/listing.h"

namespace zxbench {
namespace {

void BM_VarrickListing(benchmark::State& state) {
  const Bytes program = FullZx80Program();
  std::FILE* sink_file = OpenSink();
  listing::StdioStream sink(sink_file);
  for (auto _ : state) {
    listing::MemorySource source(program);
    listing::ByteReader in(source);
    listing::ListingOutput out(sink);
    benchmark::DoNotOptimize(WriteZx80Listing(in, out, "full80.o"));
    out.Flush();
  }
  std::fclose(sink_file);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * program.size()));
}
BENCHMARK(BM_VarrickListing);

}  // namespace
}  // namespace zxbench

// Orvane's conversion of an assembler listing: the converter over a buffer,
// and the whole body from memory to a sink that keeps nothing.
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/bench_data.h"
#include "orvane/conversion.h"

namespace zxbench {
namespace {

constexpr std::size_t kBodySize = 8 << 20;

// The body bytes: an assembler listing (argument 0) or every byte value at
// random (argument 1), which has many codes that write nothing.
Bytes Body(const benchmark::State& state) {
  Bytes body = state.range(0) == 0 ? OrvaneListing(kBodySize + ORVANE_HEADER_SIZE)
                                   : RandomBytes(kBodySize + ORVANE_HEADER_SIZE);
  body.erase(body.begin(), body.begin() + ORVANE_HEADER_SIZE);
  return body;
}

void BM_OrvaneConverter(benchmark::State& state) {
  const Bytes body = Body(state);
  const std::size_t room =
      body.size() * OrvaneConverter::kMaxOutputPerByte + OrvaneConverter::kOutputSlack;
  const auto out = std::make_unique<char[]>(room);
  for (auto _ : state) {
    OrvaneConverter converter;
    benchmark::DoNotOptimize(converter.Convert(body.data(), body.size(), out.get()));
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * body.size()));
}
BENCHMARK(BM_OrvaneConverter)->ArgName("random")->Arg(0)->Arg(1);

// A sink that throws the text away.
class NullSink final : public listing::ByteSink {
 public:
  bool Write(const char*, std::size_t) override { return true; }
};

void BM_OrvaneBody(benchmark::State& state) {
  const Bytes body = Body(state);
  NullSink sink;
  for (auto _ : state) {
    OrvaneMemorySource in(body);
    benchmark::DoNotOptimize(ConvertOrvaneBody(in, sink));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * body.size()));
}
BENCHMARK(BM_OrvaneBody)->ArgName("random")->Arg(0)->Arg(1);

}  // namespace
}  // namespace zxbench

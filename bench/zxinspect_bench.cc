// zxinspect's report of the largest program a ZX81 holds: the decoding
// alone, and the decoding with the text report made in memory.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/bench_data.h"
#include "zxinspect/report.h"
#include "zxinspect/text_report.h"

namespace zxbench {
namespace {

void BM_ZxinspectDecode(benchmark::State& state) {
  const Bytes program = FullZx81Program();
  for (auto _ : state) {
    const zxinspect::Report report =
        zxinspect::Inspect("full.p", zxinspect::FileFormat::kZx81P, program);
    benchmark::DoNotOptimize(report.basic.lines.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * program.size()));
}
BENCHMARK(BM_ZxinspectDecode);

void BM_ZxinspectTextReport(benchmark::State& state) {
  const Bytes program = FullZx81Program();
  std::string text;
  for (auto _ : state) {
    text.clear();
    zxinspect::AppendTextReport(
        zxinspect::Inspect("full.p", zxinspect::FileFormat::kZx81P, program), text);
    benchmark::DoNotOptimize(text.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * program.size()));
}
BENCHMARK(BM_ZxinspectTextReport);

}  // namespace
}  // namespace zxbench

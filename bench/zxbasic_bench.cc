// zxbasic's make over texts: the text of the largest program a 16K ZX81
// holds, read line by line into its image; and 64 MiB of short lines, of
// which only those that fit are read before make stops.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/bench_data.h"
#include "zxbasic/file_text.h"

namespace zxbench {
namespace {

// Feeds the lines of `text` until the maker stops.
std::size_t Feed(const std::string& text, ImageMaker& maker) {
  std::size_t number = 0;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    if (!maker.AddLine(++number, std::string_view(text).substr(start, end - start)))
      break;
    start = end + 1;
  }
  return number;
}

void BM_ZxbasicListAndMakeFullProgram(benchmark::State& state) {
  const Bytes program = FullZx81Program();
  const std::string text = ListImageText(program, zx::Machine::kZx81);
  for (auto _ : state) {
    ImageMaker maker(zx::Machine::kZx81, true, std::nullopt);
    Feed(text, maker);
    const auto image = maker.Finish();
    benchmark::DoNotOptimize(image);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ZxbasicListAndMakeFullProgram);

void BM_ZxbasicMakeStopsAtTheFirstLineThatDoesNotFit(benchmark::State& state) {
  std::string text;
  while (text.size() < (64u << 20))
    text += "1 CLS\n";
  for (auto _ : state) {
    ImageMaker maker(zx::Machine::kZx81, false, std::nullopt);
    benchmark::DoNotOptimize(Feed(text, maker));
  }
}
BENCHMARK(BM_ZxbasicMakeStopsAtTheFirstLineThatDoesNotFit);

}  // namespace
}  // namespace zxbench

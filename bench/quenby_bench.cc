#include <benchmark/benchmark.h>

#include "bench/bench_data.h"
#include "quenby/listing.h"
#include "testing/zx81_builder.h"

namespace zxbench {

std::vector<std::uint8_t> FullZx81Program() {
  std::vector<zxtest::Zx81Line> lines;
  const char* bodies[] = {
      "{PRINT}{AT}[10],[12];\"%H%E%L%L%O #(1)#(2)#(3)#(129)#(130)\"",
      "{LET}A$=\"THE QUICK BROWN FOX JUMPS\"",
      "{IF}A{>=}[5]{AND}B{<>}[3.5]{THEN}{GOTO}[100]",
      "{REM}#(8)#(8)#(8)#(136)#(136)#(136) GRAPHICS",
      "{FOR}I=[1]{TO}[255]{STEP}[2]",
  };
  std::size_t size = 116;
  for (unsigned number = 1; size < 65535 - 16393 - 200; ++number) {
    const char* body = bodies[number % 5];
    size += zxtest::Zx81LineBytes(static_cast<std::uint16_t>(number), body).size();
    lines.push_back({static_cast<std::uint16_t>(number), body});
  }
  return zxtest::Zx81ProgramImage(lines);
}

std::FILE* OpenMemory(const std::vector<std::uint8_t>& bytes) {
  return fmemopen(const_cast<std::uint8_t*>(bytes.data()), bytes.size(), "rb");
}

std::FILE* OpenSink() {
  return std::fopen("/dev/null", "wb");
}

namespace {

void BM_QuenbyListing(benchmark::State& state) {
  const std::vector<std::uint8_t> program = FullZx81Program();
  std::FILE* sink = OpenSink();
  for (auto _ : state) {
    std::FILE* in = OpenMemory(program);
    benchmark::DoNotOptimize(WriteZx81Listing(in, sink, "full.p"));
    std::fclose(in);
  }
  std::fclose(sink);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * program.size()));
}
BENCHMARK(BM_QuenbyListing);

}  // namespace
}  // namespace zxbench

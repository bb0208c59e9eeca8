// The tape signal library: the decoder over a recording of a 16 KiB
// program (clean and at 10 dB SNR), the encoder making it. Samples per
// second, and the time a 2.5-minute recording at 44.1 kHz takes to decode.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "tape/decoder.h"
#include "tape/signal.h"
#include "testing/tape_channel.h"

namespace zxbench {
namespace {

constexpr int kRate = 44100;
constexpr std::size_t kProgramBytes = 16384;
constexpr std::size_t kPiece = 4096;

// A program's worth of bytes with as many 1 bits as 0 bits.
std::vector<std::uint8_t> ProgramBytes() {
  std::vector<std::uint8_t> bytes(kProgramBytes);
  std::uint32_t x = 12345;
  for (std::uint8_t& b : bytes) {
    x = x * 1103515245u + 12345u;
    b = static_cast<std::uint8_t>(x >> 16);
  }
  return bytes;
}

const std::vector<float>& Recording(bool noisy) {
  static const std::vector<float> clean = [] {
    std::vector<float> samples;
    tape::EncodeOptions options;
    options.rate = kRate;
    tape::Encoder encoder(options, [&](std::span<const float> piece) {
      samples.insert(samples.end(), piece.begin(), piece.end());
      return true;
    });
    encoder.Program(ProgramBytes());
    return samples;
  }();
  static const std::vector<float> worn = zxtest::ApplyTapeChannel(clean, kRate, {.snr_db = 10});
  return noisy ? worn : clean;
}

void Decode(benchmark::State& state, bool noisy) {
  const std::vector<float>& samples = Recording(noisy);
  std::span<const float> all(samples);
  for (auto _ : state) {
    tape::Decoder decoder(kRate);
    for (std::size_t i = 0; i < all.size(); i += kPiece)
      decoder.Feed(all.subspan(i, std::min(kPiece, all.size() - i)));
    decoder.Finish();
    std::vector<tape::DecodedBlock> blocks = decoder.TakeBlocks();
    if (blocks.size() != 1 || blocks[0].bytes.size() != kProgramBytes)
      state.SkipWithError("not read back");
    benchmark::DoNotOptimize(blocks);
  }
  double samples_done =
      static_cast<double>(state.iterations()) * static_cast<double>(samples.size());
  state.counters["samples/s"] = benchmark::Counter(samples_done, benchmark::Counter::kIsRate);
  // Seconds of recording decoded per second: a 2.5-minute recording takes
  // 150 s / this.
  state.counters["x_realtime"] =
      benchmark::Counter(samples_done / kRate, benchmark::Counter::kIsRate);
  state.counters["recording_s"] = static_cast<double>(samples.size()) / kRate;
}

void BM_TapeDecodeClean(benchmark::State& state) {
  Decode(state, false);
}
BENCHMARK(BM_TapeDecodeClean)->Unit(benchmark::kMillisecond);

void BM_TapeDecode10dB(benchmark::State& state) {
  Decode(state, true);
}
BENCHMARK(BM_TapeDecode10dB)->Unit(benchmark::kMillisecond);

void BM_TapeEncode(benchmark::State& state) {
  const std::vector<std::uint8_t> bytes = ProgramBytes();
  std::uint64_t total = 0;
  for (auto _ : state) {
    tape::EncodeOptions options;
    options.rate = kRate;
    std::uint64_t n = 0;
    tape::Encoder encoder(options, [&](std::span<const float> piece) {
      n += piece.size();
      benchmark::DoNotOptimize(piece.data());
      return true;
    });
    encoder.Program(bytes);
    total += n;
  }
  state.counters["samples/s"] =
      benchmark::Counter(static_cast<double>(total), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_TapeEncode)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zxbench

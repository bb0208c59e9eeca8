// Any bytes as a recording through the tape decoder and the program check.
// The first byte picks the sample rate; every further byte is a run of
// samples: its high four bits the level (-8 .. 7, in eighths of full
// scale), its low four bits the run's length less one. So that short inputs
// reach pulse trains, silences and blocks, not only noise.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "tape/decoder.h"
#include "tape/programs.h"

namespace {

constexpr int kRates[] = {8000, 11025, 22050, 44100};

std::vector<tape::DecodedBlock> Decode(const std::vector<float>& samples, int rate,
                                       std::size_t split) {
  tape::Decoder decoder(rate);
  std::span<const float> all(samples);
  decoder.Feed(all.subspan(0, split));
  decoder.Feed(all.subspan(split));
  decoder.Finish();
  return decoder.TakeBlocks();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0)
    return 0;
  const int rate = kRates[data[0] % 4];
  std::vector<float> samples;
  for (std::size_t i = 1; i < size; ++i) {
    const float level = static_cast<float>((data[i] >> 4) - 8) / 8.0f;
    samples.insert(samples.end(), static_cast<std::size_t>((data[i] & 0x0F) + 1), level);
  }
  const std::vector<tape::DecodedBlock> blocks = Decode(samples, rate, samples.size() / 2);
  // Pieces of any size give the same blocks.
  const std::vector<tape::DecodedBlock> again = Decode(samples, rate, samples.size() / 3);
  FUZZ_CHECK(blocks.size() == again.size());
  std::uint64_t last_end = 0;
  for (std::size_t b = 0; b < blocks.size(); ++b) {
    const tape::DecodedBlock& block = blocks[b];
    FUZZ_CHECK(block.bytes == again[b].bytes);
    FUZZ_CHECK(block.uncertain == again[b].uncertain);
    FUZZ_CHECK(block.uncertain.size() == block.bytes.size());
    FUZZ_CHECK(!block.bytes.empty());
    FUZZ_CHECK(block.start_sample <= block.end_sample);
    FUZZ_CHECK(block.end_sample <= samples.size());
    FUZZ_CHECK(b == 0 || block.start_sample >= last_end);
    last_end = block.end_sample;
    const tape::TapeProgram program = tape::CheckBlock(block);
    FUZZ_CHECK(program.image.size() + program.name.size() <= block.bytes.size());
    FUZZ_CHECK(program.whole == program.problems.empty());
    for (long address : program.uncertain_addresses)
      FUZZ_CHECK(address >= zx::ImageBase(program.machine));
  }
  const tape::DecodedBlock merged = tape::MergeReadings(blocks);
  FUZZ_CHECK(merged.uncertain.size() == merged.bytes.size());
  return 0;
}

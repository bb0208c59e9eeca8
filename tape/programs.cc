#include "tape/programs.h"

namespace tape {

TapeProgram CheckBlock(const DecodedBlock& block) {
  TapeProgram program;
  program.start_sample = block.start_sample;
  program.end_sample = block.end_sample;
  return program;
}

std::vector<std::uint8_t> TapeBytes(zx::Machine, std::span<const std::uint8_t> name,
                                    std::span<const std::uint8_t> image) {
  std::vector<std::uint8_t> bytes(name.begin(), name.end());
  bytes.insert(bytes.end(), image.begin(), image.end());
  return bytes;
}

DecodedBlock MergeReadings(std::span<const DecodedBlock> readings) {
  return readings.empty() ? DecodedBlock{} : readings.front();
}

}  // namespace tape

#include "tape/decoder.h"

namespace tape {

class DecoderState {
 public:
  explicit DecoderState(int rate) : rate_(rate) {}
  int rate_;
  std::vector<DecodedBlock> done_;
};

Decoder::Decoder(int rate) : state_(std::make_unique<DecoderState>(rate)) {}
Decoder::~Decoder() = default;

void Decoder::Feed(std::span<const float>) {}

void Decoder::Finish() {}

std::vector<DecodedBlock> Decoder::TakeBlocks() {
  return std::move(state_->done_);
}

int BetterChannel(std::span<const float>, int) {
  return 0;
}

}  // namespace tape

// Reads the bytes of ZX81/ZX80 SAVE signals back out of a recording, however
// worn: any level, polarity, DC offset, hum, hiss, band-limiting, speed error
// and wow, short dropouts and clipping. Streaming: memory is flat in the
// recording's length.
#ifndef TAPE_DECODER_H_
#define TAPE_DECODER_H_

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace tape {

// One block of bytes read from the signal, as SAVE sent them.
struct DecodedBlock {
  std::vector<std::uint8_t> bytes;
  // One per byte: true when a bit of that byte was not read with confidence.
  std::vector<bool> uncertain;
  std::uint64_t start_sample = 0;  // where the block's first pulse begins
  std::uint64_t end_sample = 0;    // where its last pulse ends
  bool cut_short = false;          // the signal ended (or broke off) inside the block
};

class DecoderState;

// Reads blocks out of a recording, streaming: memory is flat in the
// recording's length.
class Decoder {
 public:
  explicit Decoder(int rate);
  ~Decoder();
  Decoder(const Decoder&) = delete;
  Decoder& operator=(const Decoder&) = delete;

  // Feeds the next samples (one channel, any scale; the decoder adapts to
  // level, DC and polarity).
  void Feed(std::span<const float> samples);

  // The end of the recording: a block still open is closed.
  void Finish();

  // The blocks completed so far, taken out.
  std::vector<DecodedBlock> TakeBlocks();

 private:
  std::unique_ptr<DecoderState> state_;
};

// Picks the better channel of a multi-channel recording: the index of the one
// with the clearer signal (the most bytes read with confidence), from a look
// at the frames given (interleaved samples, `channels` per frame, `rate`
// frames per second). 0 when nothing tells them apart.
int BetterChannel(std::span<const float> interleaved, int channels, int rate = 44100);

}  // namespace tape

#endif  // TAPE_DECODER_H_

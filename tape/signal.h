// The signal a ZX81 (or ZX80) SAVE sends to the cassette: pulse trains of
// 4 pulses for a 0 and 9 pulses for a 1, most significant bit first, each
// bit followed by silence, a silent leader before each program and a gap
// after it. The encoder streams it as float samples at any rate.
#ifndef TAPE_SIGNAL_H_
#define TAPE_SIGNAL_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string_view>
#include <vector>

namespace tape {

// Pulses in the train of a 0 bit and of a 1 bit.
inline constexpr int kPulsesForZero = 4;
inline constexpr int kPulsesForOne = 9;

// A timing of the pulses SAVE sends: one pulse (output at its pulse level),
// the rest between pulses, the silence after a bit's last pulse, and the
// extra silence after the 8th bit of a byte; all in microseconds.
struct Timing {
  std::string_view name;
  double pulse_us;
  double rest_us;
  double bit_gap_us;
  double byte_gap_us;
};

// The named timings: "rom" (the default, the ROM's loops at 3.25 MHz),
// "tzx" (the pulse lengths TZX files give, T-states at 3.5 MHz) and
// "nocash" (round figures). The first is the default.
std::span<const Timing> Timings();

// The timing of that name, or nullptr.
const Timing* FindTiming(std::string_view name);

// The default timing ("rom").
const Timing& DefaultTiming();

// The sample rates the encoder takes: below 8000 a pulse (151 us) would
// shrink to nothing.
inline constexpr int kMinEncodeRate = 8000;
inline constexpr int kMaxEncodeRate = 768000;

struct EncodeOptions {
  int rate = 44100;                // samples per second (kMinEncodeRate .. kMaxEncodeRate)
  const Timing* timing = nullptr;  // nullptr: "rom"
  float level = 0.5f;              // the pulse level, a fraction of full scale (0 < level <= 1)
  bool inverted = false;           // pulses go negative instead of positive
  double leader_seconds = 5.0;     // silence before each program (as SAVE's leader)
  double gap_seconds = 2.0;        // silence after each program
};

// The integer forms of sample the encoder hands out, as a WAV file holds
// them: signed 16-bit little-endian (silence 0, a pulse round(level x
// 32767)) and unsigned 8-bit (silence 128, a pulse 128 + round(level x
// 127)).
enum class PcmForm { kSigned16, kUnsigned8 };

// Bytes of samples the encoder hands to a PcmSink at a time (whole samples).
inline constexpr std::size_t kPcmPieceBytes = std::size_t{1} << 20;

// Streams the signal of whole programs, handed to a sink in pieces: as
// float samples in [-1, 1], or as the bytes of integer samples (PcmForm).
// The sink returns false to stop (a write failed). Memory is flat in the
// program's length. Pulse edges are placed by exact time from the start of
// the stream, so the long-run timing does not drift whatever the rate;
// several programs in a row continue that clock. The signal is stretches of
// constant level: each is filled in whole, a few stores per edge.
class Encoder {
 public:
  using Sink = std::function<bool(std::span<const float>)>;
  using PcmSink = std::function<bool(std::span<const std::uint8_t>)>;

  // Float samples, in pieces of at most 4096. Throws std::invalid_argument
  // when the rate, the level or a duration is out of range.
  Encoder(const EncodeOptions& options, Sink sink);
  // Integer samples in `form`, in pieces of at most kPcmPieceBytes bytes.
  // `file_offset` is where the first byte handed out goes in the file: each
  // piece is laid in memory at the same place in a page as its bytes in the
  // file, where the system copies it into the file fastest. Throws as the
  // float form does.
  Encoder(const EncodeOptions& options, PcmForm form, PcmSink sink, std::uint64_t file_offset = 0);

  // The leader, the bytes (exactly as SAVE sends them: see TapeBytes), then
  // the gap. False when the sink refused a piece (nothing more is sent).
  bool Program(std::span<const std::uint8_t> tape_bytes);

  // How many samples Program(tape_bytes) sends next (for a progress bar or
  // the time left).
  std::uint64_t SampleCount(std::span<const std::uint8_t> tape_bytes) const;

  // Samples sent so far.
  std::uint64_t samples_sent() const { return sent_; }

 private:
  // The form samples are produced in.
  enum class Form { kFloat, kSigned16, kUnsigned8 };

  void Check() const;
  // Produces the program's samples in pieces of `capacity` samples laid in
  // `storage` (capacity plus a page), handing each full piece to `hand`.
  template <typename T, typename Hand>
  bool Produce(std::span<const std::uint8_t> tape_bytes, std::vector<T>& storage,
               std::size_t capacity, T silence, T pulse, Hand hand);

  EncodeOptions options_;
  const Timing* timing_;
  Form form_ = Form::kFloat;
  Sink sink_;
  PcmSink pcm_sink_;
  std::vector<float> floats_;
  std::vector<std::int16_t> shorts_;
  std::vector<std::uint8_t> bytes_;
  // Where the next piece's first byte goes in the file.
  std::uint64_t file_offset_ = 0;
  double now_us_ = 0;       // the exact time of the signal produced so far
  std::uint64_t sent_ = 0;  // samples produced (buffered or sent)
  bool failed_ = false;
};

}  // namespace tape

#endif  // TAPE_SIGNAL_H_

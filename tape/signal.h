// The signal a ZX81 (or ZX80) SAVE sends to the cassette: pulse trains of
// 4 pulses for a 0 and 9 pulses for a 1, most significant bit first, each
// bit followed by silence, a silent leader before each program and a gap
// after it. The encoder streams it as float samples at any rate.
#ifndef TAPE_SIGNAL_H_
#define TAPE_SIGNAL_H_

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

// Streams the signal of whole programs as float samples in [-1, 1], handed
// to `sink` in pieces; the sink returns false to stop (a write failed).
// Memory is flat in the program's length. Pulse edges are placed by exact
// time from the start of the stream, so the long-run timing does not drift
// whatever the rate; several programs in a row continue that clock.
class Encoder {
 public:
  using Sink = std::function<bool(std::span<const float>)>;

  // Throws std::invalid_argument when the rate, the level or a duration is
  // out of range.
  Encoder(const EncodeOptions& options, Sink sink);

  // The leader, the bytes (exactly as SAVE sends them: see TapeBytes), then
  // the gap. False when the sink refused a piece (nothing more is sent).
  bool Program(std::span<const std::uint8_t> tape_bytes);

  // How many samples Program(tape_bytes) sends next (for a progress bar or
  // the time left).
  std::uint64_t SampleCount(std::span<const std::uint8_t> tape_bytes) const;

  // Samples sent so far.
  std::uint64_t samples_sent() const { return sent_; }

 private:
  // Signal level from now until exact time `until_us` (from the stream's
  // start), then flushes full pieces to the sink.
  bool Emit(double until_us, float value);
  bool Flush();
  // The sample index of exact time `t_us`.
  std::uint64_t SampleAt(double t_us) const;

  EncodeOptions options_;
  const Timing* timing_;
  Sink sink_;
  std::vector<float> buffer_;
  double now_us_ = 0;       // the exact time of the signal produced so far
  std::uint64_t sent_ = 0;  // samples produced (buffered or sent)
  bool failed_ = false;
};

}  // namespace tape

#endif  // TAPE_SIGNAL_H_

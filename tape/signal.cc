#include "tape/signal.h"

#include <array>
#include <cmath>
#include <stdexcept>
#include <utility>

namespace tape {
namespace {

// T-states of the ZX81 (3.25 MHz) and of the TZX files' clock (3.5 MHz).
constexpr double kRomClockMhz = 3.25;
constexpr double kTzxClockMhz = 3.5;

constexpr std::array<Timing, 3> kTimings = {{
    // PULSES: 492 T until the pulse ends, 483 T until the next begins; after
    // the last pulse 4872 T, and 131 T more after a byte's 8th bit.
    {"rom", 492 / kRomClockMhz, 483 / kRomClockMhz, 4872 / kRomClockMhz, 131 / kRomClockMhz},
    // The symbol table of real ZX81 TZX files: 530 T, 520 T, 4689 T.
    {"tzx", 530 / kTzxClockMhz, 520 / kTzxClockMhz, 4689 / kTzxClockMhz, 0},
    // Round figures: 150 us, 150 us, 1300 us.
    {"nocash", 150, 150, 1300, 0},
}};

// Samples handed to the sink at a time.
constexpr std::size_t kPieceSamples = 4096;

}  // namespace

std::span<const Timing> Timings() {
  return kTimings;
}

const Timing* FindTiming(std::string_view name) {
  for (const Timing& t : kTimings) {
    if (t.name == name)
      return &t;
  }
  return nullptr;
}

const Timing& DefaultTiming() {
  return kTimings[0];
}

Encoder::Encoder(const EncodeOptions& options, Sink sink)
    : options_(options),
      timing_(options.timing != nullptr ? options.timing : &DefaultTiming()),
      sink_(std::move(sink)) {
  if (options_.rate < kMinEncodeRate || options_.rate > kMaxEncodeRate) {
    throw std::invalid_argument("sample rate out of range");
  }
  if (!(options_.level > 0 && options_.level <= 1)) {
    throw std::invalid_argument("pulse level out of range");
  }
  if (!(options_.leader_seconds >= 0 && options_.leader_seconds <= 3600) ||
      !(options_.gap_seconds >= 0 && options_.gap_seconds <= 3600)) {
    throw std::invalid_argument("silence length out of range");
  }
  buffer_.reserve(kPieceSamples);
}

std::uint64_t Encoder::SampleAt(double t_us) const {
  return static_cast<std::uint64_t>(std::llround(t_us * options_.rate / 1e6));
}

bool Encoder::Flush() {
  if (buffer_.empty() || failed_)
    return !failed_;
  if (!sink_(std::span<const float>(buffer_)))
    failed_ = true;
  buffer_.clear();
  return !failed_;
}

bool Encoder::Emit(double until_us, float value) {
  now_us_ = until_us;
  std::uint64_t end = SampleAt(until_us);
  while (sent_ < end) {
    buffer_.push_back(value);
    ++sent_;
    if (buffer_.size() == kPieceSamples && !Flush())
      return false;
  }
  return !failed_;
}

// Walks the signal of a program from exact time `now_us`: calls
// step(until_us, value) for each stretch of constant level, in order, until
// it returns false. Program and SampleCount share it, so that they add the
// same times in the same order.
namespace {
template <typename Step>
double WalkProgram(const EncodeOptions& options, const Timing& t, double now_us,
                   std::span<const std::uint8_t> tape_bytes, Step step) {
  const float pulse = options.inverted ? -options.level : options.level;
  now_us += options.leader_seconds * 1e6;
  if (!step(now_us, 0.0f))
    return now_us;
  for (std::uint8_t byte : tape_bytes) {
    for (int bit = 7; bit >= 0; --bit) {
      int pulses = (byte >> bit) & 1 ? kPulsesForOne : kPulsesForZero;
      for (int p = 0; p < pulses; ++p) {
        now_us += t.pulse_us;
        if (!step(now_us, pulse))
          return now_us;
        now_us += p + 1 < pulses ? t.rest_us : t.bit_gap_us + (bit == 0 ? t.byte_gap_us : 0);
        if (!step(now_us, 0.0f))
          return now_us;
      }
    }
  }
  now_us += options.gap_seconds * 1e6;
  step(now_us, 0.0f);
  return now_us;
}
}  // namespace

bool Encoder::Program(std::span<const std::uint8_t> tape_bytes) {
  if (failed_)
    return false;
  WalkProgram(options_, *timing_, now_us_, tape_bytes,
              [this](double until_us, float value) { return Emit(until_us, value); });
  return Flush();
}

std::uint64_t Encoder::SampleCount(std::span<const std::uint8_t> tape_bytes) const {
  double end_us =
      WalkProgram(options_, *timing_, now_us_, tape_bytes, [](double, float) { return true; });
  return SampleAt(end_us) - SampleAt(now_us_);
}

}  // namespace tape

#include "tape/signal.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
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

// Float samples handed to the sink at a time.
constexpr std::size_t kPieceSamples = 4096;
// A page of memory (and of the system's file cache).
constexpr std::size_t kPageBytes = 4096;
// The encoder lays samples down in blocks of this many bytes; its storage
// holds a page and a block more than a piece.
constexpr std::size_t kBlockBytes = 32;
constexpr std::size_t kSlackBytes = kPageBytes + kBlockBytes;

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

namespace {

// The sample index of exact time `t_us` (from the stream's start), at
// `per_us` samples a microsecond: the nearest one.
std::uint64_t SampleAt(double t_us, double per_us) {
  return static_cast<std::uint64_t>(static_cast<std::int64_t>(t_us * per_us + 0.5));
}

// A bit's train, from the bit's start: where each pulse begins and ends,
// and where the bit ends (before the extra gap after a byte's 8th bit); in
// microseconds.
struct Train {
  int pulses;
  std::array<double, kPulsesForOne> on;
  std::array<double, kPulsesForOne> off;
  double length_us;
};

Train MakeTrain(const Timing& t, int pulses) {
  Train train{pulses, {}, {}, 0};
  for (int p = 0; p < pulses; ++p) {
    const double on = p * (t.pulse_us + t.rest_us);
    train.on[static_cast<std::size_t>(p)] = on;
    train.off[static_cast<std::size_t>(p)] = on + t.pulse_us;
  }
  train.length_us = (pulses - 1) * (t.pulse_us + t.rest_us) + t.pulse_us + t.bit_gap_us;
  return train;
}

// Walks the signal of a program from exact time `now_us`: calls
// level(until_us, pulse) for each stretch of constant level (a pulse when
// `pulse`, else silence) in order, until it returns false; returns the
// exact time of the end. Program and SampleCount share it, so that they add
// the same times in the same order.
template <typename Level>
double WalkProgram(const EncodeOptions& options, const Timing& t, double now_us,
                   std::span<const std::uint8_t> tape_bytes, Level level) {
  const Train trains[2] = {MakeTrain(t, kPulsesForZero), MakeTrain(t, kPulsesForOne)};
  now_us += options.leader_seconds * 1e6;
  if (!level(now_us, false))
    return now_us;
  for (std::uint8_t byte : tape_bytes) {
    for (int bit = 7; bit >= 0; --bit) {
      const Train& train = trains[(byte >> bit) & 1];
      for (std::size_t p = 0; p < static_cast<std::size_t>(train.pulses); ++p) {
        if (!level(now_us + train.on[p], false) || !level(now_us + train.off[p], true))
          return now_us;
      }
      now_us += train.length_us + (bit == 0 ? t.byte_gap_us : 0);
    }
  }
  now_us += options.gap_seconds * 1e6;
  level(now_us, false);
  return now_us;
}

}  // namespace

Encoder::Encoder(const EncodeOptions& options, Sink sink)
    : options_(options),
      timing_(options.timing != nullptr ? options.timing : &DefaultTiming()),
      form_(Form::kFloat),
      sink_(std::move(sink)) {
  Check();
  floats_.resize(kPieceSamples + kSlackBytes / sizeof(float));
}

Encoder::Encoder(const EncodeOptions& options, PcmForm form, PcmSink sink,
                 std::uint64_t file_offset)
    : options_(options),
      timing_(options.timing != nullptr ? options.timing : &DefaultTiming()),
      form_(form == PcmForm::kSigned16 ? Form::kSigned16 : Form::kUnsigned8),
      pcm_sink_(std::move(sink)),
      file_offset_(file_offset) {
  Check();
  if (form_ == Form::kSigned16) {
    shorts_.resize((kPcmPieceBytes + kSlackBytes) / sizeof(std::int16_t));
  } else {
    bytes_.resize(kPcmPieceBytes + kSlackBytes);
  }
}

void Encoder::Check() const {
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
}

namespace {

// Lays a program's samples down in pieces of `capacity` samples in
// `storage` (capacity plus kSlackBytes), each at the place in a page its
// first byte takes in the file, and hands each full piece on.
template <typename T, typename Hand>
class PieceWriter {
 public:
  PieceWriter(std::vector<T>& storage, std::size_t capacity, T silence, T pulse, std::uint64_t sent,
              std::uint64_t file_offset, Hand& hand)
      : storage_(storage),
        capacity_(capacity),
        silence_(silence),
        pulse_(pulse),
        sent_(sent),
        file_offset_(file_offset),
        hand_(hand) {
    std::fill_n(blocks_[0], kBlock, silence);
    std::fill_n(blocks_[1], kBlock, pulse);
    data_ = PieceStart();
  }

  // The level (a pulse when `on`) up to sample `end`. False when a piece
  // was refused.
  __attribute__((always_inline)) bool Level(std::uint64_t end, bool on) {
    if (end <= sent_)
      return true;
    const std::uint64_t n = end - sent_;
    if (n >= capacity_ - fill_)
      return Long(end, on);
    // Whole blocks: the last one runs past the stretch, into what the next
    // stretch overwrites or into the storage's slack past the piece.
    T* at = data_ + fill_;
    const T* block = blocks_[on ? 1 : 0];
    for (std::size_t i = 0; i < n; i += kBlock)
      std::memcpy(at + i, block, kBlockBytes);
    fill_ += static_cast<std::size_t>(n);
    sent_ = end;
    return true;
  }

  // Hands on what is left. False when it was refused.
  bool Finish() { return fill_ == 0 || HandPiece(); }

  std::uint64_t sent() const { return sent_; }
  std::uint64_t file_offset() const { return file_offset_; }

 private:
  static constexpr std::size_t kBlock = kBlockBytes / sizeof(T);

  T* PieceStart() const {
    const auto address = reinterpret_cast<std::uintptr_t>(storage_.data());
    const std::uint64_t shift = (file_offset_ - address) % kPageBytes;
    return storage_.data() + shift / sizeof(T);
  }

  bool HandPiece() {
    if (!hand_(std::span<const T>(data_, fill_)))
      return false;
    file_offset_ += fill_ * sizeof(T);
    fill_ = 0;
    data_ = PieceStart();
    return true;
  }

  // A stretch that reaches the end of the piece.
  bool Long(std::uint64_t end, bool on) {
    while (sent_ < end) {
      const std::size_t n =
          static_cast<std::size_t>(std::min<std::uint64_t>(end - sent_, capacity_ - fill_));
      std::fill_n(data_ + fill_, n, on ? pulse_ : silence_);
      fill_ += n;
      sent_ += n;
      if (fill_ == capacity_ && !HandPiece())
        return false;
    }
    return true;
  }

  std::vector<T>& storage_;
  const std::size_t capacity_;
  const T silence_, pulse_;
  T blocks_[2][kBlock];
  T* data_ = nullptr;
  std::size_t fill_ = 0;
  std::uint64_t sent_;
  std::uint64_t file_offset_;
  Hand& hand_;
};

}  // namespace

template <typename T, typename Hand>
bool Encoder::Produce(std::span<const std::uint8_t> tape_bytes, std::vector<T>& storage,
                      std::size_t capacity, T silence, T pulse, Hand hand) {
  const double per_us = options_.rate / 1e6;
  PieceWriter<T, Hand> writer(storage, capacity, silence, pulse, sent_, file_offset_, hand);
  bool ok = true;
  // Inlined into the walk: a few instructions an edge.
  auto level = [&](double until_us, bool on) __attribute__((always_inline)) {
    ok = writer.Level(SampleAt(until_us, per_us), on);
    return ok;
  };
  now_us_ = WalkProgram(options_, *timing_, now_us_, tape_bytes, level);
  ok = ok && writer.Finish();
  sent_ = writer.sent();
  file_offset_ = writer.file_offset();
  failed_ = !ok;
  return ok;
}

bool Encoder::Program(std::span<const std::uint8_t> tape_bytes) {
  if (failed_)
    return false;
  const float pulse = options_.inverted ? -options_.level : options_.level;
  switch (form_) {
    case Form::kFloat:
      return Produce(tape_bytes, floats_, kPieceSamples, 0.0f, pulse,
                     [this](std::span<const float> piece) { return sink_(piece); });
    case Form::kSigned16: {
      // Little-endian whatever the host.
      auto little = [](long value) {
        const auto v = static_cast<std::uint16_t>(static_cast<std::int16_t>(value));
        const std::uint8_t le[2] = {static_cast<std::uint8_t>(v & 0xFF),
                                    static_cast<std::uint8_t>(v >> 8)};
        std::int16_t out;
        std::memcpy(&out, le, sizeof out);
        return out;
      };
      return Produce(
          tape_bytes, shorts_, kPcmPieceBytes / sizeof(std::int16_t), little(0),
          little(std::lrint(pulse * 32767.0f)), [this](std::span<const std::int16_t> piece) {
            return pcm_sink_(std::span<const std::uint8_t>(
                reinterpret_cast<const std::uint8_t*>(piece.data()), piece.size_bytes()));
          });
    }
    case Form::kUnsigned8:
      return Produce(tape_bytes, bytes_, kPcmPieceBytes, std::uint8_t{128},
                     static_cast<std::uint8_t>(128 + std::lrint(pulse * 127.0f)),
                     [this](std::span<const std::uint8_t> piece) { return pcm_sink_(piece); });
  }
  return false;
}

std::uint64_t Encoder::SampleCount(std::span<const std::uint8_t> tape_bytes) const {
  const double per_us = options_.rate / 1e6;
  const double end_us =
      WalkProgram(options_, *timing_, now_us_, tape_bytes, [](double, bool) { return true; });
  return SampleAt(end_us, per_us) - SampleAt(now_us_, per_us);
}

}  // namespace tape

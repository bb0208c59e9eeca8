#include "tape/decoder.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <optional>

namespace tape {
namespace {

// The pulse trains' fundamental: one pulse and one rest take 300 us.
constexpr double kTrainHz = 1e6 / 300.0;
// The band-pass's quality: wide enough for +-35 % speed, narrow enough to
// shut out hum and most of the hiss.
constexpr double kBandQ = 1.2;
// The corner of the high-pass ahead of the band-pass.
constexpr double kHighPassHz = 1000;
// The band of the lower sample rates.
constexpr double kNarrowBandRate = 16000;
constexpr double kLowRateHz = 2000;
constexpr double kLowRateQ = 0.5;
// The envelope's time constant.
constexpr double kEnvelopeUs = 150;
// A train ends after this long without signal (a rest inside a train is
// 149 us at nominal speed, the silence after a bit 1300-1500 us).
constexpr double kTrainHangUs = 300;
// ... but never fewer samples than this (the envelope ripples at low rates).
constexpr std::int64_t kShortestHang = 3;
// A burst longer than this is not a train (a 1 is 2551 us): noise.
constexpr double kLongestTrainUs = 9000;
// Nominal train lengths of a 0 (4 pulses) and a 1 (9 pulses), and the
// silence after a bit (between the timings' 1300 and 1500 us).
// As the envelope shows them, a train is about 300 us longer than sent.
constexpr double kZeroTrainUs = 1051 + 300;
constexpr double kOneTrainUs = 2551 + 300;
constexpr double kGapUs = 1420 - 300;
// A block ends after this many of the longest bit slots without a train.
constexpr double kEndSlots = 6;
// Trains a block's start is learned from.
constexpr std::size_t kPrimeBits = 24;
// The most bytes a block holds: a 127-code name and the memory from 16384
// to the top.
constexpr std::size_t kLongestBlockBytes = 127 + 49152;
// Blocks of fewer bits than this are clicks, not programs.
constexpr int kShortestBlockBits = 16;
// The threshold's place between the noise floor and the signal level, to
// start a train and to keep it going; the least ratio over the noise floor.
constexpr double kOnFraction = 0.40;
constexpr double kOffFraction = 0.22;
constexpr double kOnOverNoise = 3.0;
constexpr double kOffOverNoise = 2.0;
// The lowest level ever taken as a signal (full scale 1).
constexpr double kFloor = 1e-5;
// Time constants of the noise floor and of the signal level's decay in
// silence.
constexpr double kNoiseUs = 20000;
constexpr double kSignalDecayUs = 20000;

// A pulse train: its first and last sample with signal.
struct Train {
  std::int64_t start = 0;
  std::int64_t end = 0;
  bool doubtful = false;  // made of pieces, or its neighbours are odd
  int forced = -1;        // the bit it stands for when its length cannot tell (a piece)
};

// A running mean that learns fast at first, then follows slowly.
struct Learned {
  double value = 0;
  int count = 2;  // the nominal value counts as two readings
  void Add(double x) {
    count = std::min(count + 1, 12);
    value += (x - value) / count;
  }
};

}  // namespace

class DecoderState {
 public:
  explicit DecoderState(int rate);
  void Feed(std::span<const float> samples);
  void Finish();

  std::vector<DecodedBlock> done;

 private:
  void OnTrain(const Train& train);
  // Decides the bit(s) of `train` given the start of the next train, or
  // none when the block ends after it.
  void Decide(const Train& train, Train* next);
  void DecideNow(const Train& train, Train* next);
  // Learns the block's train lengths and silences from its first trains,
  // then decides them; `next` follows the last of them.
  void Prime(Train* next);
  // At a block's end, a piece held back joins the train before it.
  void JoinPiece();
  void PushBit(int bit, bool uncertain);
  void CloseBlock(bool cut_short);

  double us_ = 1;  // samples per microsecond
  // The band-pass (RBJ, constant peak gain): y = b0 (x - x2) - a1 y1 - a2 y2.
  double b0_ = 0, a1_ = 0, a2_ = 0;
  double x1_ = 0, x2_ = 0, y1_ = 0, y2_ = 0;
  // Ahead of it a high-pass (Butterworth) against hum and DC:
  // h = hb0 (x + x2) + hb1 x1 - ha1 h1 - ha2 h2.
  double hb0_ = 0, hb1_ = 0, ha1_ = 0, ha2_ = 0;
  double hx1_ = 0, hx2_ = 0, hy1_ = 0, hy2_ = 0;
  double env_k_ = 1;
  double env_ = 0;
  double noise_ = 0;
  double noise_k_ = 0;
  double signal_ = 0;
  double signal_decay_ = 1;
  std::int64_t hang_ = 1;
  std::int64_t longest_ = 1;

  std::int64_t n_ = 0;  // samples fed
  bool in_burst_ = false;
  std::int64_t burst_start_ = 0;
  std::int64_t last_above_ = 0;
  double burst_sum_ = 0;
  double peak_ = 0;  // the envelope's highest in this burst
  // The stretch being under the start level (from, or -1), and the
  // longest one so far, in this burst.
  std::int64_t low_start_ = -1, low_best_start_ = 0, low_best_end_ = 0;

  // Learned shapes of the signal, in samples, and as they were before the
  // block (for a block that turns out to be a click).
  Learned zero_len_, one_len_, gap_;
  std::array<Learned, 3> before_block_;

  // The first trains of a block wait until the lengths are learned.
  bool priming_ = true;
  std::vector<Train> primer_;

  bool block_open_ = false;
  std::optional<Train> pending_;
  // A piece of a train held back until the next train tells where it
  // belongs.
  std::optional<Train> piece_;
  DecodedBlock block_;
  int bits_ = 0;
  int bit_count_ = 0;  // bits in the block
  std::uint8_t byte_ = 0;
  bool byte_uncertain_ = false;
};

DecoderState::DecoderState(int rate)
    : zero_len_{kZeroTrainUs}, one_len_{kOneTrainUs}, gap_{kGapUs} {
  double r = std::clamp(static_cast<double>(rate), 1000.0, 10e6);
  us_ = r / 1e6;
  // Below 16 kHz the trains' fundamental lies near the Nyquist frequency,
  // where a narrow band-pass rings on: a lower, wider band instead.
  bool low_rate = r < kNarrowBandRate;
  double f0 = low_rate ? kLowRateHz : kTrainHz;
  double w0 = 2 * std::numbers::pi * f0 / r;
  double alpha = std::sin(w0) / (2 * (low_rate ? kLowRateQ : kBandQ));
  double a0 = 1 + alpha;
  b0_ = alpha / a0;
  a1_ = -2 * std::cos(w0) / a0;
  a2_ = (1 - alpha) / a0;
  double hw = 2 * std::numbers::pi * std::min(kHighPassHz, 0.2 * r) / r;
  double halpha = std::sin(hw) / std::numbers::sqrt2;
  double hc = std::cos(hw);
  double ha0 = 1 + halpha;
  hb0_ = (1 + hc) / 2 / ha0;
  hb1_ = -(1 + hc) / ha0;
  ha1_ = -2 * hc / ha0;
  ha2_ = (1 - halpha) / ha0;
  env_k_ = 1 - std::exp(-1 / (kEnvelopeUs * us_));
  noise_k_ = 1 - std::exp(-1 / (kNoiseUs * us_));
  signal_decay_ = std::exp(-1 / (kSignalDecayUs * us_));
  hang_ = std::max<std::int64_t>(kShortestHang, std::llround(kTrainHangUs * us_));
  longest_ = std::llround(kLongestTrainUs * us_);
  zero_len_.value *= us_;
  one_len_.value *= us_;
  gap_.value *= us_;
}

void DecoderState::Feed(std::span<const float> samples) {
  for (float sample : samples) {
    double x = std::isfinite(sample) ? static_cast<double>(sample) : 0.0;
    double h = hb0_ * (x + hx2_) + hb1_ * hx1_ - ha1_ * hy1_ - ha2_ * hy2_;
    hx2_ = hx1_;
    hx1_ = x;
    hy2_ = hy1_;
    hy1_ = h;
    double y = b0_ * (h - x2_) - a1_ * y1_ - a2_ * y2_;
    x2_ = x1_;
    x1_ = h;
    y2_ = y1_;
    y1_ = y;
    env_ += env_k_ * (std::fabs(y) - env_);
    double span = signal_ - noise_;
    if (in_burst_) {
      peak_ = std::max(peak_, env_);
      double level = std::max(signal_, peak_) - noise_;
      double off = std::max({noise_ * kOffOverNoise, noise_ + kOffFraction * level, kFloor * 0.5});
      burst_sum_ += env_;
      // The longest stretch under the level that starts a train: where
      // noise bridged the silence between two trains, if it did.
      double on = std::max({noise_ * kOnOverNoise, noise_ + kOnFraction * level, kFloor});
      if (env_ < on) {
        if (low_start_ < 0)
          low_start_ = n_;
      } else if (low_start_ >= 0) {
        if (n_ - low_start_ > low_best_end_ - low_best_start_) {
          low_best_start_ = low_start_;
          low_best_end_ = n_;
        }
        low_start_ = -1;
      }
      if (env_ > off) {
        last_above_ = n_;
        if (n_ - burst_start_ > longest_) {
          // Too long for a train: what is there is noise.
          noise_ = std::max(noise_, 0.7 * burst_sum_ / static_cast<double>(n_ - burst_start_ + 1));
          signal_ = noise_;
          in_burst_ = false;
          last_above_ = n_ - hang_ - 1;
        }
      } else if (n_ - last_above_ > hang_) {
        in_burst_ = false;
        std::int64_t length = last_above_ - burst_start_ + 1;
        double mean = burst_sum_ / static_cast<double>(n_ - burst_start_ + 1);
        if (static_cast<double>(length) >= 0.4 * zero_len_.value) {
          signal_ = signal_ > noise_ ? signal_ + 0.3 * (mean - signal_) : mean;
        }
        // Longer than a 1, with a long low stretch inside: two trains.
        if (static_cast<double>(length) >
                one_len_.value + 0.5 * (one_len_.value - zero_len_.value) &&
            static_cast<double>(low_best_end_ - low_best_start_) > 0.25 * gap_.value) {
          OnTrain(Train{burst_start_, low_best_start_, false});
          OnTrain(Train{low_best_end_, last_above_, false});
        } else {
          OnTrain(Train{burst_start_, last_above_, false});
        }
      }
    } else {
      double on = std::max({noise_ * kOnOverNoise, noise_ + kOnFraction * span, kFloor});
      if (env_ > on) {
        in_burst_ = true;
        burst_start_ = n_;
        last_above_ = n_;
        burst_sum_ = env_;
        peak_ = env_;
        low_start_ = -1;
        low_best_start_ = low_best_end_ = 0;
      } else {
        if (n_ - last_above_ > hang_)
          noise_ += noise_k_ * (env_ - noise_);
        signal_ *= signal_decay_;
        if (block_open_ && pending_ &&
            static_cast<double>(n_ - pending_->end) > kEndSlots * (one_len_.value + gap_.value)) {
          JoinPiece();
          Decide(*pending_, nullptr);
          pending_.reset();
          CloseBlock(false);
        }
      }
    }
    ++n_;
  }
}

void DecoderState::OnTrain(const Train& train) {
  double length = static_cast<double>(train.end - train.start);
  bool fragment = length < 0.4 * zero_len_.value;
  if (!block_open_) {
    if (fragment)
      return;
    block_open_ = true;
    before_block_ = {zero_len_, one_len_, gap_};
    priming_ = true;
    primer_.clear();
    piece_.reset();
    block_ = DecodedBlock{};
    block_.start_sample = static_cast<std::uint64_t>(train.start);
    bits_ = 0;
    bit_count_ = 0;
    byte_ = 0;
    byte_uncertain_ = false;
    pending_ = train;
    return;
  }
  if (!pending_) {
    pending_ = train;
    return;
  }
  double slot_zero = zero_len_.value + gap_.value;
  double since = static_cast<double>(train.start - pending_->start);
  if (since < 0.6 * slot_zero) {
    // Too close to the last train to be the next bit: a piece of the same
    // train, or a click in the silence after it.
    if (!fragment) {
      pending_->end = train.end;
      pending_->doubtful = true;
    }
    return;
  }
  if (fragment)
    return;  // the bits it stood for show as missing time
  // Bits missing before the second train of a block: the first was a click
  // in the leader, and the block starts here.
  if (bit_count_ == 0 && primer_.empty() && !fragment &&
      since > one_len_.value + gap_.value + 0.5 * slot_zero) {
    block_.start_sample = static_cast<std::uint64_t>(train.start);
    pending_ = train;
    return;
  }
  // A train broken in two by a dropout: neither piece has a bit's length,
  // both together have one, ...
  double spread = std::max(one_len_.value - zero_len_.value, 1.0);
  auto fits = [&](double span) {
    double p = (span - zero_len_.value) / spread;
    return std::fabs(p) < 0.3 || std::fabs(p - 1) < 0.3;
  };
  // ... or the silence between them is much shorter than the one after
  // every bit. A piece that comes after a whole train may as well be the
  // start of the next one: it waits for that train and joins the side it
  // lies closer to.
  Train current = train;
  if (piece_) {
    double back = static_cast<double>(piece_->start - pending_->end);
    double forward = static_cast<double>(current.start - piece_->end);
    if (forward < back) {
      current.start = piece_->start;
      current.doubtful = true;
    } else {
      pending_->end = piece_->end;
      pending_->doubtful = true;
    }
    piece_.reset();
  }
  double silence = static_cast<double>(current.start - pending_->end);
  bool together =
      fits(static_cast<double>(current.end - pending_->start)) && silence < 1.6 * gap_.value;
  if (together &&
      (silence < 0.6 * gap_.value || !fits(static_cast<double>(pending_->end - pending_->start)))) {
    pending_->end = current.end;
    pending_->doubtful = true;
    return;
  }
  if (together && !fits(static_cast<double>(current.end - current.start))) {
    piece_ = current;
    return;
  }
  Train next = current;
  Decide(*pending_, &next);
  pending_ = next;
}

void DecoderState::JoinPiece() {
  if (piece_ && pending_) {
    pending_->end = piece_->end;
    pending_->doubtful = true;
  }
  piece_.reset();
}

void DecoderState::Decide(const Train& train, Train* next) {
  if (priming_) {
    primer_.push_back(train);
    if (primer_.size() < kPrimeBits && next)
      return;
    Prime(next);
    return;
  }
  DecideNow(train, next);
}

void DecoderState::Prime(Train* next) {
  priming_ = false;
  // Two clusters of train lengths, from the nominal ones; the silence after
  // a bit from the same trains.
  double zero = zero_len_.value, one = one_len_.value;
  for (int round = 0; round < 6; ++round) {
    double sum[2] = {0, 0};
    int count[2] = {0, 0};
    for (const Train& train : primer_) {
      double length = static_cast<double>(train.end - train.start);
      int c = std::fabs(length - zero) < std::fabs(length - one) ? 0 : 1;
      sum[c] += length;
      ++count[c];
    }
    double new_zero = count[0] ? sum[0] / count[0] : zero;
    double new_one = count[1] ? sum[1] / count[1] : one;
    // A cluster with nothing in it keeps its distance from the other.
    if (!count[0])
      new_zero = new_one - (one - zero) * new_one / one;
    if (!count[1])
      new_one = new_zero + (one - zero) * new_zero / zero;
    zero = new_zero;
    one = new_one;
  }
  if (one > 1.6 * zero) {
    zero_len_.value = zero;
    one_len_.value = one;
  }
  double gap_sum = 0;
  int gaps = 0;
  for (std::size_t i = 0; i + 1 < primer_.size(); ++i) {
    const Train& train = primer_[i];
    double length = static_cast<double>(train.end - train.start);
    if (train.doubtful)
      continue;
    double bit_len = std::fabs(length - zero_len_.value) < std::fabs(length - one_len_.value)
                         ? zero_len_.value
                         : one_len_.value;
    double gap = static_cast<double>(primer_[i + 1].start - train.start) - bit_len;
    if (gap > 0.3 * gap_.value && gap < 2.5 * gap_.value) {
      gap_sum += gap;
      ++gaps;
    }
  }
  if (gaps > 0)
    gap_.value = gap_sum / gaps;
  std::vector<Train> primer = std::move(primer_);
  primer_.clear();
  for (std::size_t i = 0; i < primer.size(); ++i) {
    DecideNow(primer[i], i + 1 < primer.size() ? &primer[i + 1] : next);
  }
}

void DecoderState::DecideNow(const Train& train, Train* next) {
  double length = static_cast<double>(train.end - train.start);
  double zero = zero_len_.value, one = one_len_.value;
  double spread = std::max(one - zero, 1.0);
  double p_length = (length - zero) / spread;
  int by_length = p_length > 0.5 ? 1 : 0;
  auto sure_at = [](double p, int bit) {
    return bit == 0 ? p > -0.35 && p < 0.3 : p > 0.7 && p < 1.35;
  };
  if (train.forced >= 0)
    by_length = train.forced;
  if (!next) {
    bool sure = sure_at(p_length, by_length) && !train.doubtful;
    if (sure)
      (by_length ? one_len_ : zero_len_).Add(length);
    PushBit(by_length, !sure);
    block_.end_sample = static_cast<std::uint64_t>(train.end);
    return;
  }
  double interval = static_cast<double>(next->start - train.start);
  double slot_zero = zero + gap_.value, slot_one = one + gap_.value;
  if (interval > (slot_one + 2 * slot_zero) / 2) {
    // Bits are missing (a dropout): find how many zeros and ones fill the
    // time best; their values are guesses, marked uncertain. The train after
    // the dropout may have lost its start: then its end tells where it
    // began, as a 0 or as a 1.
    double next_length = static_cast<double>(next->end - next->start);
    double p_next = (next_length - zero) / spread;
    bool next_whole = std::fabs(p_next) < 0.25 || std::fabs(p_next - 1) < 0.25;
    struct Start {
      double at;
      int bit;
    };
    Start starts[3] = {{static_cast<double>(next->start), -1}};
    int start_count = 1;
    if (!next_whole) {
      for (int b = 0; b < 2; ++b) {
        double at = static_cast<double>(next->end) - (b ? one : zero);
        if (at < static_cast<double>(next->start) && at > static_cast<double>(train.end))
          starts[start_count++] = {at, b};
      }
    }
    int best_k = 2, best_j = 0, best_start = 0;
    double best_err = 1e300;
    for (int c = 0; c < start_count; ++c) {
      double span = starts[c].at - static_cast<double>(train.start);
      // A train that lost its start may be the very next bit (k = 1).
      for (int k = starts[c].bit >= 0 ? 1 : 2; k <= 64; ++k) {
        double rest = span - k * slot_zero;
        if (rest < -0.5 * slot_zero)
          break;
        double j = std::clamp(std::round(rest / spread), 0.0, static_cast<double>(k));
        double err = std::fabs(rest - j * spread);
        if (err < best_err) {
          best_err = err;
          best_k = k;
          best_j = static_cast<int>(j);
          best_start = c;
        }
      }
    }
    if (starts[best_start].bit >= 0) {
      next->start = static_cast<std::int64_t>(std::llround(starts[best_start].at));
      next->forced = starts[best_start].bit;
      next->doubtful = true;
    }
    int first = by_length;
    if (first == 1 && best_j == 0)
      first = 0;
    if (first == 0 && best_j == best_k)
      first = 1;
    // No bit lost, only the next train's start: this train's own length
    // can still be sure.
    PushBit(first, best_k > 1 || train.doubtful || std::fabs(p_length - first) > 0.25);
    int ones = best_j - first;
    for (int i = 1; i < best_k; ++i) {
      PushBit(ones > 0 ? 1 : 0, true);
      if (ones > 0)
        --ones;
    }
    block_.end_sample = static_cast<std::uint64_t>(train.end);
    return;
  }
  double p_interval = (interval - slot_zero) / spread;
  // The spacing of the trains' starts is the steadier measure: noise
  // stretches a train's end, not its start. The length has to agree, not
  // to be exact.
  int bit = train.forced >= 0 ? train.forced : (0.3 * p_length + 0.7 * p_interval) > 0.5 ? 1 : 0;
  double off_interval = std::fabs(p_interval - bit), off_length = std::fabs(p_length - bit);
  bool sure = !train.doubtful && train.forced < 0 && off_interval < 0.25 &&
              off_interval + 0.5 * off_length < 0.5;
  // Learning follows the bits both measures agree on, so that a speed
  // far from nominal is learned, not only one near it.
  bool agreed = !train.doubtful && by_length == bit && (p_interval > 0.5 ? 1 : 0) == bit &&
                p_length > -1 && p_length < 2.2 && p_interval > -1 && p_interval < 2.2;
  if (agreed) {
    (bit ? one_len_ : zero_len_).Add(length);
    gap_.Add(interval - length);
  }
  PushBit(bit, !sure);
  block_.end_sample = static_cast<std::uint64_t>(train.end);
}

void DecoderState::PushBit(int bit, bool uncertain) {
  byte_ = static_cast<std::uint8_t>((byte_ << 1) | bit);
  byte_uncertain_ = byte_uncertain_ || uncertain;
  ++bit_count_;
  if (++bits_ == 8) {
    block_.bytes.push_back(byte_);
    block_.uncertain.push_back(byte_uncertain_);
    bits_ = 0;
    byte_ = 0;
    byte_uncertain_ = false;
    if (block_.bytes.size() == kLongestBlockBytes) {
      // More than any program: what comes after is another block, so that
      // an endless signal does not grow one without end.
      std::uint64_t at = block_.end_sample;
      block_.cut_short = true;
      done.push_back(std::move(block_));
      block_ = DecodedBlock{};
      block_.start_sample = at;
      block_.end_sample = at;
      bit_count_ = 0;
    }
  }
}

void DecoderState::CloseBlock(bool cut_short) {
  block_open_ = false;
  if (bit_count_ < kShortestBlockBits) {
    // A click: what was learned from it goes.
    zero_len_ = before_block_[0];
    one_len_ = before_block_[1];
    gap_ = before_block_[2];
    return;
  }
  if (bits_ != 0) {
    // A byte's bits did not all come: keep what came, marked.
    block_.bytes.push_back(static_cast<std::uint8_t>(byte_ << (8 - bits_)));
    block_.uncertain.push_back(true);
    cut_short = true;
  }
  block_.cut_short = cut_short;
  done.push_back(std::move(block_));
  block_ = DecodedBlock{};
}

void DecoderState::Finish() {
  bool in_train = in_burst_;
  if (in_burst_) {
    in_burst_ = false;
    OnTrain(Train{burst_start_, last_above_, true});
  }
  if (block_open_) {
    bool near_end = false;
    if (pending_) {
      JoinPiece();
      near_end = static_cast<double>(n_ - pending_->end) < one_len_.value + gap_.value;
      Decide(*pending_, nullptr);
      pending_.reset();
    }
    CloseBlock(in_train || near_end);
  }
}

Decoder::Decoder(int rate) : state_(std::make_unique<DecoderState>(rate)) {}
Decoder::~Decoder() = default;

void Decoder::Feed(std::span<const float> samples) {
  state_->Feed(samples);
}

void Decoder::Finish() {
  state_->Finish();
}

std::vector<DecodedBlock> Decoder::TakeBlocks() {
  std::vector<DecodedBlock> blocks = std::move(state_->done);
  state_->done.clear();
  return blocks;
}

int BetterChannel(std::span<const float> interleaved, int channels, int rate) {
  if (channels <= 1)
    return 0;
  std::size_t frames = interleaved.size() / static_cast<std::size_t>(channels);
  int best = 0;
  long best_score = -1;
  std::vector<float> one(std::min<std::size_t>(frames, 4096));
  for (int c = 0; c < channels; ++c) {
    Decoder decoder(rate);
    for (std::size_t f = 0; f < frames; f += one.size()) {
      std::size_t n = std::min(one.size(), frames - f);
      for (std::size_t i = 0; i < n; ++i) {
        one[i] =
            interleaved[(f + i) * static_cast<std::size_t>(channels) + static_cast<std::size_t>(c)];
      }
      decoder.Feed(std::span<const float>(one.data(), n));
    }
    decoder.Finish();
    long score = 0;
    for (const DecodedBlock& block : decoder.TakeBlocks()) {
      for (bool u : block.uncertain)
        score += u ? -1 : 2;
    }
    if (score > best_score) {
      best_score = score;
      best = c;
    }
  }
  return best;
}

}  // namespace tape

#include "testing/tape_channel.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace zxtest {
namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;

// A small generator of its own, so that the samples do not depend on the
// standard library's distributions: splitmix64.
class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed) {}
  std::uint64_t Next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }
  // Uniform in (0, 1).
  double Uniform() { return (static_cast<double>(Next() >> 11) + 0.5) / 9007199254740992.0; }
  // Standard normal (Box-Muller).
  double Normal() {
    if (have_spare_) {
      have_spare_ = false;
      return spare_;
    }
    double r = std::sqrt(-2 * std::log(Uniform()));
    double a = kTwoPi * Uniform();
    spare_ = r * std::sin(a);
    have_spare_ = true;
    return r * std::cos(a);
  }

 private:
  std::uint64_t state_;
  double spare_ = 0;
  bool have_spare_ = false;
};

// A 2nd-order Butterworth section.
class Biquad {
 public:
  Biquad(bool high_pass, double hz, int rate) {
    double w0 = kTwoPi * std::min(hz, 0.45 * rate) / rate;
    double alpha = std::sin(w0) / std::numbers::sqrt2;
    double c = std::cos(w0);
    double a0 = 1 + alpha;
    if (high_pass) {
      b0_ = (1 + c) / 2 / a0;
      b1_ = -(1 + c) / a0;
    } else {
      b0_ = (1 - c) / 2 / a0;
      b1_ = (1 - c) / a0;
    }
    b2_ = b0_;
    a1_ = -2 * c / a0;
    a2_ = (1 - alpha) / a0;
  }
  double Step(double x) {
    double y = b0_ * x + b1_ * x1_ + b2_ * x2_ - a1_ * y1_ - a2_ * y2_;
    x2_ = x1_;
    x1_ = x;
    y2_ = y1_;
    y1_ = y;
    return y;
  }

 private:
  double b0_, b1_, b2_, a1_, a2_;
  double x1_ = 0, x2_ = 0, y1_ = 0, y2_ = 0;
};

// The output's length: the input played at the mean speed.
std::size_t OutputLength(std::size_t clean_samples, const TapeChannel& channel) {
  double speed = channel.speed > 0.05 ? channel.speed : 0.05;
  return static_cast<std::size_t>(static_cast<double>(clean_samples) / speed);
}

}  // namespace

std::vector<double> TapeChannelDropouts(std::size_t clean_samples, int rate,
                                        const TapeChannel& channel) {
  std::vector<double> starts;
  if (channel.dropout_every_s <= 0 || channel.dropout_ms <= 0 || rate <= 0)
    return starts;
  Random random(channel.seed ^ 0xD0D0D0D0ULL);
  double seconds = static_cast<double>(OutputLength(clean_samples, channel)) / rate;
  double t = 0;
  for (;;) {
    t += -std::log(random.Uniform()) * channel.dropout_every_s;
    if (t >= seconds)
      break;
    starts.push_back(t);
  }
  return starts;
}

std::vector<float> ApplyTapeChannel(std::span<const float> clean, int rate,
                                    const TapeChannel& channel) {
  std::size_t out_length = OutputLength(clean.size(), channel);
  std::vector<float> out(out_length);
  if (clean.empty() || rate <= 0)
    return out;
  Random random(channel.seed);
  double speed = channel.speed > 0.05 ? channel.speed : 0.05;
  std::vector<double> dropouts = TapeChannelDropouts(clean.size(), rate, channel);
  std::size_t next_dropout = 0;
  double dropout_s = channel.dropout_ms / 1000;
  double ramp_s = std::min(0.0005, dropout_s / 4);

  std::vector<Biquad> filters;
  if (channel.low_cut_hz > 0)
    filters.emplace_back(true, channel.low_cut_hz, rate);
  if (channel.high_cut_hz > 0)
    filters.emplace_back(false, channel.high_cut_hz, rate);

  double level = channel.pulse_level;
  double noise_sigma =
      std::isfinite(channel.snr_db) ? level / 2 / std::pow(10.0, channel.snr_db / 20) : 0.0;
  double wow_phase = random.Uniform() * kTwoPi, flutter_phase = random.Uniform() * kTwoPi;
  double fade_phase = random.Uniform() * kTwoPi, hum_phase = random.Uniform() * kTwoPi;
  double position = 0;  // in input samples
  double last = static_cast<double>(clean.size() - 1);
  for (std::size_t j = 0; j < out_length; ++j) {
    double t = static_cast<double>(j) / rate;
    // The transport: where on the tape the head is now.
    double i0 = std::floor(position);
    double frac = position - i0;
    std::size_t i = static_cast<std::size_t>(std::min(i0, last));
    std::size_t i1 = std::min(i + 1, clean.size() - 1);
    double x = clean[i] * (1 - frac) + clean[i1] * frac;
    double wobble = 1 + channel.wow * std::sin(kTwoPi * channel.wow_hz * t + wow_phase) +
                    channel.flutter * std::sin(kTwoPi * channel.flutter_hz * t + flutter_phase);
    position = std::min(position + speed * wobble, last);
    // The recorder's band.
    for (Biquad& f : filters)
      x = f.Step(x);
    // The tape's level.
    if (channel.fade > 0)
      x *= 1 - channel.fade * (0.5 + 0.5 * std::sin(kTwoPi * channel.fade_hz * t + fade_phase));
    while (next_dropout < dropouts.size() && t > dropouts[next_dropout] + dropout_s)
      ++next_dropout;
    if (next_dropout < dropouts.size() && t >= dropouts[next_dropout]) {
      double into = t - dropouts[next_dropout];
      double edge = std::min(into, dropout_s - into);
      double depth = channel.dropout_depth * (ramp_s > 0 ? std::min(1.0, edge / ramp_s) : 1.0);
      x *= 1 - std::clamp(depth, 0.0, 1.0);
    }
    // The recording: hum, DC, hiss, polarity, clipping.
    if (channel.hum != 0) {
      double w = kTwoPi * channel.hum_hz * t + hum_phase;
      x += level * channel.hum * (std::sin(w) + std::sin(3 * w) / 3);
    }
    x += level * (channel.dc + channel.dc_drift * std::sin(kTwoPi * 0.2 * t));
    if (noise_sigma > 0)
      x += noise_sigma * random.Normal();
    if (channel.inverted)
      x = -x;
    if (channel.clip > 0)
      x = std::clamp(x, -channel.clip * level, channel.clip * level);
    out[j] = static_cast<float>(std::clamp(x, -1.0, 1.0));
  }
  return out;
}

}  // namespace zxtest

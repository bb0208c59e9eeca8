#include "testing/tape_channel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace zxtest {
namespace {

// Half a second of pulses: 150 us at 0.5, 150 us at 0, at 44.1 kHz.
std::vector<float> Pulses() {
  std::vector<float> samples(22050);
  for (std::size_t i = 0; i < samples.size(); ++i)
    samples[i] = (i / 7) % 2 ? 0.0f : 0.5f;
  return samples;
}

TEST(TapeChannel, SameSeedSameSamples) {
  std::vector<float> clean = Pulses();
  TapeChannel channel{.wow = 0.01, .dropout_every_s = 0.1, .dropout_ms = 2, .snr_db = 10};
  std::vector<float> a = ApplyTapeChannel(clean, 44100, channel);
  std::vector<float> b = ApplyTapeChannel(clean, 44100, channel);
  EXPECT_EQ(a, b);
  channel.seed = 2;
  EXPECT_NE(ApplyTapeChannel(clean, 44100, channel), a);
}

TEST(TapeChannel, CleanChannelChangesNothing) {
  std::vector<float> clean = Pulses();
  EXPECT_EQ(ApplyTapeChannel(clean, 44100, {}), clean);
  EXPECT_TRUE(ApplyTapeChannel({}, 44100, {.snr_db = 0}).empty());
}

TEST(TapeChannel, SpeedPolarityAndClipping) {
  std::vector<float> clean = Pulses();
  EXPECT_EQ(ApplyTapeChannel(clean, 44100, {.speed = 1.25}).size(), 17640u);  // 22050 / 1.25
  EXPECT_EQ(ApplyTapeChannel(clean, 44100, {.speed = 0.5}).size(), 44100u);
  std::vector<float> inverted = ApplyTapeChannel(clean, 44100, {.inverted = true});
  for (std::size_t i = 0; i < clean.size(); ++i)
    ASSERT_EQ(inverted[i], -clean[i]);
  std::vector<float> clipped = ApplyTapeChannel(clean, 44100, {.snr_db = 0, .clip = 0.4});
  for (float s : clipped)
    ASSERT_LE(std::fabs(s), 0.2f + 1e-6f);
}

// 10 dB below (0.5 / 2)^2: noise of standard deviation 0.079.
TEST(TapeChannel, NoiseHasThePowerAsked) {
  std::vector<float> silence(441000, 0.0f);
  std::vector<float> noisy = ApplyTapeChannel(silence, 44100, {.snr_db = 10});
  double power = 0;
  for (float s : noisy)
    power += static_cast<double>(s) * s;
  EXPECT_NEAR(std::sqrt(power / static_cast<double>(noisy.size())), 0.0791, 0.001);
}

TEST(TapeChannel, DropoutsSilenceTheSignal) {
  std::vector<float> clean = Pulses();
  TapeChannel channel{.dropout_every_s = 0.1, .dropout_ms = 4};
  std::vector<double> at = TapeChannelDropouts(clean.size(), 44100, channel);
  ASSERT_FALSE(at.empty());
  std::vector<float> out = ApplyTapeChannel(clean, 44100, channel);
  for (double t : at) {
    // The middle millisecond of each dropout is silent (0.5 ms ramps).
    std::size_t from = static_cast<std::size_t>((t + 0.0015) * 44100);
    std::size_t to = std::min(out.size(), static_cast<std::size_t>((t + 0.0025) * 44100));
    for (std::size_t i = from; i < to; ++i)
      ASSERT_EQ(out[i], 0.0f) << t;
  }
  EXPECT_TRUE(TapeChannelDropouts(clean.size(), 44100, {}).empty());
}

TEST(TapeChannel, BandLimitRemovesDc) {
  std::vector<float> dc(44100, 0.5f);
  std::vector<float> out = ApplyTapeChannel(dc, 44100, {.low_cut_hz = 100});
  EXPECT_LT(std::fabs(out.back()), 1e-3f);
  std::vector<float> offset = ApplyTapeChannel(std::vector<float>(100, 0.0f), 44100, {.dc = 0.5});
  EXPECT_FLOAT_EQ(offset[50], 0.25f);
}

}  // namespace
}  // namespace zxtest

#include "tape/signal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace tape {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The samples of one program.
std::vector<float> Encode(const Bytes& bytes, EncodeOptions options) {
  std::vector<float> samples;
  Encoder encoder(options, [&](std::span<const float> piece) {
    samples.insert(samples.end(), piece.begin(), piece.end());
    return true;
  });
  EXPECT_TRUE(encoder.Program(bytes));
  return samples;
}

// A train as the samples show it: its pulses, its length from the first
// pulse sample's start to the last one's end, and the silence after it.
struct MeasuredTrain {
  int pulses = 0;
  double length_us = 0;
  double silence_us = 0;
};

// Splits the samples into trains: pulses closer than 400 us belong to one
// train (the ROM ends a bit after about 410 us without signal).
std::vector<MeasuredTrain> Measure(const std::vector<float>& samples, int rate) {
  std::vector<MeasuredTrain> trains;
  double us = 1e6 / rate;
  std::size_t i = 0, n = samples.size();
  std::size_t train_start = 0, last_end = 0;
  bool open = false;
  while (i < n) {
    if (samples[i] == 0) {
      ++i;
      continue;
    }
    std::size_t start = i;
    while (i < n && samples[i] != 0)
      ++i;
    if (open && static_cast<double>(start - last_end) * us >= 400) {
      trains.back().length_us = static_cast<double>(last_end - train_start) * us;
      trains.back().silence_us = static_cast<double>(start - last_end) * us;
      open = false;
    }
    if (!open) {
      trains.push_back({});
      train_start = start;
      open = true;
    }
    ++trains.back().pulses;
    last_end = i;
  }
  if (open) {
    trains.back().length_us = static_cast<double>(last_end - train_start) * us;
    trains.back().silence_us = static_cast<double>(n - last_end) * us;
  }
  return trains;
}

TEST(TapeTimings, TheThreeNamedTimings) {
  ASSERT_EQ(Timings().size(), 3u);
  const struct {
    const char* name;
    double pulse, rest, bit_gap, byte_gap;
  } cases[] = {
      {"rom", 151.38, 148.62, 1499.08, 40.31},
      {"tzx", 151.43, 148.57, 1339.71, 0},
      {"nocash", 150, 150, 1300, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Timing* t = FindTiming(c.name);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->name, c.name);
    EXPECT_NEAR(t->pulse_us, c.pulse, 0.01);
    EXPECT_NEAR(t->rest_us, c.rest, 0.01);
    EXPECT_NEAR(t->bit_gap_us, c.bit_gap, 0.01);
    EXPECT_NEAR(t->byte_gap_us, c.byte_gap, 0.01);
  }
  EXPECT_EQ(&DefaultTiming(), FindTiming("rom"));
  EXPECT_EQ(FindTiming("ROM"), nullptr);
  EXPECT_EQ(FindTiming(""), nullptr);
}

// The ROM's LOAD takes a train of 0.57-1.89 ms as a 0 and one of
// 1.91-3.88 ms as a 1, ends a bit after 0.41 ms without signal and gives up
// after 5.4 ms. Every train and silence must lie well inside: at least
// 0.3 ms from each edge.
TEST(TapeEncoder, EveryBitLiesInTheMiddleOfTheLoadersWindow) {
  const Bytes bytes = {0x00, 0xFF, 0xA5, 0x5A, 0x80, 0x01, 0x26, 0xB8};
  for (int rate : {44100, 8000}) {
    for (const Timing& timing : Timings()) {
      SCOPED_TRACE(std::to_string(rate) + " Hz, " + std::string(timing.name));
      EncodeOptions options;
      options.rate = rate;
      options.timing = &timing;
      options.leader_seconds = 0.1;
      options.gap_seconds = 0.1;
      std::vector<MeasuredTrain> trains = Measure(Encode(bytes, options), rate);
      ASSERT_EQ(trains.size(), bytes.size() * 8);
      for (std::size_t i = 0; i < trains.size(); ++i) {
        SCOPED_TRACE("bit " + std::to_string(i));
        bool one = (bytes[i / 8] >> (7 - i % 8)) & 1;
        EXPECT_EQ(trains[i].pulses, one ? 9 : 4);
        if (one) {
          EXPECT_GE(trains[i].length_us, 1910 + 300);
          EXPECT_LE(trains[i].length_us, 3880 - 300);
        } else {
          EXPECT_GE(trains[i].length_us, 570 + 300);
          EXPECT_LE(trains[i].length_us, 1890 - 300);
        }
        if (i + 1 < trains.size()) {
          EXPECT_GE(trains[i].silence_us, 410 + 300);
          EXPECT_LE(trains[i].silence_us, 5400 - 300);
        }
      }
    }
  }
}

// A byte of zeros takes 8 x (4 x 492 + 3 x 483 + 4872) + 131 = 66443 T at
// 3.25 MHz, 20444.0 us: 1000 of them with 5 s before and 2 s after are
// 27.444 s, 219552 samples at 8 kHz, where a pulse edge rounded per pulse
// would drift by thousands.
TEST(TapeEncoder, LongRunTimingDoesNotDrift) {
  Bytes zeros(1000, 0);
  EncodeOptions options;
  options.rate = 8000;
  std::vector<float> samples;
  Encoder encoder(options, [&](std::span<const float> piece) {
    samples.insert(samples.end(), piece.begin(), piece.end());
    return true;
  });
  EXPECT_EQ(encoder.SampleCount(zeros), 219552u);
  ASSERT_TRUE(encoder.Program(zeros));
  EXPECT_EQ(samples.size(), 219552u);
  EXPECT_EQ(encoder.samples_sent(), 219552u);
  // A second program continues the same clock.
  EXPECT_EQ(encoder.SampleCount(zeros), 219552u);
  ASSERT_TRUE(encoder.Program(zeros));
  EXPECT_EQ(samples.size(), 439104u);
}

TEST(TapeEncoder, LeaderLevelAndPolarity) {
  const struct {
    float level;
    bool inverted;
    float pulse;
  } cases[] = {
      {0.5f, false, 0.5f},
      {1.0f, false, 1.0f},
      {0.25f, true, -0.25f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pulse);
    EncodeOptions options;
    options.level = c.level;
    options.inverted = c.inverted;
    options.leader_seconds = 1.0;
    options.gap_seconds = 0.5;
    std::vector<float> samples = Encode({0x80}, options);
    // 1 s of silence at 44100 Hz, then the first pulse.
    ASSERT_GT(samples.size(), 44101u);
    for (std::size_t i = 0; i < 44100; ++i)
      ASSERT_EQ(samples[i], 0.0f) << i;
    EXPECT_EQ(samples[44100], c.pulse);
    for (float s : samples)
      ASSERT_TRUE(s == 0.0f || s == c.pulse);
    // The last half second is silence.
    for (std::size_t i = samples.size() - 22050; i < samples.size(); ++i)
      ASSERT_EQ(samples[i], 0.0f);
  }
}

TEST(TapeEncoder, StopsWhenTheSinkRefuses) {
  int calls = 0;
  Encoder encoder(EncodeOptions{}, [&](std::span<const float>) {
    ++calls;
    return calls < 3;
  });
  EXPECT_FALSE(encoder.Program(Bytes(100, 0x55)));
  EXPECT_EQ(calls, 3);
  EXPECT_FALSE(encoder.Program(Bytes(1, 0)));
  EXPECT_EQ(calls, 3);
}

// The integer forms carry the float form's signal sample for sample, as a
// WAV holds it: 16-bit little-endian 0 / round(level x 32767), 8-bit
// 128 / 128 + round(level x 127); in pieces of at most 1 MiB, each laid at
// the place in a page its bytes take in the file.
TEST(TapeEncoder, IntegerFormsCarryTheSameSignal) {
  const Bytes bytes = {0x00, 0xFF, 0xA5, 0x5A, 0x80, 0x01, 0x26, 0xB8};
  const struct {
    float level;
    bool inverted;
    PcmForm form;
    std::vector<std::uint8_t> silence, pulse;
  } cases[] = {
      {0.5f, false, PcmForm::kSigned16, {0x00, 0x00}, {0x00, 0x40}},  // 16384
      {0.3f, true, PcmForm::kSigned16, {0x00, 0x00}, {0x9A, 0xD9}},   // -9830
      {1.0f, false, PcmForm::kSigned16, {0x00, 0x00}, {0xFF, 0x7F}},  // 32767
      {0.5f, false, PcmForm::kUnsigned8, {128}, {192}},
      {1.0f, true, PcmForm::kUnsigned8, {128}, {1}},
      {0.77f, false, PcmForm::kUnsigned8, {128}, {226}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.level) + (c.inverted ? " inverted" : ""));
    EncodeOptions options;
    options.level = c.level;
    options.inverted = c.inverted;
    options.leader_seconds = 30;  // more than one piece of silence
    options.gap_seconds = 0.1;
    const std::vector<float> floats = Encode(bytes, options);
    const std::uint64_t first_offset = 44;
    std::uint64_t offset = first_offset;
    std::vector<std::uint8_t> pcm;
    std::size_t pieces = 0;
    Encoder encoder(
        options, c.form,
        [&](std::span<const std::uint8_t> piece) {
          EXPECT_LE(piece.size(), kPcmPieceBytes);
          EXPECT_EQ(reinterpret_cast<std::uintptr_t>(piece.data()) % 4096, offset % 4096);
          offset += piece.size();
          pcm.insert(pcm.end(), piece.begin(), piece.end());
          ++pieces;
          return true;
        },
        first_offset);
    ASSERT_TRUE(encoder.Program(bytes));
    EXPECT_GE(pieces, 2u);
    const std::size_t width = c.silence.size();
    ASSERT_EQ(pcm.size(), floats.size() * width);
    EXPECT_EQ(encoder.samples_sent(), floats.size());
    for (std::size_t i = 0; i < floats.size(); ++i) {
      const std::vector<std::uint8_t>& want = floats[i] == 0 ? c.silence : c.pulse;
      ASSERT_TRUE(std::equal(want.begin(), want.end(), pcm.begin() + static_cast<long>(i * width)))
          << "sample " << i;
    }
  }
}

TEST(TapeEncoder, IntegerFormStopsWhenTheSinkRefuses) {
  int calls = 0;
  Encoder encoder(EncodeOptions{}, PcmForm::kSigned16, [&](std::span<const std::uint8_t>) {
    ++calls;
    return calls < 2;
  });
  EXPECT_FALSE(encoder.Program(Bytes(2000, 0x55)));
  EXPECT_EQ(calls, 2);
  EXPECT_FALSE(encoder.Program(Bytes(1, 0)));
  EXPECT_EQ(calls, 2);
}

TEST(TapeEncoder, RefusesOptionsOutOfRange) {
  auto sink = [](std::span<const float>) { return true; };
  const struct {
    int rate;
    float level;
    double leader;
  } cases[] = {
      {7999, 0.5f, 5}, {768001, 0.5f, 5}, {44100, 0.0f, 5}, {44100, 1.5f, 5}, {44100, 0.5f, -1},
  };
  for (const auto& c : cases) {
    EncodeOptions options;
    options.rate = c.rate;
    options.level = c.level;
    options.leader_seconds = c.leader;
    EXPECT_THROW(Encoder(options, sink), std::invalid_argument)
        << c.rate << " " << c.level << " " << c.leader;
  }
}

}  // namespace
}  // namespace tape

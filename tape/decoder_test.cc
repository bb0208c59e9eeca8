#include "tape/decoder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "tape/programs.h"
#include "tape/signal.h"
#include "testing/run_program.h"
#include "testing/tape_channel.h"
#include "testing/test_files.h"
#include "testing/zx81_builder.h"
#include "zx/program_file.h"

namespace tape {
namespace {

using Bytes = std::vector<std::uint8_t>;

// T A P E, the last with bit 7.
const Bytes kName = {57, 38, 53, 42 + 128};

Bytes SmallProgram() {
  Bytes image = zxtest::Zx81ProgramImage({
      {10, "{REM} THE QUICK BROWN FOX JUMPS OVER THE LAZY DOG"},
      {20, "{FOR} I=[1] {TO} [100]"},
      {30, "{PRINT} I,I*I"},
      {40, "{NEXT} I"},
  });
  return TapeBytes(zx::Machine::kZx81, kName, image);
}

std::vector<float> Encode(const Bytes& bytes, int rate, const Timing* timing = nullptr,
                          double leader = 1.0) {
  std::vector<float> samples;
  EncodeOptions options;
  options.rate = rate;
  options.timing = timing;
  options.leader_seconds = leader;
  options.gap_seconds = 0.5;
  Encoder encoder(options, [&](std::span<const float> piece) {
    samples.insert(samples.end(), piece.begin(), piece.end());
    return true;
  });
  encoder.Program(bytes);
  return samples;
}

std::vector<DecodedBlock> Decode(std::span<const float> samples, int rate,
                                 std::size_t piece = 4096) {
  Decoder decoder(rate);
  for (std::size_t i = 0; i < samples.size(); i += piece) {
    decoder.Feed(samples.subspan(i, std::min(piece, samples.size() - i)));
  }
  decoder.Finish();
  return decoder.TakeBlocks();
}

// Every condition a worn tape may bring, each alone, at 44.1 kHz.
TEST(TapeDecoder, RoundTripThroughAWornChannel) {
  Bytes bytes = SmallProgram();
  std::vector<float> clean = Encode(bytes, 44100);
  const struct {
    const char* what;
    zxtest::TapeChannel channel;
  } cases[] = {
      {"clean", {}},
      {"10 dB SNR", {.snr_db = 10}},
      {"10 % slow", {.speed = 0.9}},
      {"10 % fast", {.speed = 1.1}},
      {"15 % slow, 0.5 % wow", {.speed = 0.85, .wow = 0.005}},
      {"1 % wow, 0.3 % flutter", {.wow = 0.01, .flutter = 0.003}},
      {"inverted", {.inverted = true}},
      {"band-limited 400-2500 Hz", {.low_cut_hz = 400, .high_cut_hz = 2500}},
      {"spike pairs (high-pass 2 kHz)", {.low_cut_hz = 2000}},
      {"DC and drift", {.dc = 0.5, .dc_drift = 0.5}},
      {"hum as loud as the pulses", {.hum = 1}},
      {"fading to 20 %", {.fade = 0.8, .fade_hz = 2}},
      {"clipped at 30 %", {.clip = 0.3}},
      {"everything at once",
       {.speed = 1.05,
        .wow = 0.005,
        .low_cut_hz = 300,
        .high_cut_hz = 4000,
        .fade = 0.3,
        .hum = 0.3,
        .dc = 0.2,
        .snr_db = 15,
        .inverted = true}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<float> worn = zxtest::ApplyTapeChannel(clean, 44100, c.channel);
    std::vector<DecodedBlock> blocks = Decode(worn, 44100);
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(blocks[0].bytes, bytes);
    EXPECT_EQ(blocks[0].uncertain, std::vector<bool>(bytes.size(), false));
    EXPECT_FALSE(blocks[0].cut_short);
    TapeProgram program = CheckBlock(blocks[0]);
    EXPECT_TRUE(program.whole);
    EXPECT_EQ(program.name, kName);
    EXPECT_EQ(program.problems, std::vector<std::string>{});
  }
}

TEST(TapeDecoder, EveryTimingAndRate) {
  Bytes bytes = SmallProgram();
  for (int rate : {8000, 11025, 22050, 48000, 96000}) {
    for (const Timing& timing : Timings()) {
      SCOPED_TRACE(std::to_string(rate) + " Hz, " + std::string(timing.name));
      std::vector<DecodedBlock> blocks = Decode(Encode(bytes, rate, &timing), rate);
      ASSERT_EQ(blocks.size(), 1u);
      EXPECT_EQ(blocks[0].bytes, bytes);
      EXPECT_EQ(blocks[0].uncertain, std::vector<bool>(bytes.size(), false));
    }
  }
}

// A dropout of 3 ms in the middle of the program: the bytes it hit are
// reported uncertain, never silently wrong, and the program is not whole.
TEST(TapeDecoder, DropoutLeavesItsBytesUncertain) {
  Bytes bytes = SmallProgram();
  for (double at_byte : {60.3, 120.0, 150.6}) {
    SCOPED_TRACE(at_byte);
    std::vector<float> samples = Encode(bytes, 44100);
    // The leader is 1 s; the bytes average about 27 ms each here.
    std::vector<float> probe =
        Encode(Bytes(bytes.begin(), bytes.begin() + static_cast<long>(at_byte)), 44100);
    std::size_t start = probe.size() - 22050;  // without the 0.5 s gap after it
    start += static_cast<std::size_t>((at_byte - std::floor(at_byte)) * 0.027 * 44100);
    for (std::size_t i = start; i < start + 132; ++i)
      samples[i] = 0;
    std::vector<DecodedBlock> blocks = Decode(samples, 44100);
    ASSERT_EQ(blocks.size(), 1u);
    const DecodedBlock& block = blocks[0];
    int uncertain = 0;
    for (std::size_t i = 0; i < block.bytes.size(); ++i) {
      if (block.uncertain[i]) {
        ++uncertain;
        continue;
      }
      ASSERT_LT(i, bytes.size());
      EXPECT_EQ(block.bytes[i], bytes[i]) << "byte " << i << " silently wrong";
    }
    EXPECT_GE(uncertain, 1);
    EXPECT_LE(uncertain, 3);
    TapeProgram program = CheckBlock(block);
    EXPECT_FALSE(program.whole);
    ASSERT_FALSE(program.uncertain_addresses.empty());
  }
}

TEST(TapeDecoder, PiecesOfAnySizeGiveTheSameBlocks) {
  Bytes bytes = SmallProgram();
  std::vector<float> samples =
      zxtest::ApplyTapeChannel(Encode(bytes, 22050), 22050, {.snr_db = 12});
  std::vector<DecodedBlock> whole = Decode(samples, 22050, samples.size());
  ASSERT_EQ(whole.size(), 1u);
  for (std::size_t piece : {1u, 7u, 1000u}) {
    std::vector<DecodedBlock> blocks = Decode(samples, 22050, piece);
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(blocks[0].bytes, whole[0].bytes);
    EXPECT_EQ(blocks[0].uncertain, whole[0].uncertain);
    EXPECT_EQ(blocks[0].start_sample, whole[0].start_sample);
    EXPECT_EQ(blocks[0].end_sample, whole[0].end_sample);
  }
}

TEST(TapeDecoder, ProgramsInARowAndWhereTheyLie) {
  Bytes first = SmallProgram();
  Bytes second =
      TapeBytes(zx::Machine::kZx81, Bytes{38 + 128}, zxtest::Zx81ProgramImage({{1, "{CLS}"}}));
  std::vector<float> samples = Encode(first, 44100);
  std::vector<float> more = Encode(second, 44100);
  samples.insert(samples.end(), more.begin(), more.end());
  std::vector<DecodedBlock> blocks = Decode(samples, 44100);
  ASSERT_EQ(blocks.size(), 2u);
  EXPECT_EQ(blocks[0].bytes, first);
  EXPECT_EQ(blocks[1].bytes, second);
  // The first pulse follows the 1 s leader.
  EXPECT_NEAR(static_cast<double>(blocks[0].start_sample), 44100, 30);
  EXPECT_LT(blocks[0].end_sample, blocks[1].start_sample);
  EXPECT_NEAR(static_cast<double>(blocks[1].start_sample),
              static_cast<double>(samples.size() - more.size() + 44100), 30);
}

// A click before the program (a few pulses, alone in the leader) is not a
// block and teaches the decoder nothing about the program's trains.
TEST(TapeDecoder, AClickInTheLeaderIsForgotten) {
  Bytes bytes = SmallProgram();
  std::vector<float> samples(22050, 0.0f);
  // 0.9 ms of pulses, then 5 ms of pulses 3 ms later: lengths no program
  // has.
  for (std::size_t i = 11025; i < 11025 + 40; ++i)
    samples[i] = (i - 11025) % 13 < 7 ? 0.5f : 0.0f;
  for (std::size_t i = 11200; i < 11200 + 220; ++i)
    samples[i] = (i - 11200) % 13 < 7 ? 0.5f : 0.0f;
  std::vector<float> program = Encode(bytes, 44100);
  samples.insert(samples.end(), program.begin(), program.end());
  std::vector<DecodedBlock> blocks = Decode(samples, 44100);
  ASSERT_EQ(blocks.size(), 1u);
  EXPECT_EQ(blocks[0].bytes, bytes);
  EXPECT_EQ(blocks[0].uncertain, std::vector<bool>(bytes.size(), false));
}

TEST(TapeDecoder, RecordingThatStopsInsideAProgram) {
  Bytes bytes = SmallProgram();
  std::vector<float> samples = Encode(bytes, 44100);
  samples.resize(samples.size() / 2);
  std::vector<DecodedBlock> blocks = Decode(samples, 44100);
  ASSERT_EQ(blocks.size(), 1u);
  EXPECT_TRUE(blocks[0].cut_short);
  EXPECT_LT(blocks[0].bytes.size(), bytes.size());
  TapeProgram program = CheckBlock(blocks[0]);
  EXPECT_FALSE(program.whole);
  ASSERT_FALSE(program.problems.empty());
  EXPECT_NE(program.problems[0].find("bytes before E_LINE (16"), std::string::npos)
      << program.problems[0];
}

// No program is longer than a 127-code name and 49152 bytes of memory: an
// endless signal comes out in blocks of that size, memory staying flat.
TEST(TapeDecoder, AnEndlessSignalComesInBlocksOfTheLongestProgram) {
  std::vector<float> samples = Encode(Bytes(50000, 0x00), 8000);
  std::vector<DecodedBlock> blocks = Decode(samples, 8000);
  ASSERT_EQ(blocks.size(), 2u);
  EXPECT_EQ(blocks[0].bytes.size(), 49279u);
  EXPECT_TRUE(blocks[0].cut_short);
  EXPECT_EQ(blocks[1].bytes.size(), 721u);
  EXPECT_EQ(blocks[1].bytes, Bytes(721, 0x00));
  EXPECT_LE(blocks[0].end_sample, blocks[1].start_sample);
}

TEST(TapeDecoder, NoiseSilenceAndGarbageGiveNoBlocks) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  std::vector<float> silence(44100 * 3, 0.0f);
  std::vector<float> hiss = zxtest::ApplyTapeChannel(silence, 44100, {.snr_db = 0});
  std::vector<float> hum = zxtest::ApplyTapeChannel(silence, 44100, {.hum = 2});
  std::vector<float> garbage = {nan, inf, -inf, 1e30f, -1e30f, 0.5f, nan};
  std::vector<float> full(44100, 1.0f);
  for (const auto* samples : {&silence, &hiss, &hum, &garbage, &full}) {
    std::vector<DecodedBlock> blocks = Decode(*samples, 44100);
    EXPECT_TRUE(blocks.empty()) << blocks.size();
  }
  // Any rate is taken, however odd.
  for (int rate : {0, -5, 1, 100000000}) {
    Decoder decoder(rate);
    decoder.Feed(garbage);
    decoder.Finish();
    EXPECT_TRUE(decoder.TakeBlocks().empty());
  }
}

TEST(TapeDecoder, BetterChannelPicksTheClearerOne) {
  Bytes bytes = SmallProgram();
  std::vector<float> clean = Encode(bytes, 22050);
  std::vector<float> noisy = zxtest::ApplyTapeChannel(clean, 22050, {.snr_db = -10});
  for (int good : {0, 1}) {
    std::vector<float> stereo(clean.size() * 2);
    for (std::size_t i = 0; i < clean.size(); ++i) {
      stereo[2 * i + static_cast<std::size_t>(good)] = clean[i];
      stereo[2 * i + 1 - static_cast<std::size_t>(good)] = noisy[i];
    }
    EXPECT_EQ(BetterChannel(stereo, 2, 22050), good);
  }
  EXPECT_EQ(BetterChannel(clean, 1, 22050), 0);
  EXPECT_EQ(BetterChannel({}, 2, 22050), 0);
}

// The samples of a PCM WAV file (8-bit unsigned or 16-bit signed, first
// channel), scaled to [-1, 1]; empty when the file is not one.
std::vector<float> WavSamples(const std::string& bytes, int* rate) {
  auto u16 = [&](std::size_t at) {
    return static_cast<unsigned>(static_cast<std::uint8_t>(bytes[at]) |
                                 static_cast<std::uint8_t>(bytes[at + 1]) << 8);
  };
  auto u32 = [&](std::size_t at) { return u16(at) | u16(at + 2) << 16; };
  std::vector<float> samples;
  if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0)
    return samples;
  unsigned channels = 0, bits = 0;
  for (std::size_t at = 12; at + 8 <= bytes.size();) {
    std::size_t size = u32(at + 4);
    std::size_t body = at + 8;
    if (size > bytes.size() - body)
      size = bytes.size() - body;
    if (bytes.compare(at, 4, "fmt ") == 0 && size >= 16) {
      channels = u16(body + 2);
      *rate = static_cast<int>(u32(body + 4));
      bits = u16(body + 14);
    } else if (bytes.compare(at, 4, "data") == 0 && channels > 0 && (bits == 8 || bits == 16)) {
      std::size_t frame = channels * bits / 8;
      for (std::size_t f = body; f + frame <= body + size; f += frame) {
        samples.push_back(bits == 8 ? (static_cast<std::uint8_t>(bytes[f]) - 128) / 128.0f
                                    : static_cast<std::int16_t>(u16(f)) / 32768.0f);
      }
    }
    at = body + size + (size & 1);
  }
  return samples;
}

TEST(TapeDecoder, RealZx80RecordingsGiveTheirPrograms) {
  std::vector<std::string> wavs = zxtest::CorpusFiles("tape/wav");
  if (wavs.empty())
    GTEST_SKIP() << "no corpus";
  std::string expected_dir = std::string(ZX_CORPUS_DIR) + "/tape/expected/";
  for (const std::string& path : wavs) {
    SCOPED_TRACE(path);
    std::optional<std::string> file = zxtest::ReadFile(path);
    ASSERT_TRUE(file.has_value());
    int rate = 0;
    std::vector<float> samples = WavSamples(*file, &rate);
    ASSERT_FALSE(samples.empty());
    std::string stem = path.substr(path.rfind('/') + 1);
    stem = stem.substr(0, stem.size() - 4);
    std::optional<std::string> expected = zxtest::ReadFile(expected_dir + stem + ".00.o");
    ASSERT_TRUE(expected.has_value());
    std::vector<DecodedBlock> blocks = Decode(samples, rate);
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(blocks[0].bytes, zxtest::ToBytes(*expected));
    TapeProgram program = CheckBlock(blocks[0]);
    EXPECT_EQ(program.machine, zx::Machine::kZx80);
    EXPECT_TRUE(program.whole);
    EXPECT_EQ(program.problems, std::vector<std::string>{});
  }
}

// Every program of the corpus, sent and read back, gives its tape bytes
// again: at 11025 Hz for speed, the first of each machine at 44100 Hz too.
TEST(TapeDecoder, EveryCorpusProgramRoundTrips) {
  int programs = 0;
  for (const char* folder : {"zx81", "zx80"}) {
    bool first = true;
    for (const std::string& path : zxtest::CorpusFiles(folder)) {
      SCOPED_TRACE(path);
      std::optional<zx::FileFormat> format = zx::FormatFromName(path);
      if (!format)
        continue;
      std::optional<std::string> file = zxtest::ReadFile(path);
      ASSERT_TRUE(file.has_value());
      Bytes file_bytes = zxtest::ToBytes(*file);
      zx::ProgramFile program = zx::ReadProgramFile(file_bytes, *format);
      zx::Machine machine = zx::MachineOf(*format);
      Bytes name = program.name.empty() ? kName : program.name;
      Bytes bytes;
      try {
        bytes = TapeBytes(machine, name, program.image);
      } catch (const zx::FormatError&) {
        continue;  // not a program a SAVE could send (an empty file)
      }
      for (int rate : first ? std::vector<int>{11025, 44100} : std::vector<int>{11025}) {
        std::vector<DecodedBlock> blocks = Decode(Encode(bytes, rate, nullptr, 0.5), rate);
        ASSERT_EQ(blocks.size(), 1u) << rate;
        EXPECT_EQ(blocks[0].bytes, bytes) << rate;
        EXPECT_EQ(blocks[0].uncertain, std::vector<bool>(bytes.size(), false)) << rate;
        TapeProgram checked = CheckBlock(blocks[0]);
        EXPECT_EQ(checked.machine, machine);
      }
      first = false;
      ++programs;
    }
  }
  if (programs == 0)
    GTEST_SKIP() << "no corpus";
}

}  // namespace
}  // namespace tape

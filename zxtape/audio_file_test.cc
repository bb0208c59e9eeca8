#include "zxtape/audio_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "cli/console.h"
#include "cli/files.h"
#include "testing/test_files.h"
#include "testing/zx81_builder.h"
#include "zxtape/run.h"

namespace zxtape {
namespace {

int Zxtape(const std::vector<std::string>& args, std::string* out = nullptr) {
  zxtest::MemoryOutput o, e;
  const int code = RunZxtape(args, cli::Console::Plain(o.get(), e.get()));
  if (out != nullptr)
    *out = o.Text() + e.Text();
  return code;
}

// The samples of a mono recording, as floats.
std::vector<float> Samples(const std::string& path, int* rate) {
  AudioReader reader;
  std::string error;
  EXPECT_TRUE(reader.Open(path, &error)) << error;
  *rate = reader.rate();
  std::vector<float> all, piece(4096);
  while (const std::size_t n = reader.Read(piece))
    all.insert(all.end(), piece.begin(), piece.begin() + static_cast<long>(n));
  EXPECT_FALSE(reader.failed());
  return all;
}

// Writes `channels` interleaved channels in `format` with libsndfile.
void WriteSound(const std::string& path, int format, int rate, int channels,
                const std::vector<float>& interleaved) {
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = channels;
  info.format = format;
  SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
  ASSERT_NE(f, nullptr) << sf_strerror(nullptr);
  sf_writef_float(f, interleaved.data(), static_cast<sf_count_t>(interleaved.size()) / channels);
  sf_close(f);
}

TEST(AudioFiles, ReadsEveryFormatRateAndTheClearerChannel) {
  zxtest::TempDir dir;
  const std::vector<std::uint8_t> image =
      zxtest::Zx81ProgramImage({{10, "{PRINT} \"FORMATS\""}, {20, "{GOTO} [10]"}});
  const std::string program = dir.Write("formats.p", image);
  struct Case {
    const char* name;
    int rate;
    int format;
    int signal_channel;  // -1: mono
  };
  const std::vector<Case> cases = {
      {"8k.wav", 8000, SF_FORMAT_WAV | SF_FORMAT_PCM_16, -1},
      {"float.wav", 22050, SF_FORMAT_WAV | SF_FORMAT_FLOAT, -1},
      {"24.flac", 44100, SF_FORMAT_FLAC | SF_FORMAT_PCM_24, -1},
      {"left.aiff", 44100, SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 0},
      {"right.wav", 48000, SF_FORMAT_WAV | SF_FORMAT_PCM_24, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string clean = dir.Path("clean.wav");
    unlink(clean.c_str());
    ASSERT_EQ(Zxtape({"write", program, "-o", clean, "--rate", std::to_string(c.rate)}), 0);
    int rate = 0;
    const std::vector<float> mono = Samples(clean, &rate);
    ASSERT_EQ(rate, c.rate);
    std::vector<float> samples;
    const int channels = c.signal_channel < 0 ? 1 : 2;
    std::uint32_t seed = 7;
    for (float s : mono) {
      for (int ch = 0; ch < channels; ++ch) {
        seed = seed * 1664525u + 1013904223u;
        // The other channel: hiss as loud as the pulses.
        const float hiss = (static_cast<float>(seed >> 8) / 16777216.0f - 0.5f) * 0.8f;
        samples.push_back(c.signal_channel < 0 || ch == c.signal_channel ? s : hiss);
      }
    }
    const std::string path = dir.Path(c.name);
    WriteSound(path, c.format, c.rate, channels, samples);
    const std::string out = dir.Path(std::string(c.name) + ".out");
    ASSERT_EQ(mkdir(out.c_str(), 0777), 0);
    std::string report;
    EXPECT_EQ(Zxtape({"read", path, "-o", out}, &report), 0) << report;
    EXPECT_TRUE(zxtest::ReadFile(out + "/FORMATS.p") == zxtest::ToText(image)) << report;
    if (channels == 2) {
      EXPECT_NE(
          report.find("  reading channel " + std::to_string(c.signal_channel + 1) + " of 2\n"),
          std::string::npos)
          << report;
    }
  }
}

TEST(AudioFiles, WavWriterFailsOnAFullDevice) {
  for (const int bits : {kWavBits16, kWavBits8}) {
    for (const bool raw : {false, true}) {
      SCOPED_TRACE(std::to_string(bits) + (raw ? " bits, raw" : " bits, float"));
      const cli::UniqueFd fd(open("/dev/full", O_WRONLY | O_CLOEXEC));
      ASSERT_TRUE(fd.valid());
      WavWriter writer;
      std::string error;
      const bool opened = writer.Open(fd.get(), 44100, bits, &error);
      if (opened) {
        if (raw) {
          const std::vector<std::uint8_t> bytes(1 << 21, 0x40);
          EXPECT_FALSE(writer.WritePcm(bytes));
        } else {
          const std::vector<float> samples(1 << 21, 0.25f);
          writer.Write(samples);
        }
        EXPECT_FALSE(writer.Close(&error));
      }
      EXPECT_EQ(error, "No space left on device");
    }
  }
}

}  // namespace
}  // namespace zxtape

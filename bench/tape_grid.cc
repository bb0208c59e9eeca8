// The tape decoder's recovery rate over worn-tape conditions: real programs
// (the corpus) sent through the encoder, the worn-tape channel and the
// decoder, for a grid of noise, speed and wow and for the other
// impairments one by one. Prints Markdown tables: in each cell the programs
// read back (every byte sure and the bytes sent) out of those tried, and a
// "!" for any read wrong without a sign: all bytes sure, as many as sent,
// yet other bytes, or passed as whole by the check with other bytes (that
// must never show).
//
//   tape_grid [--programs N] [--rate HZ] [--threads N] [--quick] [--verbose]
//             [--only SNR SPEED WOW]
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tape/decoder.h"
#include "tape/programs.h"
#include "tape/signal.h"
#include "testing/run_program.h"
#include "testing/tape_channel.h"
#include "testing/test_files.h"
#include "zx/program_file.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Set by --verbose: each program's blocks and problems on stderr.
bool g_verbose = false;
// Set by --only SNR SPEED WOW: that one condition.
bool g_only = false;
double g_snr = 0, g_speed = 1, g_wow = 0;

struct Program {
  std::string name;
  Bytes tape_bytes;
};

struct Outcome {
  int whole = 0;     // read back: every byte sure, the bytes sent
  int false_ok = 0;  // wrong bytes marked sure
  int tried = 0;
};

// The corpus programs, every `step`th, as the bytes SAVE sends.
std::vector<Program> LoadPrograms(std::size_t limit) {
  std::vector<Program> all;
  const Bytes name = {57, 38, 53, 42 + 128};
  for (const char* folder : {"zx81", "zx80"}) {
    for (const std::string& path : zxtest::CorpusFiles(folder)) {
      std::optional<zx::FileFormat> format = zx::FormatFromName(path);
      std::optional<std::string> file = zxtest::ReadFile(path);
      if (!format || !file)
        continue;
      try {
        Bytes bytes = zxtest::ToBytes(*file);
        zx::ProgramFile program = zx::ReadProgramFile(bytes, *format);
        all.push_back({path.substr(path.rfind('/') + 1),
                       tape::TapeBytes(zx::MachineOf(*format),
                                       program.name.empty() ? name : program.name, program.image)});
      } catch (const zx::FormatError&) {
      }
    }
  }
  if (all.size() <= limit)
    return all;
  std::vector<Program> some;
  for (std::size_t i = 0; i < limit; ++i)
    some.push_back(all[i * all.size() / limit]);
  return some;
}

// One program through one channel: whole and identical, or not.
int TryOne(const Program& program, const zxtest::TapeChannel& channel, int rate, bool* false_ok) {
  std::vector<float> clean;
  tape::EncodeOptions options;
  options.rate = rate;
  options.leader_seconds = 1.0;
  options.gap_seconds = 0.5;
  tape::Encoder encoder(options, [&](std::span<const float> piece) {
    clean.insert(clean.end(), piece.begin(), piece.end());
    return true;
  });
  encoder.Program(program.tape_bytes);
  std::vector<float> worn = zxtest::ApplyTapeChannel(clean, rate, channel);
  tape::Decoder decoder(rate);
  decoder.Feed(worn);
  decoder.Finish();
  std::vector<tape::DecodedBlock> blocks = decoder.TakeBlocks();
  if (g_verbose) {
    std::string line = program.name + " (seed " + std::to_string(channel.seed) +
                       "): " + std::to_string(blocks.size()) + " blocks";
    for (const tape::DecodedBlock& block : blocks) {
      tape::TapeProgram checked = tape::CheckBlock(block);
      line += "; " + std::to_string(block.bytes.size()) + " bytes";
      for (const std::string& p : checked.problems)
        line += ", " + p;
    }
    std::fprintf(stderr, "%s\n", line.c_str());
  }
  // Read back: every byte sure and the bytes those sent. Wrong without a
  // sign: every byte sure and as many as sent, yet other bytes, or a check
  // that passes a program with other bytes.
  int read = 0;
  for (const tape::DecodedBlock& block : blocks) {
    bool all_sure =
        std::none_of(block.uncertain.begin(), block.uncertain.end(), [](bool u) { return u; });
    if (all_sure && block.bytes == program.tape_bytes)
      read = 1;
    else if (all_sure && block.bytes.size() == program.tape_bytes.size())
      *false_ok = true;
    tape::TapeProgram checked = tape::CheckBlock(block);
    Bytes got = checked.name;
    got.insert(got.end(), checked.image.begin(), checked.image.end());
    if (checked.whole && got != program.tape_bytes)
      *false_ok = true;
  }
  return read;
}

Outcome Run(const std::vector<Program>& programs, zxtest::TapeChannel channel, int rate,
            int threads) {
  std::atomic<int> whole{0}, false_ok{0};
  std::atomic<std::size_t> next{0};
  std::vector<std::thread> pool;
  for (int t = 0; t < threads; ++t) {
    pool.emplace_back([&] {
      for (std::size_t i; (i = next++) < programs.size();) {
        zxtest::TapeChannel c = channel;
        c.seed = 1000 + i;
        bool wrong = false;
        whole += TryOne(programs[i], c, rate, &wrong);
        if (wrong)
          ++false_ok;
      }
    });
  }
  for (std::thread& t : pool)
    t.join();
  return {whole.load(), false_ok.load(), static_cast<int>(programs.size())};
}

std::string Cell(const Outcome& o) {
  std::string cell = std::to_string(o.whole) + "/" + std::to_string(o.tried);
  if (o.false_ok)
    cell += " !" + std::to_string(o.false_ok);
  return cell;
}

}  // namespace

int main(int argc, char** argv) {
  std::size_t limit = 12;
  int rate = 44100, threads = 4;
  bool quick = false;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--programs") && i + 1 < argc) {
      limit = static_cast<std::size_t>(std::atoi(argv[++i]));
    } else if (!std::strcmp(argv[i], "--rate") && i + 1 < argc) {
      rate = std::atoi(argv[++i]);
    } else if (!std::strcmp(argv[i], "--threads") && i + 1 < argc) {
      threads = std::max(1, std::atoi(argv[++i]));
    } else if (!std::strcmp(argv[i], "--only") && i + 3 < argc) {
      g_only = true;
      g_snr = std::atof(argv[++i]);
      g_speed = std::atof(argv[++i]);
      g_wow = std::atof(argv[++i]);
    } else if (!std::strcmp(argv[i], "--verbose")) {
      g_verbose = true;
    } else if (!std::strcmp(argv[i], "--quick")) {
      quick = true;
    } else {
      std::fprintf(
          stderr,
          "usage: tape_grid [--programs N] [--rate HZ] [--threads N] [--quick] [--verbose] "
          "[--only SNR SPEED WOW]\n");
      return 2;
    }
  }
  std::vector<Program> programs = LoadPrograms(limit);
  if (programs.empty()) {
    std::fprintf(stderr, "tape_grid: no corpus programs\n");
    return 1;
  }
  std::size_t bytes = 0;
  for (const Program& p : programs)
    bytes += p.tape_bytes.size();
  std::printf("%zu programs (%zu to %zu bytes, %zu in all), %d Hz\n\n", programs.size(),
              std::min_element(programs.begin(), programs.end(),
                               [](const Program& a, const Program& b) {
                                 return a.tape_bytes.size() < b.tape_bytes.size();
                               })
                  ->tape_bytes.size(),
              std::max_element(programs.begin(), programs.end(),
                               [](const Program& a, const Program& b) {
                                 return a.tape_bytes.size() < b.tape_bytes.size();
                               })
                  ->tape_bytes.size(),
              bytes, rate);

  if (g_only) {
    std::printf("%s\n", Cell(Run(programs, {.speed = g_speed, .wow = g_wow, .snr_db = g_snr}, rate,
                                 threads))
                            .c_str());
    return 0;
  }
  const double snrs[] = {30, 20, 15, 10, 8, 6, 3};
  const double speeds[] = {0.85, 0.90, 1.0, 1.10, 1.15};
  const double wows[] = {0, 0.005, 0.01, 0.02};

  std::printf("SNR (dB) by speed, no wow\n\n| SNR |");
  for (double s : speeds)
    std::printf(" %+.0f %% |", (s - 1) * 100);
  std::printf("\n|---|");
  for (std::size_t i = 0; i < std::size(speeds); ++i)
    std::printf("---|");
  std::printf("\n");
  for (double snr : snrs) {
    std::printf("| %.0f |", snr);
    for (double s : speeds) {
      std::printf(" %s |", Cell(Run(programs, {.speed = s, .snr_db = snr}, rate, threads)).c_str());
      std::fflush(stdout);
    }
    std::printf("\n");
  }

  std::printf("\nSNR (dB) by wow (0.5 Hz), speed -10 %% and +10 %%\n\n| SNR |");
  for (double w : wows)
    std::printf(" %.1f %% slow | %.1f %% fast |", w * 100, w * 100);
  std::printf("\n|---|");
  for (std::size_t i = 0; i < 2 * std::size(wows); ++i)
    std::printf("---|");
  std::printf("\n");
  for (double snr : snrs) {
    if (quick && snr > 10)
      continue;
    std::printf("| %.0f |", snr);
    for (double w : wows) {
      for (double s : {0.9, 1.1}) {
        std::printf(
            " %s |",
            Cell(Run(programs, {.speed = s, .wow = w, .snr_db = snr}, rate, threads)).c_str());
        std::fflush(stdout);
      }
    }
    std::printf("\n");
  }

  struct Named {
    const char* what;
    zxtest::TapeChannel channel;
  };
  const Named others[] = {
      {"high-pass 500 Hz", {.low_cut_hz = 500}},
      {"high-pass 2 kHz (spike pairs)", {.low_cut_hz = 2000}},
      {"high-pass 4 kHz", {.low_cut_hz = 4000}},
      {"low-pass 3 kHz", {.high_cut_hz = 3000}},
      {"low-pass 2 kHz", {.high_cut_hz = 2000}},
      {"low-pass 1.5 kHz", {.high_cut_hz = 1500}},
      {"low-pass 1 kHz", {.high_cut_hz = 1000}},
      {"band 400-2500 Hz, 15 dB", {.low_cut_hz = 400, .high_cut_hz = 2500, .snr_db = 15}},
      {"flutter 0.5 % at 10 Hz", {.flutter = 0.005}},
      {"flutter 2 % at 10 Hz", {.flutter = 0.02}},
      {"wow 5 %", {.wow = 0.05}},
      {"hum 1x pulse level", {.hum = 1}},
      {"hum 1x, 60 Hz", {.hum = 1, .hum_hz = 60}},
      {"hum 1x, 10 dB", {.hum = 1, .snr_db = 10}},
      {"DC 0.5x + drift 0.5x", {.dc = 0.5, .dc_drift = 0.5}},
      {"fading to 50 % at 0.3 Hz", {.fade = 0.5}},
      {"fading to 10 % at 2 Hz", {.fade = 0.9, .fade_hz = 2}},
      {"fading to 30 %, 20 dB", {.fade = 0.7, .fade_hz = 2, .snr_db = 20}},
      {"fading to 10 %, 15 dB", {.fade = 0.9, .fade_hz = 2, .snr_db = 15}},
      {"clipped at 50 %", {.clip = 0.5}},
      {"clipped at 5 %", {.clip = 0.05}},
      {"clipped at 20 %, 20 dB", {.snr_db = 20, .clip = 0.2}},
      {"inverted, 10 dB", {.snr_db = 10, .inverted = true}},
      {"dropouts 1 ms every 10 s", {.dropout_every_s = 10, .dropout_ms = 1}},
      {"dropouts 3 ms every 10 s", {.dropout_every_s = 10, .dropout_ms = 3}},
      {"dropouts 10 ms every 10 s", {.dropout_every_s = 10, .dropout_ms = 10}},
      {"dropouts 50 % deep, 5 ms every 5 s",
       {.dropout_every_s = 5, .dropout_ms = 5, .dropout_depth = 0.5}},
      {"10 dB, -10 %, 0.5 % wow", {.speed = 0.9, .wow = 0.005, .snr_db = 10}},
      {"10 dB, +10 %, 0.5 % wow", {.speed = 1.1, .wow = 0.005, .snr_db = 10}},
      {"worn: 15 dB, +5 %, 1 % wow, band 300-3500 Hz, hum, fade 50 %",
       {.speed = 1.05,
        .wow = 0.01,
        .low_cut_hz = 300,
        .high_cut_hz = 3500,
        .fade = 0.5,
        .hum = 0.5,
        .snr_db = 15}},
  };
  std::printf(
      "\nOther impairments, one by one (nominal speed, no noise unless given)\n\n| condition | "
      "whole |\n|---|---|\n");
  for (const Named& n : others) {
    std::printf("| %s | %s |\n", n.what, Cell(Run(programs, n.channel, rate, threads)).c_str());
    std::fflush(stdout);
  }
  return 0;
}

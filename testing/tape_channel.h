// Test helper: a worn cassette between the encoder and the decoder. Takes a
// clean signal and gives it what tape and recorder do to it: speed error,
// wow and flutter, band-limiting, fading, dropouts, hum, DC, hiss, inverted
// polarity and clipping. Seeded and deterministic: the same options give the
// same samples.
#ifndef TESTING_TAPE_CHANNEL_H_
#define TESTING_TAPE_CHANNEL_H_

#include <cstdint>
#include <limits>
#include <span>
#include <vector>

namespace zxtest {

struct TapeChannel {
  std::uint64_t seed = 1;
  // The clean signal's pulse level (the encoder's), the reference of every
  // level below.
  double pulse_level = 0.5;
  // Playback speed: 1.1 plays 10 % fast (everything 1/1.1 as long).
  double speed = 1.0;
  // Speed wobble as a fraction of the speed: slow (wow) and fast (flutter).
  double wow = 0, wow_hz = 0.5;
  double flutter = 0, flutter_hz = 10;
  // Corners of the band the recorder passes: a 2nd-order high-pass and
  // low-pass (0: none).
  double low_cut_hz = 0;
  double high_cut_hz = 0;
  // Level wobble: the gain swings between 1 - fade and 1 at fade_hz.
  double fade = 0, fade_hz = 0.3;
  // Dropouts: `dropout_ms` long, on average every `dropout_every_s` seconds
  // (0: none), the level falling by `dropout_depth` (1: to nothing).
  double dropout_every_s = 0, dropout_ms = 0, dropout_depth = 1;
  // Mains hum (fundamental and 3rd harmonic at a third of it) and DC: an
  // offset plus a slow drift swinging by `dc_drift` at 0.2 Hz; relative to
  // the pulse level.
  double hum = 0, hum_hz = 50;
  double dc = 0, dc_drift = 0;
  // White noise: the ratio of the pulse trains' power, (pulse_level / 2)^2,
  // to the noise's power over the whole band, in dB (infinity: none).
  double snr_db = std::numeric_limits<double>::infinity();
  bool inverted = false;
  // Clipping at this fraction of the pulse level (0: none).
  double clip = 0;
};

// The signal `clean` (at `rate` samples per second) after the channel.
std::vector<float> ApplyTapeChannel(std::span<const float> clean, int rate,
                                    const TapeChannel& channel);

// Positions of the channel's dropouts, in seconds of the output, as
// ApplyTapeChannel places them for this input length.
std::vector<double> TapeChannelDropouts(std::size_t clean_samples, int rate,
                                        const TapeChannel& channel);

}  // namespace zxtest

#endif  // TESTING_TAPE_CHANNEL_H_

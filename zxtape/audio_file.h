// The edges where zxtape meets sound files, through libsndfile: a reader
// that hands out a recording in pieces (any format libsndfile reads), and a
// WAV writer over a descriptor that notices every failed write.
#ifndef ZXTAPE_AUDIO_FILE_H_
#define ZXTAPE_AUDIO_FILE_H_

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

typedef struct sf_private_tag SNDFILE;

namespace zxtape {

// A recording open for reading. The frames are read in pieces; nothing is
// taken from the header's length but what the reads return.
class AudioReader {
 public:
  AudioReader() = default;
  ~AudioReader();
  AudioReader(const AudioReader&) = delete;
  AudioReader& operator=(const AudioReader&) = delete;

  // Opens `path`. False with libsndfile's reason in `*error` when it is no
  // sound file libsndfile reads.
  bool Open(const std::string& path, std::string* error);

  int rate() const { return rate_; }
  int channels() const { return channels_; }
  // The frames the header gives (only for progress; may be wrong).
  std::int64_t frames() const { return frames_; }
  // "WAV, 16-bit, 44100 Hz, mono": what the file is, for the report.
  const std::string& description() const { return description_; }

  // Reads up to interleaved.size() / channels() frames, as floats in
  // [-1, 1]. The frames read: 0 at the end of the file or on an error
  // (then failed() is true).
  std::size_t Read(std::span<float> interleaved);
  bool failed() const { return failed_; }

 private:
  SNDFILE* file_ = nullptr;
  int rate_ = 0;
  int channels_ = 0;
  std::int64_t frames_ = 0;
  std::string description_;
  bool failed_ = false;
};

// Sample sizes a written WAV takes.
inline constexpr int kWavBits8 = 8;
inline constexpr int kWavBits16 = 16;

// A mono PCM WAV written to a descriptor the caller owns (and closes).
class WavWriter {
 public:
  WavWriter() = default;
  ~WavWriter();
  WavWriter(const WavWriter&) = delete;
  WavWriter& operator=(const WavWriter&) = delete;

  // Starts the file: `bits` is kWavBits8 or kWavBits16. False with the
  // reason in `*error`.
  bool Open(int fd, int rate, int bits, std::string* error);
  // Writes samples in [-1, 1]; false once any write failed.
  bool Write(std::span<const float> samples);
  // Writes whole samples already in the file's form (little-endian signed
  // 16-bit or unsigned 8-bit, as `bits` gave): the bytes go to the
  // descriptor as they are. False once any write failed.
  bool WritePcm(std::span<const std::uint8_t> bytes);
  // Where the samples begin in the file (the header's length), once open.
  std::uint64_t data_offset() const { return data_offset_; }
  // Finishes the header. False when it or any write before failed, with the
  // reason in `*error`.
  bool Close(std::string* error);

  // For the virtual I/O callbacks: the descriptor, the bytes held back, and
  // the buffer they go through (a piece of a buffer's size or more, with
  // nothing held back, goes straight to the descriptor).
  int fd() const { return fd_; }
  std::size_t buffered() const { return buffer_.size(); }
  void Buffer(const char* bytes, std::size_t count);
  void FlushBuffer();
  void set_write_error(int error) {
    if (write_error_ == 0)
      write_error_ = error;
  }

 private:
  // Writes go out in pieces of this size.
  static constexpr std::size_t kBufferSize = 1 << 20;
  SNDFILE* file_ = nullptr;
  int fd_ = -1;
  int bytes_per_sample_ = 2;
  std::uint64_t data_offset_ = 0;
  int write_error_ = 0;
  std::vector<char> buffer_;
};

}  // namespace zxtape

#endif  // ZXTAPE_AUDIO_FILE_H_

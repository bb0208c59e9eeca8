#include "zxtape/audio_file.h"

#include <sndfile.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "cli/files.h"

namespace zxtape {

AudioReader::~AudioReader() {
  if (file_ != nullptr)
    sf_close(file_);
}

bool AudioReader::Open(const std::string& path, std::string* error) {
  SF_INFO info{};
  file_ = sf_open(path.c_str(), SFM_READ, &info);
  if (file_ == nullptr) {
    if (error != nullptr)
      *error = sf_strerror(nullptr);
    return false;
  }
  if (info.channels < 1 || info.samplerate < 1) {
    if (error != nullptr)
      *error = "it gives no channels or no sample rate";
    return false;
  }
  rate_ = info.samplerate;
  channels_ = info.channels;
  frames_ = info.frames;
  SF_FORMAT_INFO major{};
  major.format = info.format & SF_FORMAT_TYPEMASK;
  sf_command(nullptr, SFC_GET_FORMAT_INFO, &major, sizeof major);
  SF_FORMAT_INFO sub{};
  sub.format = info.format & SF_FORMAT_SUBMASK;
  sf_command(nullptr, SFC_GET_FORMAT_INFO, &sub, sizeof sub);
  description_ = std::string(major.name != nullptr ? major.name : "sound file") + ", " +
                 (sub.name != nullptr ? sub.name : "samples") + ", " + std::to_string(rate_) +
                 " Hz, " +
                 (channels_ == 1   ? std::string("mono")
                  : channels_ == 2 ? std::string("stereo")
                                   : std::to_string(channels_) + " channels");
  // Integer samples come out scaled to [-1, 1].
  sf_command(file_, SFC_SET_NORM_FLOAT, nullptr, SF_TRUE);
  return true;
}

std::size_t AudioReader::Read(std::span<float> interleaved) {
  if (file_ == nullptr || failed_)
    return 0;
  const sf_count_t want = static_cast<sf_count_t>(interleaved.size()) / channels_;
  const sf_count_t got = sf_readf_float(file_, interleaved.data(), want);
  if (got <= 0) {
    if (sf_error(file_) != SF_ERR_NO_ERROR)
      failed_ = true;
    return 0;
  }
  return static_cast<std::size_t>(got);
}

namespace {

// libsndfile's I/O over the writer's descriptor, through the writer's
// buffer (libsndfile writes in small pieces): every failed write is kept,
// so that a full disk cannot pass for a written file. Any call but a write
// flushes the buffer first.
sf_count_t VioLength(void* user) {
  auto* writer = static_cast<WavWriter*>(user);
  writer->FlushBuffer();
  const int fd = writer->fd();
  const off_t here = lseek(fd, 0, SEEK_CUR);
  if (here < 0)
    return 0;
  const off_t end = lseek(fd, 0, SEEK_END);
  lseek(fd, here, SEEK_SET);
  return end < 0 ? 0 : end;
}
sf_count_t VioSeek(sf_count_t offset, int whence, void* user) {
  auto* writer = static_cast<WavWriter*>(user);
  writer->FlushBuffer();
  return lseek(writer->fd(), static_cast<off_t>(offset), whence);
}
sf_count_t VioRead(void* ptr, sf_count_t count, void* user) {
  auto* writer = static_cast<WavWriter*>(user);
  writer->FlushBuffer();
  const ssize_t got = read(writer->fd(), ptr, static_cast<size_t>(count));
  return got < 0 ? 0 : got;
}
sf_count_t VioWrite(const void* ptr, sf_count_t count, void* user) {
  static_cast<WavWriter*>(user)->Buffer(static_cast<const char*>(ptr),
                                        static_cast<std::size_t>(count));
  return count;
}
sf_count_t VioTell(void* user) {
  auto* writer = static_cast<WavWriter*>(user);
  const off_t here = lseek(writer->fd(), 0, SEEK_CUR);
  return here < 0 ? here : here + static_cast<sf_count_t>(writer->buffered());
}

SF_VIRTUAL_IO kVio = {VioLength, VioSeek, VioRead, VioWrite, VioTell};

}  // namespace

WavWriter::~WavWriter() {
  if (file_ != nullptr)
    sf_close(file_);
}

bool WavWriter::Open(int fd, int rate, int bits, std::string* error) {
  fd_ = fd;
  bytes_per_sample_ = bits == kWavBits8 ? 1 : 2;
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = 1;
  info.format = SF_FORMAT_WAV | (bits == kWavBits8 ? SF_FORMAT_PCM_U8 : SF_FORMAT_PCM_16);
  file_ = sf_open_virtual(&kVio, SFM_WRITE, &info, this);
  FlushBuffer();
  if (file_ == nullptr) {
    if (error != nullptr) {
      *error = write_error_ != 0 ? std::strerror(write_error_) : sf_strerror(nullptr);
    }
    return false;
  }
  if (write_error_ != 0) {
    if (error != nullptr)
      *error = std::strerror(write_error_);
    return false;
  }
  const off_t here = lseek(fd_, 0, SEEK_CUR);
  data_offset_ = here < 0 ? 0 : static_cast<std::uint64_t>(here);
  return true;
}

bool WavWriter::Write(std::span<const float> samples) {
  if (file_ == nullptr || write_error_ != 0)
    return false;
  const sf_count_t put =
      sf_write_float(file_, samples.data(), static_cast<sf_count_t>(samples.size()));
  if (put != static_cast<sf_count_t>(samples.size()) && write_error_ == 0)
    write_error_ = EIO;
  return write_error_ == 0;
}

bool WavWriter::WritePcm(std::span<const std::uint8_t> bytes) {
  if (file_ == nullptr || write_error_ != 0)
    return false;
  if (bytes.size() % static_cast<std::size_t>(bytes_per_sample_) != 0) {
    set_write_error(EINVAL);
    return false;
  }
  const sf_count_t put = sf_write_raw(file_, bytes.data(), static_cast<sf_count_t>(bytes.size()));
  if (put != static_cast<sf_count_t>(bytes.size()) && write_error_ == 0)
    write_error_ = EIO;
  return write_error_ == 0;
}

void WavWriter::Buffer(const char* bytes, std::size_t count) {
  if (write_error_ != 0)
    return;
  if (buffer_.empty() && count >= kBufferSize) {
    if (!cli::WriteAll(fd_, std::span<const std::uint8_t>(
                                reinterpret_cast<const std::uint8_t*>(bytes), count))) {
      set_write_error(errno);
    }
    return;
  }
  buffer_.insert(buffer_.end(), bytes, bytes + count);
  if (buffer_.size() >= kBufferSize)
    FlushBuffer();
}

void WavWriter::FlushBuffer() {
  if (!buffer_.empty() && write_error_ == 0 &&
      !cli::WriteAll(
          fd_, std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(buffer_.data()),
                                             buffer_.size()))) {
    set_write_error(errno);
  }
  buffer_.clear();
}

bool WavWriter::Close(std::string* error) {
  int closed = 0;
  if (file_ != nullptr) {
    closed = sf_close(file_);
    file_ = nullptr;
  }
  FlushBuffer();
  if (write_error_ != 0 || closed != 0) {
    if (error != nullptr) {
      *error = write_error_ != 0 ? std::strerror(write_error_) : sf_error_number(closed);
    }
    return false;
  }
  return true;
}

}  // namespace zxtape

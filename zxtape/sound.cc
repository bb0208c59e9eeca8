#include "zxtape/sound.h"

#include <pulse/error.h>
#include <pulse/simple.h>

#include <cstdint>

namespace zxtape {

SoundOutput::~SoundOutput() {
  if (stream_ != nullptr)
    pa_simple_free(stream_);
}

bool SoundOutput::Open(const std::string& device, int rate, std::string* error) {
  pa_sample_spec spec{};
  spec.format = PA_SAMPLE_FLOAT32NE;
  spec.rate = static_cast<std::uint32_t>(rate);
  spec.channels = 1;
  int code = 0;
  stream_ = pa_simple_new(nullptr, "zxtape", PA_STREAM_PLAYBACK,
                          device.empty() ? nullptr : device.c_str(), "ZX81 tape", &spec, nullptr,
                          nullptr, &code);
  if (stream_ == nullptr) {
    if (error != nullptr)
      *error = pa_strerror(code);
    return false;
  }
  return true;
}

bool SoundOutput::Write(std::span<const float> samples, std::string* error) {
  int code = 0;
  if (pa_simple_write(stream_, samples.data(), samples.size_bytes(), &code) < 0) {
    if (error != nullptr)
      *error = pa_strerror(code);
    return false;
  }
  return true;
}

std::uint64_t SoundOutput::LatencyMicroseconds() {
  int code = 0;
  const pa_usec_t latency = pa_simple_get_latency(stream_, &code);
  return latency == static_cast<pa_usec_t>(-1) ? 0 : latency;
}

bool SoundOutput::Drain(std::string* error) {
  int code = 0;
  if (pa_simple_drain(stream_, &code) < 0) {
    if (error != nullptr)
      *error = pa_strerror(code);
    return false;
  }
  return true;
}

}  // namespace zxtape

#include "zxtape/sound.h"

#include <dlfcn.h>
#include <pulse/error.h>
#include <pulse/simple.h>

#include <cstdint>

namespace zxtape {

// PulseAudio's simple API, loaded when a stream is opened: the other
// commands never load the sound server's libraries (and their start costs
// nothing for them).
struct SoundOutput::Library {
  decltype(&pa_simple_new) simple_new = nullptr;
  decltype(&pa_simple_write) simple_write = nullptr;
  decltype(&pa_simple_drain) simple_drain = nullptr;
  decltype(&pa_simple_get_latency) simple_get_latency = nullptr;
  decltype(&pa_simple_free) simple_free = nullptr;
  decltype(&pa_strerror) strerror = nullptr;
};

namespace {

// The library file the simple API lives in.
constexpr char kSimpleLibrary[] = "libpulse-simple.so.0";

template <typename F>
bool Find(void* handle, const char* name, F& f) {
  f = reinterpret_cast<F>(dlsym(handle, name));
  return f != nullptr;
}

}  // namespace

void SoundOutput::CloseLibrary::operator()(void* handle) const {
  dlclose(handle);
}

SoundOutput::SoundOutput() = default;

SoundOutput::~SoundOutput() {
  if (stream_ != nullptr)
    api_->simple_free(stream_);
}

bool SoundOutput::Load(std::string* error) {
  handle_.reset(dlopen(kSimpleLibrary, RTLD_NOW | RTLD_LOCAL));
  if (handle_ == nullptr) {
    if (error != nullptr)
      *error = std::string("cannot load ") + kSimpleLibrary + " (PulseAudio's client library)";
    return false;
  }
  auto api = std::make_unique<Library>();
  void* h = handle_.get();
  if (!Find(h, "pa_simple_new", api->simple_new) ||
      !Find(h, "pa_simple_write", api->simple_write) ||
      !Find(h, "pa_simple_drain", api->simple_drain) ||
      !Find(h, "pa_simple_get_latency", api->simple_get_latency) ||
      !Find(h, "pa_simple_free", api->simple_free) || !Find(h, "pa_strerror", api->strerror)) {
    if (error != nullptr)
      *error = std::string(kSimpleLibrary) + " lacks a function of the simple API";
    return false;
  }
  api_ = std::move(api);
  return true;
}

bool SoundOutput::Open(const std::string& device, int rate, std::string* error) {
  if (!Load(error))
    return false;
  pa_sample_spec spec{};
  spec.format = PA_SAMPLE_FLOAT32NE;
  spec.rate = static_cast<std::uint32_t>(rate);
  spec.channels = 1;
  int code = 0;
  stream_ = api_->simple_new(nullptr, "zxtape", PA_STREAM_PLAYBACK,
                             device.empty() ? nullptr : device.c_str(), "ZX81 tape", &spec, nullptr,
                             nullptr, &code);
  if (stream_ == nullptr) {
    if (error != nullptr)
      *error = api_->strerror(code);
    return false;
  }
  return true;
}

bool SoundOutput::Write(std::span<const float> samples, std::string* error) {
  int code = 0;
  if (api_->simple_write(stream_, samples.data(), samples.size_bytes(), &code) < 0) {
    if (error != nullptr)
      *error = api_->strerror(code);
    return false;
  }
  return true;
}

std::uint64_t SoundOutput::LatencyMicroseconds() {
  int code = 0;
  const pa_usec_t latency = api_->simple_get_latency(stream_, &code);
  return latency == static_cast<pa_usec_t>(-1) ? 0 : latency;
}

bool SoundOutput::Drain(std::string* error) {
  int code = 0;
  if (api_->simple_drain(stream_, &code) < 0) {
    if (error != nullptr)
      *error = api_->strerror(code);
    return false;
  }
  return true;
}

}  // namespace zxtape

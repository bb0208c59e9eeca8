// The edge where zxtape meets the sound card: a playback stream through
// PulseAudio's simple API, mono float samples. The client library is loaded
// when a stream is opened, so that the commands that play nothing never
// load it.
#ifndef ZXTAPE_SOUND_H_
#define ZXTAPE_SOUND_H_

#include <cstdint>
#include <memory>
#include <span>
#include <string>

typedef struct pa_simple pa_simple;

namespace zxtape {

class SoundOutput {
 public:
  SoundOutput();
  // Closes the stream (without waiting for what is still queued).
  ~SoundOutput();
  SoundOutput(const SoundOutput&) = delete;
  SoundOutput& operator=(const SoundOutput&) = delete;

  // Connects to the sound server (PULSE_SERVER, else the default) and opens
  // a playback stream on `device` (a sink's name; empty: the default sink).
  // False with the server's reason in `*error` (or that the client library
  // is not installed). The other calls need an open stream.
  bool Open(const std::string& device, int rate, std::string* error);
  // Queues samples in [-1, 1]; blocks while the server's buffer is full.
  bool Write(std::span<const float> samples, std::string* error);
  // How long what is queued takes to play, in microseconds (0 when the
  // server does not say).
  std::uint64_t LatencyMicroseconds();
  // Waits until everything queued has been played.
  bool Drain(std::string* error);

 private:
  struct Library;
  struct CloseLibrary {
    void operator()(void* handle) const;
  };
  // Loads the client library and finds its functions.
  bool Load(std::string* error);

  // The stream is freed before the library goes (members go in reverse).
  std::unique_ptr<void, CloseLibrary> handle_;
  std::unique_ptr<Library> api_;
  pa_simple* stream_ = nullptr;
};

}  // namespace zxtape

#endif  // ZXTAPE_SOUND_H_

// The DOS stand-in's buffered files, through which tamsel reads and writes:
// a file of any length made from the fuzz bytes (up to four buffer blocks, across
// their edges) is read back with a mix of FGetC, Read and FileReader
// runs, and written with a mix of FPutC, Write and FileWriter runs, the mix
// and the counts drawn from the fuzz bytes. Every byte must come back in
// order, the end must be reported once and as the end (IoErr 0), and the
// written file must hold exactly the bytes.
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "platform/dos/dos.h"

namespace {

// A small deterministic generator for the mix.
class Mix {
 public:
  explicit Mix(std::uint64_t seed) : state_(seed | 1) {}
  std::uint64_t Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 7;
    state_ ^= state_ << 17;
    return state_;
  }
  std::size_t Below(std::size_t n) { return n == 0 ? 0 : Next() % n; }

 private:
  std::uint64_t state_;
};

// A file in memory with a name the DOS layer can open.
class MemoryFile {
 public:
  MemoryFile() : fd_(memfd_create("dos-fuzz", 0)) { FUZZ_CHECK(fd_ >= 0); }
  ~MemoryFile() { close(fd_); }
  std::string name() const { return "/proc/self/fd/" + std::to_string(fd_); }
  void Fill(const std::string& bytes) {
    FUZZ_CHECK(ftruncate(fd_, 0) == 0);
    FUZZ_CHECK(pwrite(fd_, bytes.data(), bytes.size(), 0) == static_cast<ssize_t>(bytes.size()));
  }
  std::string Bytes() const {
    std::string bytes(static_cast<std::size_t>(lseek(fd_, 0, SEEK_END)), '\0');
    FUZZ_CHECK(pread(fd_, bytes.data(), bytes.size(), 0) == static_cast<ssize_t>(bytes.size()));
    return bytes;
  }

 private:
  int fd_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 12)
    return 0;
  const bool big = (data[0] & 0x80) != 0;
  const std::size_t length = big ? (std::size_t{data[1]} << 14 | std::size_t{data[2]} << 6) %
                                       (4 * platform::FILE_BUFFER_SIZE)
                                 : (std::size_t{data[1]} << 8 | data[2]);
  std::uint64_t seed = 0;
  for (int i = 3; i < 11; ++i)
    seed = seed << 8 | data[i];
  const std::string_view pattern(reinterpret_cast<const char*>(data + 11), size - 11);
  std::string content(length, '\0');
  for (std::size_t i = 0; i < length; ++i)
    content[i] = pattern[i % pattern.size()];
  // Reads and writes of a block and more go straight to the file.
  const std::size_t largest = big ? 2 * platform::FILE_BUFFER_SIZE : 4096;

  static MemoryFile* source = new MemoryFile;
  static MemoryFile* target = new MemoryFile;
  source->Fill(content);

  // Reading.
  Mix mix(seed);
  platform::BPTR in = platform::Open(source->name().c_str(), platform::MODE_OLDFILE);
  FUZZ_CHECK(in != nullptr);
  std::size_t at = 0;
  std::vector<unsigned char> buffer;
  bool ended = false;
  while (!ended) {
    switch (mix.Below(4)) {
      case 0: {
        const platform::LONG c = platform::FGetC(in);
        if (at == length) {
          FUZZ_CHECK(c == platform::ENDSTREAMCH && platform::IoErr() == 0);
          ended = true;
        } else {
          FUZZ_CHECK(c == static_cast<unsigned char>(content[at++]));
        }
        break;
      }
      case 1: {
        const std::size_t n = mix.Below(largest);
        buffer.assign(n, 0);
        const platform::LONG got =
            platform::Read(in, buffer.data(), static_cast<platform::LONG>(n));
        const std::size_t expected = std::min(n, length - at);
        FUZZ_CHECK(got == static_cast<platform::LONG>(expected));
        FUZZ_CHECK(expected == 0 || std::memcmp(buffer.data(), content.data() + at, expected) == 0);
        at += expected;
        break;
      }
      case 2: {
        platform::FileReader reader(in);
        for (std::size_t k = mix.Below(5000); k > 0 && at < length; --k)
          FUZZ_CHECK(reader.FGetC() == static_cast<unsigned char>(content[at++]));
        break;
      }
      default: {
        platform::FileReader reader(in);
        const auto buffered = reader.Buffered();
        FUZZ_CHECK(buffered.size() <= length - at);
        FUZZ_CHECK(buffered.empty() ||
                   std::memcmp(buffered.data(), content.data() + at, buffered.size()) == 0);
        const std::size_t skip = mix.Below(buffered.size() + 1);
        reader.Skip(skip);
        at += skip;
        break;
      }
    }
  }
  FUZZ_CHECK(platform::Read(in, buffer.data(), 0) == 0);
  FUZZ_CHECK(platform::Close(in) == platform::DOSTRUE);

  // Writing the same bytes.
  platform::BPTR out = platform::Open(target->name().c_str(), platform::MODE_NEWFILE);
  FUZZ_CHECK(out != nullptr);
  at = 0;
  while (at < length) {
    switch (mix.Below(4)) {
      case 0:
        FUZZ_CHECK(platform::FPutC(out, static_cast<unsigned char>(content[at])) ==
                   static_cast<unsigned char>(content[at]));
        ++at;
        break;
      case 1: {
        const std::size_t n = std::min(mix.Below(largest), length - at);
        FUZZ_CHECK(platform::Write(out, content.data() + at, static_cast<platform::LONG>(n)) ==
                   static_cast<platform::LONG>(n));
        at += n;
        break;
      }
      case 2: {
        platform::FileWriter writer(out);
        for (std::size_t k = mix.Below(5000); k > 0 && at < length; --k, ++at)
          FUZZ_CHECK(writer.FPutC(static_cast<unsigned char>(content[at])) >= 0);
        break;
      }
      default: {
        platform::FileWriter writer(out);
        const auto room = writer.Room();
        const std::size_t n = std::min(mix.Below(room.size() + 1), length - at);
        std::copy(content.begin() + static_cast<long>(at),
                  content.begin() + static_cast<long>(at + n), room.begin());
        writer.Advance(n);
        at += n;
        break;
      }
    }
  }
  FUZZ_CHECK(platform::Close(out) == platform::DOSTRUE);
  FUZZ_CHECK(target->Bytes() == content);
  return 0;
}

// What tamsel's tests and fuzz harness share: copy ends over memory for
// CopyBytes (an input of bytes, a kernel copy that copies, is refused, stops
// early or fails part-way, a read that fails at a chosen position and a
// write that fails once the output holds a chosen count), and the names in
// a folder, to see that no file is left behind; and both conversions of
// bytes in memory through that copy, as the run converts a file.
#ifndef TAMSEL_TESTING_H_
#define TAMSEL_TESTING_H_

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "tamsel/copy.h"
#include "tamsel/snapshot.h"

namespace tamsel_testing {

inline constexpr std::size_t kNever = SIZE_MAX;

// How the kernel copy behaves.
enum class Kernel {
  kCopies,      // moves up to `chunk` bytes a call
  kRefused,     // always refused
  kStopsEarly,  // moves bytes up to `kernel_until`, then says 0 (nothing
                // moved) although the input goes on, as for files whose size
                // the system does not know
  kFailsAfter,  // moves bytes up to `kernel_until`, then fails
};

// The input's bytes; a read (and a kernel copy) fails once the input
// position reaches `read_fails_at`; a write (and a kernel copy) fails when
// the output would hold more than `write_room` bytes.
struct FakeEnds {
  FakeEnds(std::string input_bytes, Kernel kernel_copy = Kernel::kCopies,
           std::size_t chunk_size = 4, std::size_t kernel_stops_at = kNever,
           std::size_t read_fails = kNever, std::size_t room = kNever)
      : input(std::move(input_bytes)),
        kernel(kernel_copy),
        chunk(chunk_size),
        kernel_until(kernel_stops_at),
        read_fails_at(read_fails),
        write_room(room) {}

  std::int64_t KernelCopy(std::size_t n) {
    ++kernel_calls;
    if (kernel == Kernel::kRefused || at >= read_fails_at)
      return -1;
    if (kernel != Kernel::kCopies && at >= kernel_until)
      return kernel == Kernel::kStopsEarly ? 0 : -1;
    const std::size_t end =
        std::min({input.size(), at + std::min(n, chunk), kernel_until, read_fails_at});
    if (end == at)
      return 0;
    if (end - at > write_room - std::min(write_room, output.size()))
      return -1;
    output += input.substr(at, end - at);
    const auto moved = static_cast<std::int64_t>(end - at);
    at = end;
    return moved;
  }
  std::int64_t Read(std::uint8_t* to, std::size_t n) {
    if (at >= read_fails_at)
      return -1;
    const std::size_t end = std::min({input.size(), at + n, read_fails_at});
    std::copy(input.begin() + static_cast<std::ptrdiff_t>(at),
              input.begin() + static_cast<std::ptrdiff_t>(end), to);
    const auto got = static_cast<std::int64_t>(end - at);
    at = end;
    return got;
  }
  bool Write(const std::uint8_t* from, std::size_t n) {
    if (n > write_room - std::min(write_room, output.size()))
      return false;
    output.append(reinterpret_cast<const char*>(from), n);
    return true;
  }

  std::string input;
  Kernel kernel;
  std::size_t chunk;
  std::size_t kernel_until;
  std::size_t read_fails_at;
  std::size_t write_room;

  // The input position, what was written, and how often the kernel copy
  // was asked.
  std::size_t at = 0;
  std::string output;
  int kernel_calls = 0;
};

// What the run writes for a .81 input of `image`: its bytes through the copy,
// then the trailer.
inline std::vector<std::uint8_t> Convert81ToP(std::span<const std::uint8_t> image, bool checksum) {
  FakeEnds ends(std::string(image.begin(), image.end()));
  std::vector<std::uint8_t> buffer(4096);
  const CopyOutcome copied = CopyBytes(ends, COPY_TO_END, checksum, buffer);
  const std::uint8_t trailer = PTrailer(checksum, copied.checksum);
  ends.Write(&trailer, 1);
  return std::vector<std::uint8_t>(ends.output.begin(), ends.output.end());
}

// What the run writes for a .P input of `p`: its first PImageSize bytes
// through the copy.
inline std::vector<std::uint8_t> ConvertPTo81(std::span<const std::uint8_t> p) {
  const std::uint64_t count = PImageSize(p.first(std::min(p.size(), P_HEAD_SIZE)), p.size());
  FakeEnds ends(std::string(p.begin(), p.end()));
  std::vector<std::uint8_t> buffer(4096);
  CopyBytes(ends, count, false, buffer);
  return std::vector<std::uint8_t>(ends.output.begin(), ends.output.end());
}

// The names in a folder, sorted.
inline std::vector<std::string> FolderNames(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace tamsel_testing

#endif  // TAMSEL_TESTING_H_

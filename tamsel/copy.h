// The one copy loop of both conversions: the image bytes from the input to
// the output, in constant memory, by the kernel's file-to-file copy where
// both ends allow it and through a buffer everywhere else.
#ifndef TAMSEL_COPY_H_
#define TAMSEL_COPY_H_

#include <algorithm>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <span>

#include "tamsel/snapshot.h"

// How a copy ended.
enum class CopyResult {
  kDone,        // every byte asked for went through
  kReadError,   // the input failed, or ended before the count asked for
  kWriteError,  // the output refused a byte
};

// What a copy did.
struct CopyOutcome {
  CopyResult result = CopyResult::kDone;
  // Bytes taken from the input, and bytes written to the output (fewer
  // than taken only after a write error).
  std::uint64_t taken = 0;
  std::uint64_t written = 0;
  // XorChecksum of the bytes written, when the copy was asked to fold it.
  std::uint8_t checksum = 0;
};

// The count that means "up to the end of the input".
inline constexpr std::uint64_t COPY_TO_END = UINT64_MAX;

// The most one kernel copy call is asked to move.
inline constexpr std::size_t KERNEL_COPY_CHUNK = std::size_t{1} << 30;

// The two ends of a copy, as CopyBytes uses them:
//   KernelCopy(n)  moves up to n bytes from the input to the output without
//                  passing them through this process: the count moved (> 0),
//                  0 when it moved nothing (the end, or a copy that cannot
//                  tell), or a negative value when it is refused or fails;
//   Read(to, n)    up to n bytes into `to`: the count (> 0), 0 at the end,
//                  a negative value on an error;
//   Write(from, n) all n bytes, or false.
template <typename Ends>
concept CopyEnds = requires(Ends& ends, std::uint8_t* to, const std::uint8_t* from, std::size_t n) {
  { ends.KernelCopy(n) } -> std::same_as<std::int64_t>;
  { ends.Read(to, n) } -> std::same_as<std::int64_t>;
  { ends.Write(from, n) } -> std::same_as<bool>;
};

// Copies `count` bytes from the input to the output (COPY_TO_END: up to
// the end of the input); an input that ends before `count` bytes is a read
// error. Without `checksum` the kernel copy is tried first; once it refuses,
// fails or moves nothing, the rest goes through `buffer` with Read and
// Write, which then tell a failing input from a failing output and confirm
// the end (an empty buffer makes that a read error). With `checksum` every byte goes through the
// buffer, which still holds it when it has been written and is folded into
// the checksum: the checksum is that of exactly the bytes written. Stops at the first
// error; nothing more is written then.
template <CopyEnds Ends>
CopyOutcome CopyBytes(Ends& ends, std::uint64_t count, bool checksum,
                      std::span<std::uint8_t> buffer) {
  CopyOutcome outcome;
  bool kernel = !checksum;
  while (outcome.taken < count) {
    const std::uint64_t left = count - outcome.taken;
    if (kernel) {
      const std::int64_t moved = ends.KernelCopy(std::min<std::uint64_t>(left, KERNEL_COPY_CHUNK));
      if (moved > 0) {
        outcome.taken += static_cast<std::uint64_t>(moved);
        outcome.written += static_cast<std::uint64_t>(moved);
        continue;
      }
      kernel = false;
    }
    if (buffer.empty()) {
      outcome.result = CopyResult::kReadError;
      return outcome;
    }
    const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(left, buffer.size()));
    const std::int64_t got = ends.Read(buffer.data(), want);
    if (got < 0) {
      outcome.result = CopyResult::kReadError;
      return outcome;
    }
    if (got == 0)
      break;
    const auto bytes = buffer.first(static_cast<std::size_t>(got));
    outcome.taken += bytes.size();
    if (!ends.Write(bytes.data(), bytes.size())) {
      outcome.result = CopyResult::kWriteError;
      return outcome;
    }
    outcome.written += bytes.size();
    if (checksum)
      outcome.checksum ^= XorChecksum(bytes);
  }
  if (count != COPY_TO_END && outcome.taken < count)
    outcome.result = CopyResult::kReadError;
  return outcome;
}

// The input side of `ends` alone: reading goes to it, writing goes nowhere,
// and the kernel copy is never used. CopyBytes over it tells whether the
// input still holds a count of bytes, without writing any.
template <CopyEnds Ends>
class InputOnly {
 public:
  explicit InputOnly(Ends& ends) : ends_(ends) {}
  std::int64_t KernelCopy(std::size_t) { return -1; }
  std::int64_t Read(std::uint8_t* to, std::size_t n) { return ends_.Read(to, n); }
  bool Write(const std::uint8_t*, std::size_t) { return true; }

 private:
  Ends& ends_;
};

#endif  // TAMSEL_COPY_H_

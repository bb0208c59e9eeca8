// Tamsel's conversions over in-memory data: the copy loop (CopyBytes)
// through its buffer as the run uses it where the kernel copy is refused,
// with and without the checksum; the kernel-copy path's bookkeeping alone;
// .P to .81's choice of the image (PImageSize); and the
// checksum alone.
#include <benchmark/benchmark.h>

#include <cstring>
#include <span>

#include "bench/bench_data.h"
#include "tamsel/copy.h"
#include "tamsel/snapshot.h"

namespace zxbench {
namespace {

constexpr std::size_t kImageSize = 16 << 20;
// The run's copy buffer.
constexpr std::size_t kBuffer = std::size_t{256} << 10;

// Copy ends over memory: reads from the image, writes into an output of
// room enough; the kernel copy is refused, or (kernel) moves the bytes
// itself.
class MemoryEnds {
 public:
  MemoryEnds(const Bytes& in, std::uint8_t* out, bool kernel)
      : at_(in.data()), end_(in.data() + in.size()), out_(out), kernel_(kernel) {}
  std::int64_t KernelCopy(std::size_t n) {
    if (!kernel_)
      return -1;
    const std::size_t count = std::min(n, static_cast<std::size_t>(end_ - at_));
    std::memcpy(out_, at_, count);
    at_ += count;
    out_ += count;
    return static_cast<std::int64_t>(count);
  }
  std::int64_t Read(std::uint8_t* to, std::size_t n) {
    const std::size_t count = std::min(n, static_cast<std::size_t>(end_ - at_));
    std::memcpy(to, at_, count);
    at_ += count;
    return static_cast<std::int64_t>(count);
  }
  bool Write(const std::uint8_t* from, std::size_t n) {
    std::memcpy(out_, from, n);
    out_ += n;
    return true;
  }

 private:
  const std::uint8_t* at_;
  const std::uint8_t* end_;
  std::uint8_t* out_;
  bool kernel_;
};

// Arguments: the checksum (0, 1) and the kernel copy (0 refused, 1 used).
void BM_CopyBytes(benchmark::State& state) {
  const bool checksum = state.range(0) != 0;
  const bool kernel = state.range(1) != 0;
  const Bytes image = RandomBytes(kImageSize);
  Bytes out(image.size());
  Bytes buffer(kBuffer);
  for (auto _ : state) {
    MemoryEnds ends(image, out.data(), kernel);
    benchmark::DoNotOptimize(CopyBytes(ends, COPY_TO_END, checksum, buffer));
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * image.size()));
}
BENCHMARK(BM_CopyBytes)->ArgNames({"checksum", "kernel"})->Args({0, 0})->Args({1, 0})->Args({0, 1});

void BM_XorChecksum(benchmark::State& state) {
  const Bytes image = RandomBytes(kImageSize);
  for (auto _ : state)
    benchmark::DoNotOptimize(XorChecksum(image));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * image.size()));
}
BENCHMARK(BM_XorChecksum);

}  // namespace
}  // namespace zxbench

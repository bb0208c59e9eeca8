// Tamsel's conversions over in-memory data: .81 to .P with and without the
// checksum, byte by byte and block-wise as the program runs it through the
// platform's buffered byte operations; .P to .81 (the whole-file buffer
// written less its trailer); and the checksum alone.
#include <benchmark/benchmark.h>

#include <cstring>
#include <span>

#include "bench/bench_data.h"
#include "platform/dos/dos.h"
#include "tamsel/snapshot.h"

namespace zxbench {
namespace {

constexpr std::size_t kImageSize = 16 << 20;
// The block buffer of a file handle.
constexpr std::size_t kWindow = platform::FILE_BUFFER_SIZE;

// A byte source over memory: Get() only.
class ByteSource {
 public:
  explicit ByteSource(const Bytes& bytes) : at_(bytes.data()), end_(at_ + bytes.size()) {}
  int Get() { return at_ < end_ ? *at_++ : -1; }
  bool Failed() const { return false; }

 protected:
  const std::uint8_t* at_;
  const std::uint8_t* end_;
};

// A byte sink into a buffer of room enough: Put() only.
class ByteSink {
 public:
  explicit ByteSink(std::uint8_t* out) : at_(out) {}
  bool Put(std::uint8_t byte) {
    *at_++ = byte;
    return true;
  }

 protected:
  std::uint8_t* at_;
};

// The same, showing their bytes and room in windows of a block buffer's
// size, so that the conversion moves whole blocks.
class BlockSource : public ByteSource {
 public:
  using ByteSource::ByteSource;
  std::span<const std::uint8_t> Buffered() const {
    const std::size_t in_window = kWindow - (reinterpret_cast<std::uintptr_t>(at_) % kWindow);
    return {at_, std::min<std::size_t>(in_window, static_cast<std::size_t>(end_ - at_))};
  }
  void Skip(std::size_t count) { at_ += count; }
};

class BlockSink : public ByteSink {
 public:
  using ByteSink::ByteSink;
  std::span<std::uint8_t> Room() const {
    return {at_, kWindow - (reinterpret_cast<std::uintptr_t>(at_) % kWindow)};
  }
  void Advance(std::size_t count) { at_ += count; }
};

template <typename Source, typename Sink>
void Run81ToP(benchmark::State& state) {
  const bool checksum = state.range(0) != 0;
  const Bytes image = RandomBytes(kImageSize);
  Bytes p(image.size() + kWindow);
  for (auto _ : state) {
    Source in(image);
    Sink out(p.data());
    benchmark::DoNotOptimize(Convert81ToP(in, out, checksum));
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * image.size()));
}

void BM_Convert81ToPBytes(benchmark::State& state) {
  Run81ToP<ByteSource, ByteSink>(state);
}
BENCHMARK(BM_Convert81ToPBytes)->ArgName("checksum")->Arg(0)->Arg(1);

void BM_Convert81ToPBlocks(benchmark::State& state) {
  Run81ToP<BlockSource, BlockSink>(state);
}
BENCHMARK(BM_Convert81ToPBlocks)->ArgName("checksum")->Arg(0)->Arg(1);

// ConvertPTo81 itself only names the bytes to keep; the work is writing
// them out, here a copy into the output buffer.
void BM_ConvertPTo81(benchmark::State& state) {
  const Bytes p = RandomBytes(kImageSize + 1);
  Bytes image(p.size());
  for (auto _ : state) {
    const std::span<const std::uint8_t> kept = ConvertPTo81(p);
    std::memcpy(image.data(), kept.data(), kept.size());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * p.size()));
}
BENCHMARK(BM_ConvertPTo81);

void BM_XorChecksum(benchmark::State& state) {
  const Bytes image = RandomBytes(kImageSize);
  for (auto _ : state)
    benchmark::DoNotOptimize(XorChecksum(image));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * image.size()));
}
BENCHMARK(BM_XorChecksum);

}  // namespace
}  // namespace zxbench

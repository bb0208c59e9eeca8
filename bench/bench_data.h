// Data for the benchmarks and for bench/compare.sh: the largest programs the
// machines can hold, assembler listings and plain byte streams, all made in
// memory and the same on every run.
#ifndef BENCH_BENCH_DATA_H_
#define BENCH_BENCH_DATA_H_

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace zxbench {

using Bytes = std::vector<std::uint8_t>;

// A ZX81 .P program whose program area, display file and variables fill
// memory up to just below 65535: BASIC lines of keywords, letters, inverse
// characters, graphics and hidden numbers. About 48 KiB.
Bytes FullZx81Program();

// A ZX80 program file filling memory the same way (its system variables up
// to DF_END stay below 65535): keywords, letters, inverse characters,
// graphics and skipped numbers. About 48 KiB.
Bytes FullZx80Program();

// An Orvane2 listing file of `size` bytes: the 7-byte header, then lines of
// an assembler listing in ZX81 codes (address, code bytes, mnemonic,
// operands) ending in 118, with now and then a comment line that begins with
// the no-indent mark 130 and a code from 64 up that writes nothing.
Bytes OrvaneListing(std::size_t size);

// `size` bytes of a fixed pseudo-random sequence: every value 0 to 255.
Bytes RandomBytes(std::size_t size);

// A read stream over `bytes` (which must outlive it), and a write stream
// that throws its output away.
std::FILE* OpenMemory(const Bytes& bytes);
std::FILE* OpenSink();

}  // namespace zxbench

#endif  // BENCH_BENCH_DATA_H_

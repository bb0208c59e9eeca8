// The inner choices of orvane's conversion, for its tests, its benchmarks
// and its vector steps; the program uses them through OrvaneConverter
// (orvane/conversion.h). Every choice gives the same text.
#ifndef ORVANE_CONVERSION_INTERNAL_H_
#define ORVANE_CONVERSION_INTERNAL_H_

#include <cstddef>
#include <cstdint>
#include <vector>

#include "orvane/conversion.h"

// The ways the converter can run: byte by byte (two bytes a step from a
// table), or with runs of one-byte texts done 16 (SSSE3) or 32 (AVX2) codes
// a step (orvane/vector_steps.h); kBest picks the widest the processor has,
// and uses it only where the runs are long enough to pay.
enum class OrvanePath { kBest, kPortable, kSsse3, kAvx2 };

// Whether this processor (and build) can run `path`.
bool OrvanePathSupported(OrvanePath path);

// Converts `size` body codes from `in` into `out` (room as for
// OrvaneConverter::Convert) by `path` (one the processor does not have
// falls back to the portable one); `pending` is the indent-pending flag, in
// and out. `drop_silent`: first drop the codes that write nothing (see
// DropSilentOrvaneCodes) into `scratch` when the piece holds many of them.
// Returns the number of bytes written.
std::size_t ConvertOrvaneCodes(OrvanePath path, bool drop_silent, const std::uint8_t* in,
                               std::size_t size, char* out, bool& pending,
                               std::vector<std::uint8_t>& scratch);

// Drops from the `size` body bytes at `in` the codes that write nothing and
// change nothing: the codes from 64 up other than 118 and 130 that do not
// directly follow a 118 (`after_line_end`: the byte before `in` was one).
// The bytes kept convert to the same text as the whole. Writes them to `out`,
// which has room for `size` bytes, and returns their number.
std::size_t DropSilentOrvaneCodes(OrvanePath path, const std::uint8_t* in, std::size_t size,
                                  bool after_line_end, std::uint8_t* out);

// ConvertOrvaneBody with pieces of `piece_size` bytes (its own are far
// larger), so that tests can see many pieces pass in a small body.
OrvaneBodyResult ConvertOrvaneBodyInPieces(OrvaneSource& in, listing::ByteSink& out,
                                           OrvaneOverlap overlap, std::size_t piece_size);

#endif  // ORVANE_CONVERSION_INTERNAL_H_

// The conversion's steps on the processor's vector unit: runs of codes with
// one-byte texts converted 16 (SSSE3) or 32 (AVX2) codes at a time, and the
// silent codes dropped 16 at a time. They give exactly what the plain steps
// of orvane/conversion.cc give; which of them a processor has is asked in
// one place, OrvaneVectorStepsFor.
#ifndef ORVANE_VECTOR_STEPS_H_
#define ORVANE_VECTOR_STEPS_H_

#include <cstddef>
#include <cstdint>

#include "orvane/conversion_internal.h"

// The widest step of any path, in codes: with fewer codes left a step may
// have stopped for want of codes rather than at a code that ends a run.
inline constexpr std::size_t kWidestVectorStep = 32;

// The codes a step of drop_silent takes, on every path.
inline constexpr std::size_t kVectorDropStep = 16;

// The steps of one path.
struct OrvaneVectorSteps {
  // Writes the one-byte text of each code from in[0] on while the codes have
  // one (every code from 0 to 63 but the ten block graphics; never 118, 130
  // or a silent code) and returns how many it wrote, one byte each. Works a
  // whole step at a time: it stops inside the first step that holds a code
  // without a one-byte text, or when less than a step is left. It stores
  // whole steps, so it may write bytes behind what it returns, but never
  // beyond out[size - 1].
  std::size_t (*one_byte_texts)(const std::uint8_t* in, std::size_t size, char* out);
  // DropSilentOrvaneCodes (orvane/conversion_internal.h) of the codes of
  // whole steps of kVectorDropStep codes, the first size / kVectorDropStep *
  // kVectorDropStep of them: writes the codes kept and returns their number.
  // The caller drops the codes left over.
  std::size_t (*drop_silent)(const std::uint8_t* in, std::size_t size, bool after_line_end,
                             std::uint8_t* out);
};

// The steps of `path` on this processor: the widest it has for
// OrvanePath::kBest; null for OrvanePath::kPortable and for a path the
// processor or the build does not have.
const OrvaneVectorSteps* OrvaneVectorStepsFor(OrvanePath path);

#endif  // ORVANE_VECTOR_STEPS_H_

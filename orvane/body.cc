// The body conversion of a whole input: read a piece, convert it, write its
// text, until the input ends.
#include <algorithm>
#include <memory>

#include "orvane/conversion.h"

namespace {

// Bytes of body read and converted in one piece: large enough that the
// reads and writes cost little beside the copying they do, small enough
// that a piece and its text stay in the processor's second-level cache.
constexpr std::size_t kPieceSize = 1 << 19;

}  // namespace

OrvaneRead OrvaneMemorySource::Read(std::uint8_t* buffer, std::size_t size) {
  const std::size_t n = std::min(size, rest_.size());
  std::copy_n(rest_.begin(), n, buffer);
  rest_ = rest_.subspan(n);
  return {n, false};
}

bool OrvaneStringSink::Write(const char* bytes, std::size_t size) {
  text_.append(bytes, size);
  return true;
}

OrvaneBodyResult ConvertOrvaneBody(OrvaneSource& in, OrvaneSink& out) {
  // Left uninitialised: only what is written is ever read.
  const std::unique_ptr<std::uint8_t[]> piece(new std::uint8_t[kPieceSize]);
  const std::unique_ptr<char[]> text(
      new char[kPieceSize * OrvaneConverter::kMaxOutputPerByte + OrvaneConverter::kOutputSlack]);
  OrvaneConverter converter;
  for (;;) {
    const OrvaneRead read = in.Read(piece.get(), kPieceSize);
    const std::size_t n = converter.Convert(piece.get(), read.got, text.get());
    if (!out.Write(text.get(), n))
      return OrvaneBodyResult::kWriteFailed;
    if (read.failed)
      return OrvaneBodyResult::kReadFailed;
    if (read.got < kPieceSize)
      return OrvaneBodyResult::kDone;
  }
}

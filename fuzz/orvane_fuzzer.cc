// Any bytes as an Orvane2 listing body through orvane's conversion: the same
// ConvertOrvaneBody that RunOrvane calls behind the header, with the input
// and the output held in memory; and the converter it is built on, fed the
// same bytes in two pieces split where the first byte says, once carrying
// its state from the first piece to the second and once starting the second
// piece afresh from the byte before it; and the body conversion in small
// pieces (their size from the second byte), on threads when the third byte
// says so (one input in eight: starting threads costs a sanitised run more
// than all the rest).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "fuzz/fuzz_check.h"
#include "orvane/conversion.h"
#include "orvane/conversion_internal.h"

namespace {

// The converter over a buffer of exactly the promised room.
std::string Converted(OrvaneConverter& converter, const std::uint8_t* data, std::size_t size) {
  const std::size_t room =
      size * OrvaneConverter::kMaxOutputPerByte + OrvaneConverter::kOutputSlack;
  std::unique_ptr<char[]> buffer(new char[room]);
  const std::size_t written = converter.Convert(data, size, buffer.get());
  FUZZ_CHECK(written <= size * OrvaneConverter::kMaxOutputPerByte);
  return std::string(buffer.get(), written);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  OrvaneMemorySource in({data, size});
  listing::StringSink out;
  FUZZ_CHECK(ConvertOrvaneBody(in, out) == OrvaneBodyResult::kDone);
  const std::string& text = out.text();

  // ASCII text: printable characters and line feeds only.
  for (const char c : text) {
    const unsigned char byte = static_cast<unsigned char>(c);
    FUZZ_CHECK((byte >= 0x20 && byte < 0x7F) || byte == '\n');
  }
  FUZZ_CHECK(text.size() <= size * OrvaneConverter::kMaxOutputPerByte);

  // In two pieces: the same text as the stream.
  const std::size_t split = size == 0 ? 0 : data[0] % (size + 1);
  OrvaneConverter converter;
  const std::string first = Converted(converter, data, split);
  FUZZ_CHECK(first + Converted(converter, data + split, size - split) == text);
  OrvaneConverter afresh(split > 0 && data[split - 1] == ORVANE_NEWLINE);
  FUZZ_CHECK(first + Converted(afresh, data + split, size - split) == text);

  const std::size_t piece = 1 + (size > 1 ? data[1] : 0) % 32;
  const OrvaneOverlap overlap =
      size > 2 && data[2] % 8 == 0 ? OrvaneOverlap::kThreads : OrvaneOverlap::kNone;
  OrvaneMemorySource pieces_in({data, size});
  listing::StringSink pieces_out;
  FUZZ_CHECK(ConvertOrvaneBodyInPieces(pieces_in, pieces_out, overlap, piece) ==
             OrvaneBodyResult::kDone);
  FUZZ_CHECK(pieces_out.text() == text);
  return 0;
}

// Any bytes as an Orvane2 listing body through orvane's conversion: the same
// ConvertOrvaneBody that RunOrvane calls behind the header, with the input
// and the output held in memory; and the converter it is built on, fed the
// same bytes in two pieces split where the first byte says.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "fuzz/fuzz_check.h"
#include "orvane/conversion.h"
#include "testing/test_files.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  zxtest::MemoryInput in(zxfuzz::AsString(data, size));
  zxtest::MemoryOutput out;
  FUZZ_CHECK(ConvertOrvaneBody(in.get(), out.get()));
  const std::string text = out.Text();

  // ASCII text: printable characters and line feeds only.
  for (const char c : text) {
    const unsigned char byte = static_cast<unsigned char>(c);
    FUZZ_CHECK((byte >= 0x20 && byte < 0x7F) || byte == '\n');
  }
  FUZZ_CHECK(text.size() <= size * OrvaneConverter::kMaxOutputPerByte);

  // The converter over a buffer of exactly the promised room, in two
  // pieces: the same text as the stream.
  const std::size_t split = size == 0 ? 0 : data[0] % (size + 1);
  OrvaneConverter converter;
  std::string pieces;
  for (const auto& [from, count] : {std::pair{std::size_t{0}, split}, {split, size - split}}) {
    const std::size_t room =
        count * OrvaneConverter::kMaxOutputPerByte + OrvaneConverter::kOutputSlack;
    std::unique_ptr<char[]> buffer(new char[room]);
    const std::size_t written = converter.Convert(data + from, count, buffer.get());
    FUZZ_CHECK(written <= count * OrvaneConverter::kMaxOutputPerByte);
    pieces.append(buffer.get(), written);
  }
  FUZZ_CHECK(pieces == text);
  return 0;
}

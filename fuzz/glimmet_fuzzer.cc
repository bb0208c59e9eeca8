// Any bytes as a ZX81 program file through glimmet's plain listing: the same
// ListGlimmetProgram that RunGlimmet calls on the open file, with the input
// and standard output held in memory.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_check.h"
#include "glimmet/listing.h"
#include "listing/streams.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  listing::MemorySource source(std::span(data, size));
  listing::ByteReader in(source);
  listing::StringSink sink;
  listing::ListingOutput out(sink);
  const listing::WalkResult result = ListGlimmetProgram(in, out);
  FUZZ_CHECK(out.Flush());
  const std::string& text = sink.text();
  FUZZ_CHECK(result == listing::WalkResult::kDone || result == listing::WalkResult::kInputEnded);

  // Whole lines only, each made of a line number of at least four columns
  // and texts of the table: printable bytes (the pound sign 0xA3 included),
  // never a control byte.
  FUZZ_CHECK(text.empty() || text.back() == '\n');
  std::size_t lines = 0;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    const std::string_view line = std::string_view(text).substr(start, end - start);
    FUZZ_CHECK(line.size() >= 4);
    for (const char c : line) {
      const unsigned char byte = static_cast<unsigned char>(c);
      FUZZ_CHECK((byte >= 0x20 && byte < 0x7F) || byte == 0xA3);
    }
    ++lines;
    start = end + 1;
  }
  // Each printed line used its 4 header bytes: never more lines than that.
  FUZZ_CHECK(lines <= (size > 116 ? (size - 116) / 4 : 0));
  return 0;
}

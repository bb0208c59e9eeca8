// Any bytes as a ZX81 program file through quenby's listing: the same
// WriteZx81Listing that RunQuenby calls once both files are open, with the
// input and the listing held in memory.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_check.h"
#include "quenby/listing.h"
#include "zx81/program.h"

namespace {

constexpr std::string_view kListingMarker = "\n\n----- START OF LISTING -----\n";
constexpr std::string_view kInvalidInFile = "\nThis is not a valid ZX81 program file!";
constexpr std::string_view kEndMarker = "\n\n----- END OF LISTING -----\n";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  listing::MemorySource source(std::span(data, size));
  listing::ByteReader in(source);
  listing::StringSink sink;
  listing::ListingOutput out(sink);
  const listing::ListingOutcome outcome = WriteZx81Listing(in, out, "fuzz.p");
  FUZZ_CHECK(out.Flush());
  const std::string& listing = sink.text();
  // Bytes in memory are never a read or write failure.
  FUZZ_CHECK(outcome == listing::ListingOutcome::kListed ||
             outcome == listing::ListingOutcome::kInvalid);
  const bool valid = outcome == listing::ListingOutcome::kListed;

  // The verdict is the validity test of the block, and nothing else.
  const std::size_t block = size < ZX81_SYSVARS_SIZE ? size : ZX81_SYSVARS_SIZE;
  FUZZ_CHECK(valid == IsValidZx81Program(ReadZx81SystemVariables(data, block)));
  // Every path ends the file with the end marker; the invalid one writes
  // nothing between the listing marker and its own text.
  FUZZ_CHECK(zxfuzz::EndsWith(listing, kEndMarker));
  if (!valid) {
    FUZZ_CHECK(zxfuzz::EndsWith(listing, std::string(kListingMarker) + std::string(kInvalidInFile) +
                                             std::string(kEndMarker)));
  }
  // The walk writes at most one line start per 4 bytes of header it read
  // and at most 10 bytes of text per code: the listing stays proportional to
  // the input.
  FUZZ_CHECK(listing.size() <= 1024 + 10 * size);
  return 0;
}

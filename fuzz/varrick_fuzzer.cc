// Any bytes as a ZX80 program file through varrick's listing: the same
// WriteZx80Listing that RunVarrick calls once both files are open, with the
// input and the listing held in memory.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_check.h"
#include "varrick/listing.h"
#include "zx80/program.h"

namespace {

constexpr std::string_view kListingMarker = "\n\n----- START OF LISTING -----\n";
constexpr std::string_view kInvalidInFile = "\nThis is not a valid ZX80 program file!";
constexpr std::string_view kEndMarker = "\n\n----- END OF LISTING -----\n";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  listing::MemorySource source(std::span(data, size));
  listing::ByteReader in(source);
  listing::StringSink sink;
  listing::ListingOutput out(sink);
  const listing::ListingOutcome outcome = WriteZx80Listing(in, out, "fuzz.o");
  FUZZ_CHECK(out.Flush());
  const std::string& listing = sink.text();
  FUZZ_CHECK(outcome == listing::ListingOutcome::kListed ||
             outcome == listing::ListingOutcome::kInvalid);
  const bool valid = outcome == listing::ListingOutcome::kListed;

  const std::size_t block = size < ZX80_SYSVARS_SIZE ? size : ZX80_SYSVARS_SIZE;
  FUZZ_CHECK(valid == IsValidZx80Program(ReadZx80SystemVariables(data, block)));
  FUZZ_CHECK(zxfuzz::EndsWith(listing, kEndMarker));
  if (!valid) {
    FUZZ_CHECK(zxfuzz::EndsWith(listing, std::string(kListingMarker) + std::string(kInvalidInFile) +
                                             std::string(kEndMarker)));
  }
  // At most one line start (7 bytes with five digits) per 2 bytes of line
  // number and at most 10 bytes of text ("RANDOMISE ") per code.
  FUZZ_CHECK(listing.size() <= 1024 + 10 * size);
  return 0;
}

// Any bytes as a ZX80 program file through varrick's listing: the same
// WriteZx80Listing that RunVarrick calls once both files are open, with the
// input and the listing held in memory.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <span>

#include "fuzz/fuzz_check.h"
#include "listing/test_sources.h"
#include "varrick/listing.h"
#include "zx80/program.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The verdict is the validity test of the block, and nothing else.
  const bool valid = zx80::IsValidZx80Program(
      zx80::ReadZx80SystemVariables(data, std::min(size, zx80::ZX80_SYSVARS_SIZE)));
  const char* broken = listing::CheckListingFile(WriteZx80Listing, std::span(data, size), valid,
                                                 "\nThis is not a valid ZX80 program file!");
  if (broken != nullptr)
    std::fprintf(stderr, "%s\n", broken);
  FUZZ_CHECK(broken == nullptr);
  return 0;
}

// Any bytes as a ZX81 program file through quenby's listing: the same
// WriteZx81Listing that RunQuenby calls once both files are open, with the
// input and the listing held in memory.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <span>

#include "fuzz/fuzz_check.h"
#include "listing/test_sources.h"
#include "quenby/listing.h"
#include "zx81/program.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The verdict is the validity test of the block, and nothing else.
  const bool valid = zx81::IsValidZx81Program(
      zx81::ReadZx81SystemVariables(data, std::min(size, zx81::ZX81_SYSVARS_SIZE)));
  const char* broken = listing::CheckListingFile(WriteZx81Listing, std::span(data, size), valid,
                                                 "\nThis is not a valid ZX81 program file!");
  if (broken != nullptr)
    std::fprintf(stderr, "%s\n", broken);
  FUZZ_CHECK(broken == nullptr);
  return 0;
}

// Replays a harness's committed seeds (fuzz/seeds/NAME) in the normal and
// sanitizer builds, where libFuzzer is not there: every seed, the findings
// kept as seeds included, goes through the harness once, and a failed
// property aborts the test.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "testing/test_files.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

TEST(FuzzSeeds, EverySeedPassesTheHarness) {
  const std::filesystem::path folder =
      std::filesystem::path(ZX_SOURCE_DIR) / "fuzz" / "seeds" / ZX_FUZZ_HARNESS;
  std::vector<std::filesystem::path> seeds;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    seeds.push_back(entry.path());
  std::sort(seeds.begin(), seeds.end());
  ASSERT_FALSE(seeds.empty()) << folder;
  for (const auto& seed : seeds) {
    SCOPED_TRACE(seed.string());
    const std::string bytes = zxtest::ReadFile(seed.string()).value();
    EXPECT_EQ(
        LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()),
        0);
  }
}

}  // namespace

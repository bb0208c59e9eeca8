#include "zx80/variables.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace zx80 {
namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(Zx80Variables, ANumberAStringAnArrayAndTheEndMarker) {
  // A = 5; A$ = "HI" (ended by the quote 1); D(1) = 7, 8.
  const Bytes area = {0x66, 5, 0, 0x86, 45, 46, 1, 0xA9, 1, 7, 0, 8, 0, 0x80};
  zx::Problems problems;
  const zx::VariablesArea read = ReadVariables(zx::Memory(area, 16500), 16500, problems);
  EXPECT_TRUE(problems.empty());
  EXPECT_EQ(read.end_marker, 16513);
  ASSERT_EQ(read.variables.size(), 3u);
  EXPECT_EQ(read.variables[0].kind, zx::VariableKind::kNumber);
  EXPECT_EQ(Bytes(read.variables[0].numbers.begin(), read.variables[0].numbers.end()),
            (Bytes{5, 0}));
  EXPECT_EQ(read.variables[1].kind, zx::VariableKind::kString);
  EXPECT_EQ(Bytes(read.variables[1].text.begin(), read.variables[1].text.end()), (Bytes{45, 46}));
  EXPECT_EQ(read.variables[2].kind, zx::VariableKind::kNumberArray);
  EXPECT_EQ(read.variables[2].dimensions, std::vector<unsigned>{1});
  EXPECT_EQ(Bytes(read.variables[2].numbers.begin(), read.variables[2].numbers.end()),
            (Bytes{7, 0, 8, 0}));
}

TEST(Zx80Variables, AStringWithoutItsQuote) {
  zx::Problems problems;
  const Bytes area = {0x86, 45, 46};
  const zx::VariablesArea read = ReadVariables(zx::Memory(area, 16500), 16500, problems);
  EXPECT_EQ(read.variables.size(), 1u);
  EXPECT_EQ(problems, zx::Problems{"the string at 16500 runs past the end of the file"});
}

}  // namespace
}  // namespace zx80

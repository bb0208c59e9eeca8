#include "zx81/variables.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace zx81 {
namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(Zx81Variables, ANumberAStringAndTheEndMarker) {
  // A = 1; B$ = "HI".
  const Bytes area = {0x66, 0x81, 0, 0, 0, 0, 0x47, 2, 0, 45, 46, 0x80};
  zx::Problems problems;
  const zx::VariablesArea read = ReadVariables(zx::Memory(area, 16600), 16600, problems);
  EXPECT_TRUE(problems.empty());
  EXPECT_EQ(read.end_marker, 16611);
  ASSERT_EQ(read.variables.size(), 2u);
  EXPECT_EQ(read.variables[0].kind, zx::VariableKind::kNumber);
  EXPECT_EQ(read.variables[0].name, Bytes{38});
  EXPECT_EQ(Bytes(read.variables[0].numbers.begin(), read.variables[0].numbers.end()),
            (Bytes{0x81, 0, 0, 0, 0}));
  EXPECT_EQ(read.variables[1].kind, zx::VariableKind::kString);
  EXPECT_EQ(read.variables[1].address, 16606);
  EXPECT_EQ(Bytes(read.variables[1].text.begin(), read.variables[1].text.end()), (Bytes{45, 46}));
}

TEST(Zx81Variables, DamageIsToldAndTheWalkStops) {
  const struct {
    const char* what;
    Bytes area;
    std::size_t variables;
    const char* problem;
  } cases[] = {
      {"no kind",
       {0x06, 0x80},
       0,
       "the variables area holds a code of no kind of variable (0x06) at 16600; the rest of it "
       "is not read"},
      {"no end marker",
       {0x66, 0x81, 0, 0, 0, 0},
       1,
       "the variables area from 16600 has no end marker (0x80) before the end of the file"},
      {"a string cut short",
       {0x47, 9, 0, 45},
       1,
       "the string at 16600 runs past the end of the file"},
      {"an array whose length disagrees",
       {0x86, 3, 0, 1, 2, 0, 45, 46, 0x80},
       1,
       "the array of numbers at 16600 has the length 3, its dimensions make it 13"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    zx::Problems problems;
    const zx::VariablesArea read = ReadVariables(zx::Memory(c.area, 16600), 16600, problems);
    EXPECT_EQ(read.variables.size(), c.variables);
    ASSERT_FALSE(problems.empty());
    EXPECT_EQ(problems.front(), c.problem);
  }
}

}  // namespace
}  // namespace zx81

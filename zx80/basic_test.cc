#include "zx80/basic.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace zx80 {
namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(Zx80BasicLines, LinesEndAtNewlineButNotInsideASkip) {
  // 10 REM; 20 holding 126 and the three bytes behind it (one a 118).
  const Bytes area = {0, 10, 254, 118, 0, 20, 126, 118, 0, 0, 118};
  zx::Problems problems;
  std::vector<unsigned> visited;
  const auto lines =
      ReadBasicLines(zx::Memory(area, 16424), 16435, problems,
                     [&](const zx::BasicLine& line) { visited.push_back(line.number); });
  EXPECT_TRUE(problems.empty());
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(visited, (std::vector<unsigned>{10, 20}));
  EXPECT_EQ(Bytes(lines[0].body.begin(), lines[0].body.end()), Bytes{254});
  EXPECT_EQ(lines[0].length, 2u);
  EXPECT_EQ(lines[1].address, 16428);
  EXPECT_EQ(Bytes(lines[1].body.begin(), lines[1].body.end()), (Bytes{126, 118, 0, 0}));
  EXPECT_TRUE(lines[1].ended);
}

TEST(Zx80BasicLines, DamageIsToldAndTheWalkStops) {
  const struct {
    const char* what;
    Bytes area;
    long end;
    std::size_t lines;
    const char* problem;
  } cases[] = {
      {"a line number cut short", {0}, 16425, 0, "the line number at 16424 is cut short by VARS"},
      {"no NEWLINE before VARS",
       {0, 10, 254, 0},
       16428,
       1,
       "line 10 at 16424 runs past VARS without its NEWLINE"},
      {"VARS behind the file",
       {0, 10, 254},
       16500,
       1,
       "line 10 at 16424 runs past the end of the file without its NEWLINE"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    zx::Problems problems;
    EXPECT_EQ(ReadBasicLines(zx::Memory(c.area, 16424), c.end, problems).size(), c.lines);
    EXPECT_EQ(problems, zx::Problems{c.problem});
  }
}

}  // namespace
}  // namespace zx80

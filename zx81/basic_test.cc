#include "zx81/basic.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace zx81 {
namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(Zx81BasicLines, EachLineInOrderHandedToTheVisitor) {
  // 10 REM, 20 with an empty body.
  const Bytes area = {0, 10, 2, 0, 234, 118, 0, 20, 1, 0, 118};
  const zx::Memory memory(area, 16509);
  zx::Problems problems;
  std::vector<unsigned> visited;
  const auto lines = ReadBasicLines(
      memory, 16520, problems, [&](const zx::BasicLine& line) { visited.push_back(line.number); });
  EXPECT_TRUE(problems.empty());
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(visited, (std::vector<unsigned>{10, 20}));
  EXPECT_EQ(lines[0].address, 16509);
  EXPECT_EQ(lines[0].length, 2u);
  EXPECT_EQ(Bytes(lines[0].body.begin(), lines[0].body.end()), Bytes{234});
  EXPECT_TRUE(lines[0].ended);
  EXPECT_EQ(lines[1].address, 16515);
  EXPECT_TRUE(lines[1].body.empty());
}

TEST(Zx81BasicLines, DamageIsToldAndTheWalkStops) {
  const struct {
    const char* what;
    Bytes area;
    long end;
    std::size_t lines;
    const char* problem;
  } cases[] = {
      {"a header cut short by D_FILE",
       {0, 10, 2},
       16512,
       0,
       "the line header at 16509 is cut short by D_FILE"},
      {"a line past D_FILE",
       {0, 10, 9, 0, 234, 118},
       16515,
       1,
       "line 10 at 16509 runs past D_FILE: its length 9 reaches 16522, 7 bytes too far"},
      {"D_FILE behind the file",
       {0, 10, 9, 0, 234, 118},
       17000,
       1,
       "line 10 at 16509 runs past the end of the file: its length 9 reaches 16522, 7 bytes too "
       "far"},
      {"no NEWLINE", {0, 10, 2, 0, 234, 0}, 16515, 1, "line 10 at 16509 does not end with NEWLINE"},
      {"a length of 0", {0, 10, 0, 0}, 16513, 1, "line 10 at 16509 does not end with NEWLINE"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    zx::Problems problems;
    const auto lines = ReadBasicLines(zx::Memory(c.area, 16509), c.end, problems);
    EXPECT_EQ(lines.size(), c.lines);
    EXPECT_EQ(problems, zx::Problems{c.problem});
  }
}

}  // namespace
}  // namespace zx81

#include "zx/display_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zx {
namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr long kDFile = 16600;

struct Read {
  std::optional<Screen> screen;
  Problems problems;
};

Read ReadBytes(const Bytes& bytes, long limit = -1) {
  static Bytes held;
  held = bytes;
  Read read;
  read.screen =
      ReadScreen(Memory(held, kDFile), kDFile,
                 limit < 0 ? kDFile + static_cast<long>(bytes.size()) : limit, read.problems);
  return read;
}

// A display file: the first NEWLINE, then each row and its NEWLINE.
Bytes Display(const std::vector<Bytes>& rows) {
  Bytes bytes = {118};
  for (const Bytes& row : rows) {
    bytes.insert(bytes.end(), row.begin(), row.end());
    bytes.push_back(118);
  }
  return bytes;
}

TEST(ReadScreen, CollapsedDisplayOf25Newlines) {
  std::vector<Bytes> rows(24);
  rows[0] = {45, 46};     // HI
  rows[23] = {128, 166};  // inverse space, inverse A
  const Read r = ReadBytes(Display(rows));
  ASSERT_TRUE(r.screen);
  EXPECT_TRUE(r.problems.empty());
  EXPECT_FALSE(r.screen->full);
  EXPECT_EQ(r.screen->rows_read, 24);
  EXPECT_EQ(r.screen->rows[0], (Bytes{45, 46}));
  EXPECT_TRUE(r.screen->rows[1].empty());
  EXPECT_EQ(r.screen->rows[23], (Bytes{128, 166}));
}

TEST(ReadScreen, FullDisplayOf24RowsOf32) {
  std::vector<Bytes> rows(24, Bytes(32, 0));
  rows[5][31] = 63;  // Z in the last column
  const Read r = ReadBytes(Display(rows));
  ASSERT_TRUE(r.screen);
  EXPECT_TRUE(r.problems.empty());
  EXPECT_TRUE(r.screen->full);
  EXPECT_EQ(r.screen->rows[5][31], 63);
}

TEST(ReadScreen, Damage) {
  std::vector<Bytes> rows(24);
  std::vector<Bytes> long_row = rows;
  long_row[2] = Bytes(40, 38);
  std::vector<Bytes> odd = rows;
  odd[0] = {38, 100, 245, 39};
  Bytes no_newline = Display(rows);
  no_newline[0] = 38;
  const struct {
    const char* what;
    Bytes bytes;
    long limit;
    std::vector<std::string> problems;
  } cases[] = {
      {"no NEWLINE at D_FILE",
       no_newline,
       -1,
       {"the display file at 16600 does not begin with NEWLINE"}},
      {"a row of 40",
       Display(long_row),
       -1,
       {"display row 3 holds 40 codes; the first 32 are shown"}},
      {"codes that are no characters",
       Display(odd),
       -1,
       {"display row 1 holds 2 codes that are no characters, shown blank"}},
      {"ends at row 3",
       Bytes{118, 118, 118, 38},
       -1,
       {"the display file ends at 16604 inside row 3 of 24"}},
      {"ends at VARS",
       Display(rows),
       kDFile + 5,
       {"the display file ends at 16605 inside row 5 of 24"}},
  };
  for (const auto& c : cases) {
    const Read r = ReadBytes(c.bytes, c.limit);
    ASSERT_TRUE(r.screen) << c.what;
    EXPECT_EQ(r.problems, c.problems) << c.what;
    EXPECT_FALSE(r.screen->full) << c.what;
  }
}

TEST(ReadScreen, ALongRowKeeps32CodesAndNoCharacterShowsBlank) {
  std::vector<Bytes> rows(24);
  rows[0] = Bytes(40, 38);
  rows[1] = {38, 100, 39};
  const Read r = ReadBytes(Display(rows));
  ASSERT_TRUE(r.screen);
  EXPECT_EQ(r.screen->rows[0], Bytes(32, 38));
  EXPECT_EQ(r.screen->rows[1], (Bytes{38, 0, 39}));
  EXPECT_EQ(r.screen->rows_read, 24);
}

TEST(ReadScreen, NothingWhenDFileIsOutsideTheFile) {
  Problems problems;
  const Bytes bytes = {118};
  EXPECT_FALSE(ReadScreen(Memory(bytes, kDFile), kDFile + 1, kDFile + 1, problems));
  EXPECT_FALSE(ReadScreen(Memory(bytes, kDFile), kDFile - 1, kDFile + 1, problems));
  EXPECT_TRUE(problems.empty());
}

}  // namespace
}  // namespace zx

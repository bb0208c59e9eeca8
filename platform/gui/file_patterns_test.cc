/*
 * Compares whole glob strings, not what they match, and checks the icon suffix at both its edges:
 * a name that is nothing else, and one that continues after it.
 */
#include "platform/gui/file_patterns.h"

#include <gtest/gtest.h>

namespace platform::gui {
namespace {

TEST(GlobFromPlatformPattern, TranslatesTheWildcards) {
  struct Case {
    const char* pattern;
    const char* glob;
  } cases[] = {
      {"#?.(p|81|o)", "*.{[pP],81,[oO]}"},
      {"", "*"},
      {"#?", "*"},
      {"?.81", "?.81"},
      {"#(ab)x", "*[xX]"},
      {"a'?b", "[aA]?[bB]"},
      {"[a-c]1", "[a-c]1"},
      {"x*,{}", "[xX][*][,][{][}]"},
      {"(a|b", "{[aA],[bB]}"},
      {"a|b)", "[aA]|[bB])"},
  };
  // A failing row does not stop the later ones; the printed pattern tells which failed.
  for (const Case& c : cases)
    EXPECT_EQ(GlobFromPlatformPattern(c.pattern), c.glob) << c.pattern;
}

TEST(IsIconName, RecognisesInfoFilesInAnyCase) {
  EXPECT_TRUE(IsIconName("frog.info"));
  EXPECT_TRUE(IsIconName("Disk.INFO"));
  EXPECT_TRUE(IsIconName(".info"));
  // Four characters, one too short for the suffix.
  EXPECT_FALSE(IsIconName("info"));
  EXPECT_FALSE(IsIconName("frog.p"));
  EXPECT_FALSE(IsIconName("frog.info.p"));
}

}  // namespace
}  // namespace platform::gui

#include "zx80/system_variables.h"

#include <gtest/gtest.h>

namespace zx80 {
namespace {

TEST(Zx80SystemVariableTable, TheWholeBlockWithoutAGapEachWithAMeaning) {
  const auto table = SystemVariableTable();
  ASSERT_EQ(table.size(), 22u);
  int next = 16384;
  for (const zx::SystemVariable& variable : table) {
    EXPECT_EQ(variable.address, next) << variable.name;
    EXPECT_FALSE(variable.meaning.empty()) << variable.name;
    next += variable.size;
  }
  EXPECT_EQ(next, 16424);
  EXPECT_EQ(zx::FindSystemVariable(table, "DF_END")->address, 16400);
}

}  // namespace
}  // namespace zx80

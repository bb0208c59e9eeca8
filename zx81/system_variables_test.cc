#include "zx81/system_variables.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace zx81 {
namespace {

TEST(Zx81SystemVariableTable, VersnToMembotWithoutAGapEachWithAMeaning) {
  const auto table = SystemVariableTable();
  ASSERT_EQ(table.size(), 32u);
  int next = 16393;
  for (const zx::SystemVariable& variable : table) {
    EXPECT_EQ(variable.address, next) << variable.name;
    EXPECT_FALSE(variable.meaning.empty()) << variable.name;
    next += variable.size;
  }
  EXPECT_EQ(next, 16507);
  EXPECT_EQ(zx::FindSystemVariable(table, "NXTLIN")->address, 16425);
  EXPECT_EQ(zx::FindSystemVariable(table, "NXTLIN")->meaning,
            "the address of the next program line to run");
  EXPECT_EQ(zx::FindSystemVariable(table, "ERR_NR"), nullptr);
}

TEST(Zx81SystemVariableTable, ValuesOfAShortBlock) {
  // VERSN 0, E_PPC 10, D_FILE cut short after its low byte.
  const std::vector<std::uint8_t> bytes = {0, 10, 0, 0x83};
  const auto values = zx::ReadSystemVariables(SystemVariableTable(), zx::Memory(bytes, 16393));
  ASSERT_EQ(values.size(), 32u);
  EXPECT_TRUE(values[0].present);
  EXPECT_EQ(values[0].value, 0u);
  EXPECT_TRUE(values[1].present);
  EXPECT_EQ(values[1].value, 10u);
  EXPECT_FALSE(values[2].present);
  EXPECT_FALSE(values[31].present);
}

}  // namespace
}  // namespace zx81

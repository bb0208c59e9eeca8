/*
 * Checks the layout of both tables, then the values read through them. The layout tests walk each
 * table by address and look up single names; the reading tests build small program images, some
 * with bytes patched in, and pick values out by name with Find. An image index is the address
 * minus the image's base, 16393 on the ZX81 and 16384 on the ZX80.
 */
#include "zxinspect/system_variables.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/zx80_builder.h"
#include "testing/zx81_builder.h"

namespace zxinspect {
namespace {

TEST(SystemVariableTable, EachMachinesBlockWithoutAGap) {
  const struct {
    Machine machine;
    int first;
    int end;
    std::size_t count;
  } cases[] = {
      {Machine::kZx81, 16393, 16507, 32},  // VERSN to the end of MEMBOT
      {Machine::kZx80, 16384, 16424, 22},  // the whole 40-byte block
  };
  for (const auto& c : cases) {
    const auto table = SystemVariableTable(c.machine);
    ASSERT_EQ(table.size(), c.count);
    // `next` is the address where the coming entry must begin: VERSN at 16393 with size 1 puts
    // E_PPC at 16394. A gap, an overlap or a wrong size shows at the following entry, or at `end`
    // for the last: MEMBOT gives 16477 + 30 = 16507.
    int next = c.first;
    for (const SystemVariable& variable : table) {
      EXPECT_EQ(variable.address, next) << variable.name;
      next += variable.size;
    }
    EXPECT_EQ(next, c.end);
  }
}

TEST(SystemVariableTable, TheAddressesTheWalksUse) {
  const struct {
    Machine machine;
    const char* name;
    int address;
  } cases[] = {
      {Machine::kZx81, "D_FILE", 16396}, {Machine::kZx81, "VARS", 16400},
      {Machine::kZx81, "E_LINE", 16404}, {Machine::kZx81, "NXTLIN", 16425},
      {Machine::kZx81, "PRBUFF", 16444}, {Machine::kZx81, "MEMBOT", 16477},
      {Machine::kZx80, "VARS", 16392},   {Machine::kZx80, "E_LINE", 16394},
      {Machine::kZx80, "D_FILE", 16396}, {Machine::kZx80, "DF_EA", 16398},
      {Machine::kZx80, "DF_END", 16400}, {Machine::kZx80, "FRAMES", 16414},
  };
  for (const auto& c : cases) {
    // No variable lies at -1, so a name missing from the table fails the comparison below.
    int found = -1;
    for (const SystemVariable& variable : SystemVariableTable(c.machine)) {
      if (variable.name == c.name)
        found = variable.address;
    }
    EXPECT_EQ(found, c.address) << c.name;
  }
}

// The value of `name` in `values`.
const SystemVariableValue& Find(const std::vector<SystemVariableValue>& values,
                                const std::string& name) {
  // The result refers into `values`, which must outlive its use.
  for (const SystemVariableValue& value : values) {
    if (value.variable->name == name)
      return value;
  }
  // Static, so that the reference stays valid after the return. The failure is recorded without
  // ending the test, which goes on with an absent, zero value.
  static SystemVariableValue none;
  ADD_FAILURE() << "no " << name;
  return none;
}

TEST(ReadSystemVariables, BytesWordsPairsAndBlocks) {
  // The program begins at 16509, so its single line of 6 bytes puts D_FILE at 16515.
  zxtest::Bytes image = zxtest::Zx81ProgramImage({{10, "{PRINT}"}});
  image[0] = 7;                     // VERSN
  image[16438 - 16393] = 12;        // COORDS x
  image[16439 - 16393] = 34;        // COORDS y
  // Index 51 + 32 = 83; the last byte shows that the span covers all 33.
  image[16444 - 16393 + 32] = 118;  // PRBUFF's last byte
  const Memory memory(image, 16393);
  const auto values = ReadSystemVariables(Machine::kZx81, memory);
  EXPECT_EQ(Find(values, "VERSN").value, 7u);
  // One line of 4 + 2 bytes: D_FILE right behind it.
  EXPECT_EQ(Find(values, "D_FILE").value, 16515u);
  const SystemVariableValue& coords = Find(values, "COORDS");
  EXPECT_EQ(coords.value, 12u);
  EXPECT_EQ(coords.second, 34u);
  const SystemVariableValue& prbuff = Find(values, "PRBUFF");
  ASSERT_EQ(prbuff.bytes.size(), 33u);
  EXPECT_EQ(prbuff.bytes[32], 118);
}

TEST(ReadSystemVariables, AFileCutShortLacksTheRest) {
  const zxtest::Bytes image(12, 1);  // 16393 to 16404: E_LINE's first byte only
  const auto values = ReadSystemVariables(Machine::kZx81, Memory(image, 16393));
  EXPECT_TRUE(Find(values, "VARS").present);
  // DEST takes 16402 and 16403, the last variable that fits whole; E_LINE would also need 16405.
  EXPECT_TRUE(Find(values, "DEST").present);
  EXPECT_FALSE(Find(values, "E_LINE").present);
  EXPECT_FALSE(Find(values, "MEMBOT").present);
}

TEST(ReadSystemVariables, Zx80Block) {
  // The program follows the system variables at 16424, and its 4 bytes lead to VARS at 16428.
  const zxtest::Bytes image = zxtest::Zx80ProgramImage({{10, "{PRINT}"}});
  const auto values = ReadSystemVariables(Machine::kZx80, Memory(image, 16384));
  // Line 10: 2 bytes of number, PRINT, NEWLINE: VARS at 16428.
  EXPECT_EQ(Find(values, "VARS").value, 16428u);
  // One byte of variables area separates E_LINE from VARS, and D_FILE follows two bytes later.
  EXPECT_EQ(Find(values, "E_LINE").value, 16429u);
  EXPECT_EQ(Find(values, "D_FILE").value, 16431u);
}

}  // namespace
}  // namespace zxinspect

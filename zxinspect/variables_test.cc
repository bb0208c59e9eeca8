/*
 * Feeds hand-made bytes to ReadVariables and checks the decoded variables, the address of the end
 * marker and the problems reported. Read places the bytes at kVars and keeps them alive, and the
 * small helpers turn a variable's name, numbers and characters into text to compare. The first
 * tests walk a sound area of each machine; the later ones cut or falsify the bytes to pin down
 * where the walk stops and what it keeps.
 */
#include "zxinspect/variables.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "zxinspect/numbers.h"
#include "zxinspect/text.h"

namespace zxinspect {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The address given to the first byte. The expected messages spell out 17000 and 17006, so a new
// value here means changing those strings too.
constexpr long kVars = 17000;

struct Walked {
  VariablesArea area;
  Problems problems;
};

// Each call overwrites the one static buffer, so the spans of an earlier result must not be used
// after the next call. Names, dimensions and problems are held by the result itself and stay
// valid.
Walked Read(Machine machine, const Bytes& bytes) {
  static Bytes held;  // the variables' spans point into it
  held = bytes;
  Walked walked;
  walked.area = ReadVariables(machine, Memory(held, kVars), kVars, walked.problems);
  return walked;
}

std::string Name(Machine machine, const Variable& variable) {
  std::string out;
  AppendNameText(machine, variable.name, out);
  return out;
}

// The numbers of a variable as the machine prints them, blank-separated.
std::string Numbers(Machine machine, const Variable& variable) {
  std::string out;
  const std::size_t size = NumberSize(machine);
  // Steps by whole numbers only; a rest shorter than one number is not printed.
  for (std::size_t i = 0; i + size <= variable.numbers.size(); i += size) {
    if (!out.empty())
      out += ' ';
    out += NumberText(machine, variable.numbers.subspan(i, size));
  }
  return out;
}

std::string Text(Machine machine, const Variable& variable) {
  std::string out;
  AppendCodesText(machine, variable.text, out);
  return out;
}

TEST(ReadVariables, Zx81EachKind) {
  const Walked w =
      Read(Machine::kZx81,
           {// A = 1
            0x66, 0x81, 0x00, 0x00, 0x00, 0x00,
            // AB1 = -2.5 (B = 39, 1 = 29 + 128)
            0xA6, 39, 29 + 128, 0x82, 0xA0, 0x00, 0x00, 0x00,
            // S$ = "HI" (S = 56)
            0x58, 0x02, 0x00, 45, 46,
            // N(2,2) = 0, 1, 10, .5
            0x93, 0x19, 0x00, 0x02, 0x02, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x81,
            0x00, 0x00, 0x00, 0x00, 0x84, 0x20, 0x00, 0x00, 0x00, 0x80, 0x00, 0x00, 0x00, 0x00,
            // C$(2,3) = "ABC", "DEF" (C = 40)
            0xC8, 0x0B, 0x00, 0x02, 0x02, 0x00, 0x03, 0x00, 38, 39, 40, 41, 42, 43,
            // FOR I = 3 TO 10 STEP 1, line 20 (I = 46)
            0xEE, 0x82, 0x40, 0x00, 0x00, 0x00, 0x84, 0x20, 0x00, 0x00, 0x00, 0x81, 0x00, 0x00,
            0x00, 0x00, 0x14, 0x00, 0x80});
  EXPECT_TRUE(w.problems.empty());
  const std::vector<Variable>& v = w.area.variables;
  ASSERT_EQ(v.size(), 6u);
  // The terms are the sizes of the six variables. N takes 28: the first byte, two bytes of length
  // and the 25 that the length counts (1 + 2 * 2 + 4 * 5). Its last element begins with 0x80,
  // which must not be taken for the end marker, as it lies inside a variable.
  EXPECT_EQ(w.area.end_marker, kVars + 6 + 8 + 5 + 28 + 14 + 18);

  EXPECT_EQ(v[0].kind, VariableKind::kNumber);
  EXPECT_EQ(Name(Machine::kZx81, v[0]), "A");
  EXPECT_EQ(Numbers(Machine::kZx81, v[0]), "1");
  EXPECT_EQ(v[0].address, kVars);

  EXPECT_EQ(v[1].kind, VariableKind::kNumber);
  EXPECT_EQ(Name(Machine::kZx81, v[1]), "AB1");
  // The exponent 0x82 stands for 2 to the power 2, and the top bit of 0xA0 is the sign. With that
  // bit read as the leading 1 of the mantissa, 0xA0 / 256 is 0.625, and 0.625 * 4 is 2.5.
  EXPECT_EQ(Numbers(Machine::kZx81, v[1]), "-2.5");

  EXPECT_EQ(v[2].kind, VariableKind::kString);
  EXPECT_EQ(Name(Machine::kZx81, v[2]), "S");
  EXPECT_EQ(Text(Machine::kZx81, v[2]), "HI");

  EXPECT_EQ(v[3].kind, VariableKind::kNumberArray);
  EXPECT_EQ(Name(Machine::kZx81, v[3]), "N");
  EXPECT_EQ(v[3].dimensions, (std::vector<unsigned>{2, 2}));
  EXPECT_EQ(Numbers(Machine::kZx81, v[3]), "0 1 10 .5");

  EXPECT_EQ(v[4].kind, VariableKind::kCharacterArray);
  EXPECT_EQ(Name(Machine::kZx81, v[4]), "C");
  EXPECT_EQ(v[4].dimensions, (std::vector<unsigned>{2, 3}));
  EXPECT_EQ(Text(Machine::kZx81, v[4]), "ABCDEF");

  EXPECT_EQ(v[5].kind, VariableKind::kForLoop);
  EXPECT_EQ(Name(Machine::kZx81, v[5]), "I");
  EXPECT_EQ(Numbers(Machine::kZx81, v[5]), "3 10 1");
  EXPECT_EQ(v[5].line, 20u);
}

// The top three bits mean other things here than on the ZX81: 010 is a number with a longer name,
// 100 a string and 101 an array.
TEST(ReadVariables, Zx80EachKind) {
  // As real ZX80 programs hold them.
  const Walked w =
      Read(Machine::kZx80, {0x76, 0x19, 0x00,                                // Q = 25
                            0x49, 0xB6, 0x1B, 0x00,                          // DQ = 27
                            0x7D, 0xDE, 0xFF,                                // X = -34
                            0x9D, 0x29, 0x2E, 0x01,                          // X$ = "DI"
                            0x92, 0x01,                                      // M$ = ""
                            0xB4, 0x02, 0x0A, 0x00, 0x0B, 0x00, 0x0C, 0x00,  // O(2): 10 11 12
                            0xFF, 0x17, 0x00, 0x16, 0x00, 0x10, 0x00,  // FOR Z: 23 TO 22, line 16
                            0x80});
  EXPECT_TRUE(w.problems.empty());
  const std::vector<Variable>& v = w.area.variables;
  ASSERT_EQ(v.size(), 7u);
  EXPECT_EQ(Name(Machine::kZx80, v[0]), "Q");
  EXPECT_EQ(Numbers(Machine::kZx80, v[0]), "25");
  EXPECT_EQ(Name(Machine::kZx80, v[1]), "DQ");
  EXPECT_EQ(Numbers(Machine::kZx80, v[1]), "27");
  // 0xDE, 0xFF is 0xFFDE with the low byte first, which is -34 as a signed 16-bit integer.
  EXPECT_EQ(Numbers(Machine::kZx80, v[2]), "-34");
  EXPECT_EQ(v[3].kind, VariableKind::kString);
  EXPECT_EQ(Name(Machine::kZx80, v[3]), "X");
  EXPECT_EQ(Text(Machine::kZx80, v[3]), "DI");
  EXPECT_EQ(v[4].kind, VariableKind::kString);
  // The quote code follows the first byte directly, so the string is empty but still takes two
  // bytes.
  EXPECT_EQ(Text(Machine::kZx80, v[4]), "");
  EXPECT_EQ(v[5].kind, VariableKind::kNumberArray);
  EXPECT_EQ(v[5].dimensions, (std::vector<unsigned>{2}));  // DIM O(2): O(0) to O(2)
  EXPECT_EQ(Numbers(Machine::kZx80, v[5]), "10 11 12");
  EXPECT_EQ(v[6].kind, VariableKind::kForLoop);
  EXPECT_EQ(Name(Machine::kZx80, v[6]), "Z");
  EXPECT_EQ(Numbers(Machine::kZx80, v[6]), "23 22");
  EXPECT_EQ(v[6].line, 16u);
  // The sizes in order: 3 + 4 + 3 + 4 + 2 + 8 + 7.
  EXPECT_EQ(w.area.end_marker, kVars + 31);
}

// Each case yields exactly one problem, since a walk that stops at a variable does not also report
// the missing end marker. A cut number or FOR-NEXT variable is dropped, while a cut string or
// array is kept with the part that is there; this is why the expected count is 0 or 1.
TEST(ReadVariables, Damage) {
  const struct {
    const char* what;
    Machine machine;
    Bytes bytes;
    std::size_t variables;
    const char* problem;
  } cases[] = {
      {"no end marker",
       Machine::kZx81,
       {0x66, 0x81, 0, 0, 0, 0},
       1,
       "the variables area from 17000 has no end marker (0x80) before the end of the file"},
      {"empty area",
       Machine::kZx81,
       {},
       0,
       "the variables area from 17000 has no end marker (0x80) before the end of the file"},
      {"unknown kind",
       Machine::kZx81,
       {0x66, 0x81, 0, 0, 0, 0, 0x26, 0x80},
       1,
       "the variables area holds a code of no kind of variable (0x26) at 17006; the rest of it "
       "is not read"},
      {"number cut",
       Machine::kZx81,
       {0x66, 0x81, 0},
       0,
       "the number at 17000 runs past the end of the file"},
      {"long name cut",
       Machine::kZx81,
       {0xA6, 39, 40},
       0,
       "the number at 17000 runs past the end of the file"},
      {"string cut",
       Machine::kZx81,
       {0x58, 0x05, 0x00, 45},
       1,
       "the string at 17000 runs past the end of the file"},
      {"array length disagrees",
       Machine::kZx81,
       {0x93, 0x09, 0x00, 0x01, 0x01, 0x00, 0x81, 0, 0, 0, 0, 0x80, 0x80},
       1,
       "the array of numbers at 17000 has the length 9, its dimensions make it 8"},
      {"array cut",
       Machine::kZx81,
       {0xC8, 0x0C, 0x00, 0x01, 0x09, 0x00, 38},
       1,
       "the array of characters at 17000 runs past the end of the file"},
      {"FOR cut",
       Machine::kZx81,
       {0xEE, 0x81, 0, 0, 0, 0},
       0,
       "the FOR-NEXT variable at 17000 runs past the end of the file"},
      {"ZX80 string without its quote",
       Machine::kZx80,
       {0x9D, 0x29, 0x2E},
       1,
       "the string at 17000 runs past the end of the file"},
      {"ZX80 array cut",
       Machine::kZx80,
       {0xB4, 0x05, 0x01, 0x00},
       1,
       "the array of numbers at 17000 runs past the end of the file"},
      {"ZX80 unknown kind",
       Machine::kZx80,
       {0xC6, 0x80},
       0,
       "the variables area holds a code of no kind of variable (0xC6) at 17000; the rest of it "
       "is not read"},
  };
  for (const auto& c : cases) {
    const Walked w = Read(c.machine, c.bytes);
    EXPECT_EQ(w.area.variables.size(), c.variables) << c.what;
    // Must hold before the first problem is read below. A failure here ends the whole test, so
    // later cases do not run.
    ASSERT_EQ(w.problems.size(), 1u) << c.what;
    EXPECT_EQ(w.problems[0], c.problem) << c.what;
  }
}

// The bytes end far below 65535; it is the file_ends flag, not the address, that changes the
// wording of the message.
TEST(ReadVariables, InAFileLongerThanMemoryTheWalkEndsAtTheTopOfMemory) {
  const struct {
    Bytes bytes;
    const char* problem;
  } cases[] = {
      {{0x58, 0x05, 0x00, 45}, "the string at 17000 runs past the top of memory (65535)"},
      {{},
       "the variables area from 17000 has no end marker (0x80) before the top of memory (65535)"},
  };
  for (const auto& c : cases) {
    const Memory memory(c.bytes, kVars, /*file_ends=*/false);
    Problems problems;
    ReadVariables(Machine::kZx81, memory, kVars, problems);
    EXPECT_EQ(problems, Problems{c.problem});
  }
}

// The length 9 leads to offset 3 + 9 = 12, where the second variable begins. A step by the
// dimensions would land on 0xFF at offset 11 and take it for a FOR-NEXT variable. The extra byte
// stays out of the numbers, because they end where the dimensions do.
TEST(ReadVariables, ArrayWithAWrongLengthIsSteppedOverByItsLength) {
  // N(1) with a length one too large: the walk goes on behind the length.
  const Walked w = Read(Machine::kZx81, {0x93, 0x09, 0x00, 0x01, 0x01, 0x00, 0x81, 0, 0, 0, 0, 0xFF,
                                         0x66, 0x81, 0, 0, 0, 0, 0x80});
  ASSERT_EQ(w.area.variables.size(), 2u);
  EXPECT_EQ(Numbers(Machine::kZx81, w.area.variables[0]), "1");
  EXPECT_EQ(w.area.variables[1].address, kVars + 12);
  EXPECT_EQ(w.area.end_marker, kVars + 18);
}

// The length leaves 10 - 1 - 2 * 3 = 3 characters, far fewer than the dimensions ask for, and the
// smaller amount wins. The walk caps the product at 65536 elements, finds the length in
// disagreement and reports that as the one problem, then steps on by 3 + 10 bytes to the end
// marker.
TEST(ReadVariables, HugeDimensionsReadOnlyWhatIsThere) {
  // A$(65535,65535,65535): the length field says 10.
  const Walked w = Read(Machine::kZx81, {0xC6, 0x0A, 0x00, 0x03, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                         38, 39, 40, 0x80});
  ASSERT_EQ(w.area.variables.size(), 1u);
  EXPECT_EQ(Text(Machine::kZx81, w.area.variables[0]), "ABC");
  EXPECT_EQ(w.area.end_marker, kVars + 13);
  EXPECT_EQ(w.problems.size(), 1u);
}

}  // namespace
}  // namespace zxinspect

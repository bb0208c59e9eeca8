#include "zxinspect/image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace zxinspect {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Only the extension of the last path component counts, and all of it has to match:
// "dir.p/notes.txt" gives no format despite its directory, nor does "p", which has no dot, or
// "frog.pp".
TEST(FormatFromName, ExtensionsInAnyCase) {
  const struct {
    const char* name;
    std::optional<FileFormat> format;
  } cases[] = {
      {"frog.p", FileFormat::kZx81P},
      {"FROG.P", FileFormat::kZx81P},
      {"a.81", FileFormat::kZx81_81},
      {"ORQUESTA.P81", FileFormat::kZx81P81},
      {"x.p81", FileFormat::kZx81P81},
      {"draughts.O", FileFormat::kZx80O},
      {"game.80", FileFormat::kZx80_80},
      {"dir.p/notes.txt", std::nullopt},
      {"p", std::nullopt},
      {"", std::nullopt},
      {"frog.pp", std::nullopt},
      {"x.b81", std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FormatFromName(c.name), c.format) << c.name;
}

// A given machine keeps an extension of its own; otherwise it falls back to kZx81P or kZx80O, so
// "a.o" with kZx81 becomes kZx81P. Without a machine the extension decides alone.
TEST(ChooseFormat, MachineOptionOverridesAnExtensionOfTheOtherMachine) {
  const struct {
    const char* name;
    std::optional<Machine> machine;
    std::optional<FileFormat> format;
  } cases[] = {
      {"a.p81", Machine::kZx81, FileFormat::kZx81P81},
      {"a.81", Machine::kZx81, FileFormat::kZx81_81},
      {"a.o", Machine::kZx81, FileFormat::kZx81P},
      {"a.bin", Machine::kZx81, FileFormat::kZx81P},
      {"a.p", Machine::kZx80, FileFormat::kZx80O},
      {"a.80", Machine::kZx80, FileFormat::kZx80_80},
      {"a.bin", std::nullopt, std::nullopt},
      {"a.O", std::nullopt, FileFormat::kZx80O},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ChooseFormat(c.name, c.machine), c.format) << c.name;
}

TEST(SplitImage, P81NameEndsAtItsFirstByteWithBit7) {
  // "FROG": F=43, R=55, O=52, G=44 (+128 on the last).
  const Bytes file = {43, 55, 52, 44 + 128, 0xAA, 0xBB};
  const ImageParts parts = SplitImage(file, FileFormat::kZx81P81);
  // The end mark is stripped from the name, so 172 comes back as 44.
  EXPECT_EQ(parts.name, (Bytes{43, 55, 52, 44}));
  EXPECT_TRUE(parts.name_terminated);
  EXPECT_EQ(parts.image_offset, 4u);
  EXPECT_EQ(parts.memory.size(), 2u);
  EXPECT_EQ(parts.memory.base(), 16393);
  EXPECT_EQ(parts.memory.At(16393), 0xAA);
}

// Without an end mark there is no place for the image to start, so the memory stays empty.
TEST(SplitImage, P81NameThatNeverEndsTakesTheWholeFile) {
  const Bytes file = {43, 55, 52};
  const ImageParts parts = SplitImage(file, FileFormat::kZx81P81);
  EXPECT_FALSE(parts.name_terminated);
  EXPECT_EQ(parts.name, file);
  EXPECT_EQ(parts.memory.size(), 0u);
  const ImageParts empty = SplitImage({}, FileFormat::kZx81P81);
  EXPECT_FALSE(empty.name_terminated);
  EXPECT_TRUE(empty.name.empty());
}

TEST(SplitImage, PlainImagesStartAtTheirMachinesBase) {
  const Bytes file = {7, 8};
  EXPECT_EQ(SplitImage(file, FileFormat::kZx81P).memory.base(), 16393);
  EXPECT_EQ(SplitImage(file, FileFormat::kZx81_81).memory.base(), 16393);
  EXPECT_EQ(SplitImage(file, FileFormat::kZx80O).memory.base(), 16384);
  EXPECT_EQ(SplitImage(file, FileFormat::kZx80_80).image_offset, 0u);
}

// An image has room for 65536 - 16393 = 49143 bytes on the ZX81 and 65536 - 16384 = 49152 on the
// ZX80. EndName gives the top of memory only when file bytes are left over, not when the file ends
// exactly there.
TEST(SplitImage, MemoryEndsAtTheTopOfTheAddressSpace) {
  const struct {
    FileFormat format;
    std::size_t size;  // of the file
    std::size_t memory;
    long end;
    const char* end_name;
  } cases[] = {
      {FileFormat::kZx81P, 49143, 49143, 65536, "the end of the file"},
      {FileFormat::kZx81P, 49144, 49143, 65536, "the top of memory (65535)"},
      {FileFormat::kZx81P, 300000, 49143, 65536, "the top of memory (65535)"},
      {FileFormat::kZx80O, 49152, 49152, 65536, "the end of the file"},
      {FileFormat::kZx80_80, 49153, 49152, 65536, "the top of memory (65535)"},
      {FileFormat::kZx81P81, 3 + 49143, 49143, 65536, "the end of the file"},
  };
  for (const auto& c : cases) {
    Bytes file(c.size, 0);
    file[2] = 0x80;  // a .p81 name of 3 bytes
    const ImageParts parts = SplitImage(file, c.format);
    EXPECT_EQ(parts.memory.size(), c.memory) << c.size;
    EXPECT_EQ(parts.memory.end(), c.end) << c.size;
    EXPECT_EQ(parts.memory.EndName(), c.end_name) << c.size;
    EXPECT_EQ(parts.image_size, c.size - parts.image_offset) << c.size;
    // Only the first bytes read, of a file of that size: the same parts.
    const std::optional<std::size_t> needed = BytesNeeded(c.format, file);
    ASSERT_TRUE(needed);
    const std::size_t read = std::min(*needed, file.size());
    // The third argument is the size of the whole file: with it, 49143 bytes read of 300000 still
    // report an image_size of 300000.
    const ImageParts head = SplitImage(std::span(file).first(read), c.format, c.size);
    EXPECT_EQ(head.memory.size(), c.memory) << c.size;
    EXPECT_EQ(head.image_size, parts.image_size) << c.size;
    EXPECT_EQ(head.memory.EndName(), c.end_name) << c.size;
  }
}

// The result is the name's length plus the room above the base, even if the head is shorter. A P81
// head whose name has not ended gives no number, since the image's offset is still unknown.
TEST(BytesNeeded, TheNameAndTheImageUpToTheTopOfMemory) {
  const struct {
    FileFormat format;
    Bytes head;
    std::optional<std::size_t> needed;
  } cases[] = {
      {FileFormat::kZx81P, {}, 49143},
      {FileFormat::kZx81_81, {1, 2}, 49143},
      {FileFormat::kZx80O, {}, 49152},
      {FileFormat::kZx80_80, {}, 49152},
      {FileFormat::kZx81P81, {43, 55, 52, 44 + 128, 0}, 4 + 49143},
      {FileFormat::kZx81P81, {43, 55}, std::nullopt},
      {FileFormat::kZx81P81, {}, std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(BytesNeeded(c.format, c.head), c.needed) << FormatName(c.format);
}

TEST(CheckLength, ExactTrailerSurplusMissing) {
  const Bytes ten(10, 0x0B);
  const ImageParts memory = SplitImage(ten, FileFormat::kZx81P);
  const struct {
    unsigned e_line;
    LengthCheck::Kind kind;
    long expected;
    int trailer;
    bool out_of_range = false;
  } cases[] = {
      {16403, LengthCheck::Kind::kExact, 10, -1},
      {16402, LengthCheck::Kind::kTrailer, 9, 0x0B},
      {16400, LengthCheck::Kind::kSurplus, 7, -1},
      {16404, LengthCheck::Kind::kMissing, 11, -1},
      {16393, LengthCheck::Kind::kSurplus, 0, -1},
      // E_LINE below the image's start gives no length: all 10 bytes are
      // surplus.
      {0, LengthCheck::Kind::kSurplus, 0, -1, true},
      {16392, LengthCheck::Kind::kSurplus, 0, -1, true},
  };
  for (const auto& c : cases) {
    const LengthCheck check = CheckLength(memory, static_cast<std::uint16_t>(c.e_line));
    EXPECT_EQ(check.kind, c.kind) << c.e_line;
    EXPECT_EQ(check.expected, c.expected) << c.e_line;
    EXPECT_EQ(check.actual, 10) << c.e_line;
    EXPECT_EQ(check.trailer, c.trailer) << c.e_line;
    EXPECT_EQ(check.out_of_range, c.out_of_range) << c.e_line;
  }
}

}  // namespace
}  // namespace zxinspect

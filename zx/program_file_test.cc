#include "zx/program_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zx {
namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(ZxFileFormat, ExtensionsNamesAndMachines) {
  const struct {
    const char* file_name;
    FileFormat format;
    const char* extension;
    const char* name;
    Machine machine;
    long base;
  } cases[] = {
      {"frog.p", FileFormat::kZx81P, ".p", "P", Machine::kZx81, 16393},
      {"FROG.P", FileFormat::kZx81P, ".p", "P", Machine::kZx81, 16393},
      {"a.81", FileFormat::kZx81_81, ".81", "81", Machine::kZx81, 16393},
      {"dir.x/a.P81", FileFormat::kZx81P81, ".p81", "p81", Machine::kZx81, 16393},
      {"b.o", FileFormat::kZx80O, ".o", "o", Machine::kZx80, 16384},
      {"b.80", FileFormat::kZx80_80, ".80", "80", Machine::kZx80, 16384},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file_name);
    ASSERT_EQ(FormatFromName(c.file_name), c.format);
    EXPECT_EQ(FormatExtension(c.format), c.extension);
    EXPECT_EQ(FormatName(c.format), c.name);
    EXPECT_EQ(MachineOf(c.format), c.machine);
    EXPECT_EQ(ImageBase(c.machine), c.base);
  }
  for (const char* other : {"", "p", ".", "a.txt", "a.p8", "a.tzx", "a.o1", "a.80x"})
    EXPECT_EQ(FormatFromName(other), std::nullopt) << other;
}

TEST(ZxProgramFile, SplitsAndJoins) {
  const struct {
    const char* what;
    Bytes file;
    FileFormat format;
    Bytes name;
    Bytes image;
  } cases[] = {
      {"a .P file is all image", {1, 2, 0x80}, FileFormat::kZx81P, {}, {1, 2, 0x80}},
      {"an empty .o file", {}, FileFormat::kZx80O, {}, {}},
      {".p81 name of one code", {0xA6, 1, 2}, FileFormat::kZx81P81, {0xA6}, {1, 2}},
      {".p81 name then image with bit 7 bytes",
       {0x26, 0x27, 0xA8, 0x80, 0xFF},
       FileFormat::kZx81P81,
       {0x26, 0x27, 0xA8},
       {0x80, 0xFF}},
      {".p81 of a name alone", {0x26, 0xA7}, FileFormat::kZx81P81, {0x26, 0xA7}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const ProgramFile file = ReadProgramFile(c.file, c.format);
    EXPECT_EQ(file.format, c.format);
    EXPECT_EQ(file.name, c.name);
    EXPECT_EQ(file.image, c.image);
    EXPECT_EQ(WriteProgramFile(file), c.file);
  }
}

TEST(ZxProgramFile, P81NameThatNeverEnds) {
  for (const Bytes& file : {Bytes{}, Bytes{0x26, 0x27, 0x7F}}) {
    EXPECT_EQ(P81NameLength(file), std::nullopt);
    try {
      ReadProgramFile(file, FileFormat::kZx81P81);
      ADD_FAILURE() << "no error";
    } catch (const FormatError& error) {
      EXPECT_STREQ(error.what(), "the .p81 name never ends: no byte of the file has bit 7 set");
      EXPECT_EQ(error.address(), -1);
    }
  }
  EXPECT_EQ(P81NameLength(Bytes{0, 0x80, 0x81}), 2u);
}

TEST(ZxFormatError, KeepsItsAddress) {
  const FormatError error("a line header", 16509);
  EXPECT_STREQ(error.what(), "a line header");
  EXPECT_EQ(error.address(), 16509);
}

TEST(Zx81Name, FromText) {
  const struct {
    const char* text;
    std::optional<Bytes> name;
  } cases[] = {
      {"FROG", Bytes{0x2B, 0x37, 0x34, 0xAC}},
      {"frog", Bytes{0x2B, 0x37, 0x34, 0xAC}},
      {"A", Bytes{0xA6}},
      {"09 ", Bytes{28, 37, 0x80}},
      {"\"$:?()><=+-*/;,.",
       Bytes{11, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27 | 0x80}},
      {"", std::nullopt},
      {"A_B", std::nullopt},
      {"\xA3", std::nullopt},
      {"A\nB", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Zx81NameFromText(c.text), c.name);
  }
  EXPECT_EQ(Zx81NameFromText(std::string_view("A\0B", 3)), std::nullopt);
}

TEST(Zx81Name, ToText) {
  const struct {
    Bytes name;
    const char* text;
  } cases[] = {
      {{0x2B, 0x37, 0x34, 0xAC}, "FROG"},
      {{0x2B, 0x37, 0x34, 0x2C}, "FROG"},
      {{0x80}, " "},
      {{12, 0x81}, "\u00A3\u2598"},
      {{0x81, 0xA6}, "\u259FA"},
      {{0xA6, 0xA6}, "AA"},
      {{0x40, 0xC0, 0xFE}, "\uFFFD\uFFFD\uFFFD"},
      {{}, ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Zx81NameToText(c.name), c.text);
}

}  // namespace
}  // namespace zx

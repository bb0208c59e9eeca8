/*
 * Compares built images with bytes worked out by hand, and checks that reading a built image gives
 * back the same lines. Successful builds are unwrapped by Image, while refusals are tested on the
 * variant itself. The reader's failures use WithProgram, which can pair any D_FILE with any bytes.
 * Throughout, a file offset is the address less 16393, so offset 116 is address 16509.
 */
#include "zxbasic/program_image.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Bytes from hexadecimal pairs separated by blanks.
Bytes FromHex(const std::string& text) {
  Bytes bytes;
  // Each step covers two digits and the blank after them; the last pair needs no blank. "00 0A"
  // has 5 characters, so k takes 0 and 3, and an empty text gives no bytes.
  for (std::size_t k = 0; k + 1 < text.size(); k += 3)
    bytes.push_back(static_cast<std::uint8_t>(std::stoi(text.substr(k, 2), nullptr, 16)));
  return bytes;
}

Bytes Repeat(std::uint8_t byte, std::size_t count) {
  return Bytes(count, byte);
}

Bytes Join(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& part : parts)
    all.insert(all.end(), part.begin(), part.end());
  return all;
}

Bytes Image(const std::variant<Bytes, BuildError>& built) {
  // ASSERT_TRUE would need a void function, so a refusal is recorded here and an empty vector
  // returned.
  EXPECT_TRUE(std::holds_alternative<Bytes>(built));
  return std::holds_alternative<Bytes>(built) ? std::get<Bytes>(built) : Bytes();
}

// "10 CLS": D_FILE 16515, VARS 16540, E_LINE 16541, the edit line up to
// 16545, the calculator stack from 16546.
TEST(BuildProgramImage, WritesTheSystemVariablesLinesDisplayAndVariables) {
  const Bytes expected = Join({
      FromHex("00 00 00 83 40 84 40 9C 40 00 00 9D 40 A1 40 00 00 A2 40 A2 40 00 5D 40 00 02 00 "
              "00 FF FF FF 37 83 40 00 00 00 00 00 8D 0C 00 00 FF FF 00 00 BC 21 18 40"),
      Repeat(0x00, 32),  // PRBUFF
      {0x76},
      Repeat(0x00, 32),  // MEMBOT and the two bytes behind it
      FromHex("00 0A 02 00 FB 76"),
      Repeat(0x76, 25),  // the collapsed display file
      {0x80},
  });
  // The body's one code and the NEWLINE make the length 2. The line number is stored high byte
  // first (00 0A), the length low byte first (02 00).
  EXPECT_EQ(Image(BuildProgramImage({{10, {251}}}, std::nullopt)), expected);
}

TEST(BuildProgramImage, EmptyProgram) {
  const Bytes image = Image(BuildProgramImage({}, std::nullopt));
  ASSERT_EQ(image.size(), 116u + 25 + 1);
  EXPECT_EQ(image[3], 0x7D);  // D_FILE 16509
  EXPECT_EQ(image[4], 0x40);
  EXPECT_EQ(image.back(), 0x80);
}

TEST(BuildProgramImage, AutorunPutsTheLineAddressInNxtlin) {
  // Line 5 (5 bytes) at 16509, the first line 10 at 16514 (0x4082).
  const std::vector<BasicLine> lines = {{5, {}}, {10, {251}}, {10, {227}}};
  const Bytes image = Image(BuildProgramImage(lines, 10));
  EXPECT_EQ(image[32], 0x82);
  EXPECT_EQ(image[33], 0x40);
  const Bytes first = Image(BuildProgramImage(lines, 5));
  EXPECT_EQ(first[32], 0x7D);
  EXPECT_EQ(first[33], 0x40);

  const auto missing = BuildProgramImage(lines, 20);
  ASSERT_TRUE(std::holds_alternative<BuildError>(missing));
  EXPECT_EQ(std::get<BuildError>(missing).line, 3u);
  EXPECT_NE(std::get<BuildError>(missing).message.find("no line 20"), std::string::npos);
}

// The line, the display, the end marker and the edit line must end below
// 32768: a body of 16223 bytes is the most one line can hold.
TEST(BuildProgramImage, RefusesAProgramBeyondTheMemory) {
  const BasicLine largest{1, Bytes(16223, 0)};
  const Bytes image = Image(BuildProgramImage({largest}, std::nullopt));
  EXPECT_EQ(image.size(), 116u + 4 + 16223 + 1 + 25 + 1);
  // The line ends at 16509 + 4 + 16223 + 1 = 32737, the display at 32762, the end marker at 32763
  // and the 5 codes of the edit line at 32768. STKBOT is the first address behind them, so it may
  // equal the limit.
  EXPECT_EQ(image[17] | image[18] << 8, 32768);  // STKBOT

  const auto one_more = BuildProgramImage({{1, Bytes(16224, 0)}}, std::nullopt);
  ASSERT_TRUE(std::holds_alternative<BuildError>(one_more));
  EXPECT_EQ(std::get<BuildError>(one_more).line, 0u);
  // The first line takes 16005 bytes and fits by itself; the second adds 305, for 16310 against
  // the 16228 there is room for. The fault is put on the line that crosses the limit.
  const auto second = BuildProgramImage({{1, Bytes(16000, 0)}, {2, Bytes(300, 0)}}, std::nullopt);
  ASSERT_TRUE(std::holds_alternative<BuildError>(second));
  EXPECT_EQ(std::get<BuildError>(second).line, 1u);
}

TEST(ReadProgramLines, ReadsTheLinesOfAMadeImage) {
  // A REM whose body holds a NEWLINE code: the length field decides.
  const std::vector<BasicLine> lines = {{0, {234, 118, 1}}, {10, {}}, {65535, {251}}};
  // Also covered are the lowest and highest line numbers and an empty body, whose length field is
  // 1 for the NEWLINE alone.
  const auto read = ReadProgramLines(Image(BuildProgramImage(lines, std::nullopt)));
  ASSERT_TRUE(std::holds_alternative<std::vector<BasicLine>>(read));
  EXPECT_EQ(std::get<std::vector<BasicLine>>(read), lines);
}

// A system-variable block with D_FILE = `d_file`, then `program`.
Bytes WithProgram(unsigned d_file, const Bytes& program) {
  Bytes image(116, 0);
  image[3] = static_cast<std::uint8_t>(d_file & 0xFF);
  image[4] = static_cast<std::uint8_t>(d_file >> 8);
  image.insert(image.end(), program.begin(), program.end());
  return image;
}

TEST(ReadProgramLines, SaysWhatIsNotWellFormed) {
  struct Case {
    const char* what;
    Bytes image;
    const char* message;  // a part of it
  };
  // Two cases by their numbers: 121 bytes end at 16393 + 121 = 16514, one short of D_FILE; and a
  // length of 3 from 16513 ends at 16516, past D_FILE at 16515, though the line's last byte is a
  // NEWLINE.
  const Case cases[] = {
      {"short", Bytes(115, 0), "shorter than the 116 bytes"},
      {"D_FILE low", WithProgram(16508, {}), "D_FILE (16508) lies below the program's start"},
      {"D_FILE past the end", WithProgram(16515, FromHex("00 0A 02 00 FB")),
       "the file ends at address 16514, before D_FILE (16515)"},
      {"header cut", WithProgram(16512, FromHex("00 0A 02")),
       "a line header at address 16509 is cut short"},
      {"length 0", WithProgram(16513, FromHex("00 0A 00 00")),
       "line 10 at address 16509 has the length 0"},
      {"past D_FILE", WithProgram(16515, FromHex("00 0A 03 00 FB 76 76")),
       "line 10 at address 16509: its length 3 runs past D_FILE (16515)"},
      {"no NEWLINE", WithProgram(16521, FromHex("00 0A 02 00 FB 76 00 14 02 00 FB 00")),
       "line 20 at address 16515: its length 2 does not end at a NEWLINE"},
  };
  for (const Case& c : cases) {
    const auto read = ReadProgramLines(c.image);
    ASSERT_TRUE(std::holds_alternative<std::string>(read)) << c.what;
    EXPECT_NE(std::get<std::string>(read).find(c.message), std::string::npos)
        << c.what << ": " << std::get<std::string>(read);
  }
  // No lines at all, and lines with bytes after D_FILE.
  const auto empty = ReadProgramLines(WithProgram(16509, FromHex("76 76")));
  ASSERT_TRUE(std::holds_alternative<std::vector<BasicLine>>(empty));
  EXPECT_TRUE(std::get<std::vector<BasicLine>>(empty).empty());
}

TEST(P81NameLength, CountsTheNameUpToItsMarkedLastCode) {
  // A8 is the first byte with its top bit set and counts as part of the name; the zeros behind it
  // do not.
  EXPECT_EQ(P81NameLength(FromHex("26 27 A8 00 00")), 3u);
  EXPECT_EQ(P81NameLength(FromHex("80")), 1u);
  EXPECT_EQ(P81NameLength(FromHex("26 27")), std::nullopt);
  EXPECT_EQ(P81NameLength({}), std::nullopt);
}

}  // namespace

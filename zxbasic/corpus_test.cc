// The real programs of the corpus: each lists as text that makes the
// identical file again, and the hidden numbers worked out from the digits
// are the ones the programs hold.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "testing/run_program.h"
#include "testing/test_files.h"
#include "zx/program_file.h"
#include "zx81/number.h"
#include "zxbasic/file_text.h"
#include "zxbasic/text_form.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

struct Program {
  std::string name;
  std::string path;
  zx::FileFormat format = zx::FileFormat::kZx81P;
  Bytes file;   // the file's bytes
  Bytes image;  // the memory image (a .p81 file's name removed)
};

// The program files of the corpus, both machines (.p, .81, .p81, .o, .80
// in any case).
std::vector<Program> CorpusPrograms(bool with_zx80 = false) {
  std::vector<Program> programs;
  std::vector<std::string> files = zxtest::CorpusFiles("zx81");
  for (const std::string& pair : zxtest::CorpusFiles("pairs"))
    files.push_back(pair);
  if (with_zx80) {
    for (const std::string& file : zxtest::CorpusFiles("zx80"))
      files.push_back(file);
  }
  for (const std::string& path : files) {
    const auto format = zx::FormatFromName(path);
    if (!format || (!with_zx80 && zx::MachineOf(*format) == zx::Machine::kZx80))
      continue;
    const auto bytes = zxtest::ReadFile(path);
    if (!bytes)
      continue;
    const Bytes file = zxtest::ToBytes(*bytes);
    Program program;
    program.name = std::filesystem::path(path).filename().string();
    program.path = path;
    program.format = *format;
    program.file = file;
    program.image = zx::ReadProgramFile(file, *format).image;
    programs.push_back(std::move(program));
  }
  return programs;
}

// The lines of a well-formed program area (a line's length field ends at
// its NEWLINE, the lines fill the area to D_FILE), or nothing.
std::optional<std::vector<BasicLine>> WellFormedLines(const Bytes& image) {
  if (image.size() < 116)
    return std::nullopt;
  const std::size_t end = (image[3] | image[4] << 8) - 16393u;
  if (end < 116 || end > image.size())
    return std::nullopt;
  std::vector<BasicLine> lines;
  std::size_t at = 116;
  while (at < end) {
    if (end - at < 4)
      return std::nullopt;
    const std::size_t length = image[at + 2] | image[at + 3] << 8;
    if (length == 0 || at + 4 + length > end || image[at + 3 + length] != 118)
      return std::nullopt;
    lines.push_back({static_cast<std::uint16_t>(image[at] << 8 | image[at + 1]),
                     Bytes(image.begin() + static_cast<long>(at + 4),
                           image.begin() + static_cast<long>(at + 3 + length))});
    at += 4 + length;
  }
  return lines;
}

// The files whose layout pointers are out of order (D_FILE below the
// program's start), so that they list as #image: all their bytes.
const std::set<std::string> kListedAsBytes = {
    "nucinv16.p",
    "test_autoconfig.p",
};

// Each file lists as text that makes the identical image again, and the
// text of the made image is the same text.
TEST(ZxbasicCorpus, ListThenMakeGivesTheIdenticalFile) {
  if (!zxtest::HaveCorpus())
    GTEST_SKIP() << "no corpus at " << ZX_CORPUS_DIR;
  std::set<std::string> as_bytes;
  std::size_t round_trips = 0;
  std::size_t typed_lines = 0;
  std::size_t exact_lines = 0;
  for (const Program& program : CorpusPrograms(true)) {
    const zx::Machine machine = zx::MachineOf(program.format);
    const std::string text = ListImageText(program.image, machine);
    if (text.rfind("#image", 0) == 0)
      as_bytes.insert(program.name);
    ImageMaker maker(machine, false, std::nullopt);
    std::size_t number = 0;
    std::size_t start = 0;
    while (start < text.size()) {
      const std::size_t end = text.find('\n', start);
      ASSERT_NE(end, std::string::npos) << program.name;
      maker.AddLine(++number, std::string_view(text).substr(start, end - start));
      const std::string_view line = std::string_view(text).substr(start, end - start);
      typed_lines += !line.empty() && line[0] >= '0' && line[0] <= '9';
      exact_lines += line.rfind("#line ", 0) == 0;
      start = end + 1;
    }
    const auto made = maker.Finish();
    ASSERT_TRUE(made) << program.name << ": "
                      << (maker.errors().empty() ? "" : maker.errors()[0].message);
    EXPECT_EQ(*made, program.image) << program.name;
    EXPECT_EQ(ListImageText(*made, machine), text) << program.name;
    ++round_trips;
  }
  std::cout << round_trips << " programs made again byte for byte; " << typed_lines
            << " lines as typed, " << exact_lines << " as #line\n";
  EXPECT_EQ(as_bytes, kListedAsBytes);
}

// The same through the program itself, file by file: list, make, and the
// file made is the file listed, name and trailer included.
TEST(ZxbasicCorpus, TheProgramListsAndMakesEachFileAgain) {
  if (!zxtest::HaveCorpus())
    GTEST_SKIP() << "no corpus at " << ZX_CORPUS_DIR;
  zxtest::TempDir dir;
  const std::string text = dir.Path("program.bas");
  for (const Program& program : CorpusPrograms(true)) {
    const std::string made = dir.Path("program" + std::string(zx::FormatExtension(program.format)));
    const auto listed = zxtest::RunProgram("zxbasic", {"list", program.path, "-o", text});
    ASSERT_EQ(listed.code, 0) << program.name << ": " << listed.err;
    const auto make = zxtest::RunProgram("zxbasic", {"make", text, "-o", made});
    ASSERT_EQ(make.code, 0) << program.name << ": " << make.err;
    EXPECT_EQ(zxtest::ToBytes(zxtest::ReadFile(made).value()), program.file) << program.name;
  }
}

// The book's texts (tomwhite__zx81-not-only-30-programs), made with no
// --notation: the notation is told from each text, and the BASIC area of
// what is made equals the one of the .P built from the text, but for the
// texts named here with the cause.
const std::set<std::string> kBookDifferences = {
    // The .P's builder rounds .5 and .1 to the nearest; the ZX81 (and
    // zxbasic) store .5 one bit lower and .1 cut off.
    "fruit_machine",
};

TEST(ZxbasicCorpus, TheBookTextsMakeTheirPrograms) {
  const std::string folder =
      std::string(ZX_CORPUS_DIR) + "/texts/tomwhite__zx81-not-only-30-programs";
  if (!std::filesystem::is_directory(folder))
    GTEST_SKIP() << "no corpus texts at " << folder;
  zxtest::TempDir dir;
  const std::string made = dir.Path("made.p");
  // The BASIC area: from 16509 up to D_FILE.
  const auto basic = [](const std::string& image) {
    if (image.size() < 116)
      return std::string();
    const std::size_t d_file =
        static_cast<unsigned char>(image[3]) + 256u * static_cast<unsigned char>(image[4]) - 16393u;
    return d_file < 116 || d_file > image.size() ? std::string() : image.substr(116, d_file - 116);
  };
  std::set<std::string> differ;
  int compared = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("src__", 0) != 0)
      continue;
    const std::string stem = name.substr(5, name.rfind('.') - 5);
    const auto program = zxtest::ReadFile(folder + "/web__images__" + stem + ".p");
    if (!program)
      continue;
    const auto make = zxtest::RunProgram("zxbasic", {"make", entry.path().string(), "-o", made});
    ASSERT_EQ(make.code, 0) << name << ": " << make.err;
    const auto image = zxtest::ReadFile(made);
    ASSERT_TRUE(image.has_value()) << name;
    if (basic(*image) != basic(*program))
      differ.insert(stem);
    std::filesystem::remove(made);
    ++compared;
  }
  EXPECT_EQ(compared, 28);
  EXPECT_EQ(differ, kBookDifferences);
}

// Literals whose stored bytes lie near their digits' value but come from a
// conversion that rounds every quotient: FOURIER.P stores .5 as
// 80 00 00 00 00 where every other program holds 7F 7F FF FF FF.
const std::set<std::pair<std::string, std::string>> kOtherConversion = {
    {"FOURIER.P", ".1"},
    {"FOURIER.P", ".5"},
    {"FOURIER.P", "1.999"},
    {"FOURIER.P", "1E-10"},
};

TEST(ZxbasicCorpus, HiddenNumbersAgreeWithTheStoredOnes) {
  if (!zxtest::HaveCorpus())
    GTEST_SKIP() << "no corpus at " << ZX_CORPUS_DIR;
  std::size_t agreed = 0;
  std::set<std::pair<std::string, std::string>> others;
  for (const Program& program : CorpusPrograms()) {
    const auto read = WellFormedLines(program.image);
    if (!read)
      continue;
    for (const BasicLine& line : *read) {
      for (const NumberLiteral& literal : FindNumberLiterals(line.body)) {
        // A hidden number "matches its digits" when it lies within a few
        // units of its last bit of their value; other hidden numbers were
        // put there on purpose.
        const double digits = std::strtod(literal.digits.c_str(), nullptr);
        const double stored = zx81::Zx81NumberValue(literal.hidden);
        if (std::fabs(stored - digits) > std::ldexp(std::fabs(digits), -29))
          continue;
        if (zx81::ParseZx81Number(literal.digits) == literal.hidden) {
          ++agreed;
          continue;
        }
        others.insert({program.name, literal.digits});
        EXPECT_TRUE(kOtherConversion.contains({program.name, literal.digits}))
            << program.name << " line " << line.number << ": " << literal.digits;
      }
    }
  }
  std::cout << agreed << " hidden numbers agree\n";
  EXPECT_EQ(others, kOtherConversion);
}

}  // namespace

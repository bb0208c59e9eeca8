// The real programs of the corpus: each well-formed one lists as text that
// makes the same BASIC area again, and the hidden numbers worked out from
// the digits are the ones the programs hold.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <set>
#include <string>
#include <vector>

#include "testing/run_program.h"
#include "testing/test_files.h"
#include "zx81/number.h"
#include "zxbasic/program_image.h"
#include "zxbasic/text_form.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

struct Program {
  std::string name;
  Bytes image;  // the .P image (a .p81 file's name removed)
};

// The ZX81 program files of the corpus (.p, .81, .p81 in any case).
std::vector<Program> CorpusPrograms() {
  std::vector<Program> programs;
  std::vector<std::string> files = zxtest::CorpusFiles("zx81");
  for (const std::string& pair : zxtest::CorpusFiles("pairs"))
    files.push_back(pair);
  for (const std::string& path : files) {
    std::string extension = std::filesystem::path(path).extension().string();
    for (char& c : extension)
      c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (extension != ".p" && extension != ".81" && extension != ".p81")
      continue;
    const auto bytes = zxtest::ReadFile(path);
    if (!bytes)
      continue;
    Bytes image = zxtest::ToBytes(*bytes);
    if (extension == ".p81") {
      const auto name = P81NameLength(image);
      image.erase(image.begin(), image.begin() + static_cast<long>(name.value_or(image.size())));
    }
    programs.push_back({std::filesystem::path(path).filename().string(), std::move(image)});
  }
  return programs;
}

Bytes BasicArea(const Bytes& image) {
  const std::size_t end = (image[3] | image[4] << 8) - 16393u;
  return Bytes(image.begin() + 116, image.begin() + static_cast<long>(end));
}

// The files whose lines do not fill their program area as length fields
// say (machine code after a line, a length that runs on, an empty file).
const std::set<std::string> kNotWellFormed = {
    "1987.P",
    "3DDefender.p",
    "Asteroids (Quicksilva).p",
    "BEAMRIDE.81",
    "HERO.81",
    "MAGIC-ZX.81",
    "QS Defenda (Quicksilva 1981, QZX 0037).p81",
    "STARFIGH.81",
    "Timex TS2050 Utility - Smart Terminal 1.p",
    "bipods.p",
    "frogger_sega.p",
    "nolimits.81",
    "nucinv16.p",
    "sllc.81",
    "test_autoconfig.p",
};

TEST(ZxbasicCorpus, ListThenMakeGivesTheSameBasicArea) {
  if (!zxtest::HaveCorpus())
    GTEST_SKIP() << "no corpus at " << ZX_CORPUS_DIR;
  std::set<std::string> skipped;
  std::size_t round_trips = 0;
  for (const Program& program : CorpusPrograms()) {
    const auto read = ReadProgramLines(program.image);
    if (const auto* why = std::get_if<std::string>(&read)) {
      std::cout << "skipped " << program.name << ": not well formed: " << *why << "\n";
      skipped.insert(program.name);
      continue;
    }
    const auto& lines = std::get<std::vector<BasicLine>>(read);
    std::string text;
    std::vector<BasicLine> again;
    for (const BasicLine& line : lines) {
      const std::string line_text = ListBasicLine(line);
      text += line_text + "\n";
      const auto parsed = ParseBasicLine(line_text);
      ASSERT_TRUE(std::holds_alternative<BasicLine>(parsed))
          << program.name << ": " << line_text << ": " << std::get<TextError>(parsed).message;
      again.push_back(std::get<BasicLine>(parsed));
    }
    const auto built = BuildProgramImage(again, std::nullopt);
    ASSERT_TRUE(std::holds_alternative<Bytes>(built))
        << program.name << ": " << std::get<BuildError>(built).message;
    const Bytes& made = std::get<Bytes>(built);
    EXPECT_EQ(BasicArea(made), BasicArea(program.image)) << program.name;
    // And the made file lists as the same text.
    const auto relisted = ReadProgramLines(made);
    ASSERT_TRUE(std::holds_alternative<std::vector<BasicLine>>(relisted)) << program.name;
    std::string text_again;
    for (const BasicLine& line : std::get<std::vector<BasicLine>>(relisted))
      text_again += ListBasicLine(line) + "\n";
    EXPECT_EQ(text_again, text) << program.name;
    ++round_trips;
  }
  std::cout << round_trips << " programs made again byte for byte, " << skipped.size()
            << " skipped\n";
  EXPECT_EQ(skipped, kNotWellFormed);
}

// The same through the program itself, file by file.
TEST(ZxbasicCorpus, TheProgramListsAndMakesEachFileAgain) {
  if (!zxtest::HaveCorpus())
    GTEST_SKIP() << "no corpus at " << ZX_CORPUS_DIR;
  std::vector<std::string> files = zxtest::CorpusFiles("zx81");
  for (const std::string& pair : zxtest::CorpusFiles("pairs")) {
    if (pair.ends_with(".p"))
      files.push_back(pair);
  }
  zxtest::TempDir dir;
  const std::string text = dir.Path("program.bas");
  const std::string made = dir.Path("program.p");
  for (const std::string& path : files) {
    const std::string name = std::filesystem::path(path).filename().string();
    if (name == "PROVENANCE.md")
      continue;
    const auto listed = zxtest::RunProgram("zxbasic", {"list", path, "-o", text});
    if (kNotWellFormed.contains(name)) {
      EXPECT_EQ(listed.code, 1) << name;
      EXPECT_NE(listed.err.find("is not a well-formed ZX81 program"), std::string::npos)
          << name << ": " << listed.err;
      continue;
    }
    ASSERT_EQ(listed.code, 0) << name << ": " << listed.err;
    const auto make = zxtest::RunProgram("zxbasic", {"make", text, "-o", made});
    ASSERT_EQ(make.code, 0) << name << ": " << make.err;
    Bytes original = zxtest::ToBytes(zxtest::ReadFile(path).value());
    if (name.ends_with(".p81") || name.ends_with(".P81"))
      original.erase(original.begin(),
                     original.begin() + static_cast<long>(P81NameLength(original).value()));
    EXPECT_EQ(BasicArea(zxtest::ToBytes(zxtest::ReadFile(made).value())), BasicArea(original))
        << name;
    const auto again = zxtest::RunProgram("zxbasic", {"list", made});
    EXPECT_EQ(again.code, 0) << name;
    EXPECT_EQ(again.out, zxtest::ReadFile(text).value()) << name;
  }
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
    const auto read = ReadProgramLines(program.image);
    if (!std::holds_alternative<std::vector<BasicLine>>(read))
      continue;
    for (const BasicLine& line : std::get<std::vector<BasicLine>>(read)) {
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

// Writes the seed corpora and dictionaries of the fuzz harnesses from the
// bundled examples and the test helpers' program builders. Run as
// `make_fuzz_seeds FUZZ_FOLDER` (the source folder fuzz/); the files it
// writes are committed, so that a fuzzing pass starts from them without a
// build of this tool.
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "testing/examples.h"
#include "testing/test_files.h"
#include "testing/zx81_builder.h"

namespace {

using zxtest::Bytes;
using zxtest::Concat;
using zxtest::SetZx81Word;
using zxtest::Zx81LineBytes;
using zxtest::Zx81ProgramImage;
using zxtest::Zx81ProgramImageFromArea;

// ZX81 addresses of the system variables the listers read.
constexpr int kDFile = 16396;
constexpr int kVars = 16400;

struct Seed {
  std::string name;
  Bytes bytes;
};

Bytes Header(unsigned number, unsigned length) {
  return {static_cast<std::uint8_t>(number >> 8), static_cast<std::uint8_t>(number & 0xFF),
          static_cast<std::uint8_t>(length & 0xFF), static_cast<std::uint8_t>(length >> 8)};
}

Bytes Cut(Bytes bytes, std::size_t size) {
  bytes.resize(size < bytes.size() ? size : bytes.size());
  return bytes;
}

// ZX81 program files: the example, and the odd shapes the fault tests pin.
std::vector<Seed> Zx81Seeds() {
  const Bytes frog = zxtest::FrogProgram();
  Bytes invalid = frog;
  SetZx81Word(invalid, kVars, 16509);  // VARS below D_FILE
  Bytes far_d_file = Zx81ProgramImage({{10, "{PRINT}[1]"}});
  SetZx81Word(far_d_file, kDFile, 65535);
  SetZx81Word(far_d_file, kVars, 65535);
  SetZx81Word(far_d_file, 16404, 65535);
  SetZx81Word(far_d_file, 16410, 65535);
  SetZx81Word(far_d_file, 16412, 65535);
  // Line 10 whose length field says 3 more bytes than it holds, then line 20
  // whose length field says 2 fewer.
  const Bytes lying = Concat({Header(10, 7),
                              zxtest::Zx81Codes("{PRINT}A"),
                              {118, 0, 0, 0},
                              Header(20, 2),
                              zxtest::Zx81Codes("{LET}A=B"),
                              {118}});
  // A hidden number whose 5 bytes hold the end code.
  const Bytes hidden = Concat({Header(30, 9), {245, 29, 126, 118, 118, 0, 0, 118}, {118}});
  return {
      {"frog.p", frog},
      {"empty.p", {}},
      {"block-only.p", Cut(frog, 116)},
      {"block-cut.p", Cut(frog, 50)},
      {"header-cut.p", Cut(frog, 118)},
      {"line-cut.p", Cut(frog, 130)},
      {"invalid-vars.p", invalid},
      {"d-file-65535.p", far_d_file},
      {"length-lies.p", Zx81ProgramImageFromArea(lying)},
      {"hidden-118.p", Zx81ProgramImageFromArea(hidden)},
      {"rem.p", Zx81ProgramImage({{1, "{REM}#(126)#(118)#(0)#(255)"}, {2, "{RETURN}"}})},
      {"line-10000.p", Zx81ProgramImage({{10000, "{GOTO}[10000]"}, {65535, "{STOP}"}})},
      {"inverse.p", Zx81ProgramImage({{5, "{PRINT}\"%H%E%L%L%O #(128)#(139)#(191)\""}})},
  };
}

// Dictionary entries of the ZX81 formats: the end code, the number mark,
// REM, every keyword code, the usual addresses and a line header.
std::vector<std::string> Zx81Dictionary() {
  using namespace std::string_literals;
  std::vector<std::string> entries = {
      "\x76"s,
      "\x7E"s,
      "\xEA"s,
      "\x7E\x81\x00\x00\x00\x00"s,
      "\x7D\x40"s,
      "\x09\x40"s,
      "\x00\x00"s,
      "\xFF\xFF"s,
      "\x00\x80"s,
      "\xFF\x7F"s,
      "\x00\x0A\x07\x00"s,
      "\x76\x76\x76\x76"s,
  };
  for (int code = 192; code <= 255; ++code)
    entries.push_back(std::string(1, static_cast<char>(code)));
  return entries;
}

void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (out == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size() ||
      std::fclose(out) != 0) {
    std::fprintf(stderr, "make_fuzz_seeds: cannot write %s\n", path.c_str());
    std::exit(1);
  }
}

// A libFuzzer dictionary line: the entry in double quotes, every byte
// outside printable ASCII (and the quote and backslash) as \xNN.
std::string DictionaryLine(const std::string& entry) {
  std::string line = "\"";
  for (unsigned char c : entry) {
    if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\') {
      line += static_cast<char>(c);
    } else {
      char escaped[5];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
      line += escaped;
    }
  }
  return line + "\"\n";
}

struct Harness {
  std::function<std::vector<Seed>()> seeds;
  std::function<std::vector<std::string>()> dictionary;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_fuzz_seeds FUZZ_FOLDER\n");
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  const std::map<std::string, Harness> harnesses = {
      {"quenby", {Zx81Seeds, Zx81Dictionary}},
  };
  for (const auto& [name, harness] : harnesses) {
    const std::filesystem::path seeds = folder / "seeds" / name;
    std::filesystem::remove_all(seeds);
    for (const Seed& seed : harness.seeds())
      WriteFile(seeds / seed.name, zxtest::ToText(seed.bytes));
    std::string dictionary = "# " + name + ": written by make_fuzz_seeds\n";
    for (const std::string& entry : harness.dictionary())
      dictionary += DictionaryLine(entry);
    WriteFile(folder / "dicts" / (name + ".dict"), dictionary);
    std::printf("%s\n", name.c_str());
  }
  return 0;
}

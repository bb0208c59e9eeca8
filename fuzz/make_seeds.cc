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
#include "testing/zx80_builder.h"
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

// Glimmet reads the same files, and has limits of its own: the 32768-byte
// line buffer and the remaining count.
std::vector<Seed> GlimmetSeeds() {
  std::vector<Seed> seeds = Zx81Seeds();
  const Bytes big_length = Concat({Header(10, 40000), Bytes(64, 38), {118}});
  Bytes at_d_file = Zx81ProgramImage({{10, "{PRINT}[1]"}});
  SetZx81Word(at_d_file, kDFile, 16509);
  seeds.push_back({"length-40000.p", Zx81ProgramImageFromArea(big_length)});
  seeds.push_back(
      {"length-0-and-1.p", Zx81ProgramImageFromArea(Concat({Header(1, 0), Header(2, 1), {118}}))});
  seeds.push_back({"d-file-16509.p", at_d_file});
  return seeds;
}

// Orvane2 listing files: the 7-byte header and bodies with every kind of
// line.
std::vector<Seed> OrvaneSeeds() {
  const Bytes header = {0, 1, 2, 3, 4, 5, 6};
  return {
      {"too-short", {1, 2, 3, 4, 5, 6}},
      {"header-only", header},
      {"lines", Concat({header, {38, 118, 130, 39, 118, 40}})},
      {"empty-lines", Concat({header, {118, 118, 38, 118}})},
      {"graphics", Concat({header, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 118, 64, 127, 255}})},
      {"no-indent", Concat({header, {118, 130, 130, 118, 130, 38, 130, 118}})},
  };
}

std::vector<std::string> OrvaneDictionary() {
  return {"\x76", "\x82", "\x76\x82", "\x76\x76", "\x0C", "\x01", "\x3F", "\x40", "\xFF"};
}

// ZX80 program files: the example and its odd shapes.
std::vector<Seed> Zx80Seeds() {
  const Bytes frog = zxtest::FrogZx80Program();
  Bytes invalid = frog;
  zxtest::SetZx80Word(invalid, 16392, 65535);  // VARS above E_LINE
  Bytes no_lines = zxtest::Zx80ProgramImageFromArea({});
  zxtest::SetZx80Word(no_lines, 16396, 30000);  // D_FILE far above VARS
  Bytes far_vars = zxtest::Zx80ProgramImage({{10, "{PRINT}[1]"}});
  for (int address : {16392, 16394, 16396, 16398, 16400})
    zxtest::SetZx80Word(far_vars, address, 65535);
  return {
      {"frog.o", frog},
      {"block-only.o", Cut(frog, 40)},
      {"block-cut.o", Cut(frog, 20)},
      {"number-cut.o", Cut(frog, 41)},
      {"invalid-vars.o", invalid},
      {"no-lines.o", no_lines},
      {"vars-65535.o", far_vars},
      {"skip-118.o", zxtest::Zx80ProgramImage({{10, "{LET}A=[118]"}, {20, "{REM}#(126)#(118)"}})},
      {"line-10000.o", zxtest::Zx80ProgramImage({{10000, "{GO TO}[10]"}, {65535, "{STOP}"}})},
  };
}

std::vector<std::string> Zx80Dictionary() {
  using namespace std::string_literals;
  std::vector<std::string> entries = {
      "\x76"s,     "\x7E"s,     "\x7E\x0A\x00\x00"s, "\x28\x40"s, "\x00\x40"s,
      "\x00\x00"s, "\xFF\xFF"s, "\x00\x80"s,         "\x00\x0A"s, "\x76\x00\x14"s,
  };
  for (int code = 212; code <= 255; ++code)
    entries.push_back(std::string(1, static_cast<char>(code)));
  return entries;
}

// Listing files as the listers write them, and the bytes a viewer must
// never pass raw to a terminal.
std::vector<Seed> ViewerSeeds() {
  using zxtest::BytesOf;
  return {
      {"plain.txt", BytesOf("\n  10 PRINT A\n  20 GOTO 10\n")},
      {"inverse.txt", BytesOf("\n  30 PRINT \"\x1B[7mF\x1B[0m\x1B[7mR\x1B[0m\"\n")},
      {"graphics.txt",
       BytesOf("\n  40 \xB2\xB9\xB3\xB7\xBB\xAB\xB6\xA7\xF0\xD0\xA1\xB5\xF8\xBE\n")},
      {"controls.txt", BytesOf("a\tb\r\nc\x1B[m\x1B[7md\x01\x7F\x85\x9F\n\x1B[7m\n")},
      {"no-line-end.txt", BytesOf("\x1B[7m\xA3\xA9 1999")},
      // The graphics the terminal draws simply with GLYPHS=SIMPLE, the rest
      // of the twenty, and the glyphs that use a cell's edge rows.
      {"grey-halves.txt",
       BytesOf("\n  50 \xF0\xD0\xE5\xDE\xAF\x1B[7m\xF0\xBC\xBD\x1B[0m D_FILE g\xC9\xFF\n")},
  };
}

std::vector<std::string> ViewerDictionary() {
  return {"\x1B[7m", "\x1B[0m", "\x1B[m", "\x1B[", "\r\n", "\t", "\n", "\xB6", "\xA3", "\xD0"};
}

// Template and words: the first byte picks where the words come from (0 the
// program's argument words, split at NUL bytes; 1 a caller's line; 2 the
// line typed at the "?" prompt; 3 the text as written, a NUL byte, then the
// words), then the template up to a line feed.
std::vector<Seed> ReadArgsSeeds() {
  using zxtest::BytesOf;
  using namespace std::string_literals;
  const std::string tamsel = "INFILE/A,OUTFILE/A,P/S,81/S,CHECKSUM/S\n"s;
  const std::string viewer = "FILE/A,FONTNAME/K,FONTSIZE/K/N\n"s;
  return {
      {"tamsel-words", BytesOf("\x00"s + tamsel + "game.p\0game.81\0P"s)},
      {"tamsel-keywords", BytesOf("\x00"s + tamsel + "OUTFILE=out.p\0INFILE\0in.81\0CHECKSUM"s)},
      {"tamsel-quoted", BytesOf("\x01"s + tamsel + "\"P\" \"a *\"b*\" c\" 81")},
      {"tamsel-prompt", BytesOf("\x02"s + tamsel + "in.p out.81 P\n")},
      {"viewer", BytesOf("\x01"s + viewer + "\"T:caddywick.temp\" FONTNAME Spectrum FONTSIZE 8")},
      {"multi", BytesOf("\x01"s + "FROM/M/A,TO/A,ALL/S,REST/F\nA B C D ALL REST=x y")},
      {"numbers", BytesOf("\x00"s + "N/N/M,K/K/N\n-1\0+42\0K=9223372036854775807"s)},
      {"help", BytesOf("\x00"s + tamsel + "?"s)},
      {"written", BytesOf("\x03"s + tamsel + "\"P\" \"out.81\" P\0P\0out.81\0P"s)},
      {"written-mismatch", BytesOf("\x03"s + tamsel + "\"a\" b\0P\0b"s)},
      {"written-shell-split", BytesOf("\x03"s + tamsel + "\"P\" a\"b\0P\0a\"b"s)},
  };
}

std::vector<std::string> ReadArgsDictionary() {
  return {"/A", "/K", "/S", "/N", "/M", "/F", "=",      "\"",      "**",       "*\"",
          "*N", "*E", "?",  ",",  "\n", " ",  "INFILE", "OUTFILE", "CHECKSUM", "81"};
}

// Command lines as Caddywick builds them, and the shell's own forms.
std::vector<Seed> ShellSeeds() {
  using zxtest::BytesOf;
  return {
      {"quenby", BytesOf("Quenby >NIL: \"Work:games/frog.p\" \"T:caddywick.temp\"")},
      {"viewer",
       BytesOf("SYS:Utilities/MultiView \"T:caddywick.temp\" FONTNAME Spectrum FONTSIZE 8")},
      {"tamsel", BytesOf("Tamsel >NIL: \"a**b*\"c*Nd\" \"out.81\" P")},
      {"redirections", BytesOf("<in.txt tool >>\"out put\" arg ; comment")},
      {"two-lines", BytesOf("tool a\n ; only a comment")},
      {"empty-word", BytesOf("tool \"\" \"x\"y")},
      // An empty quoted command word with a redirection: once taken for a
      // line without a command that still had a redirection.
      {"empty-command", BytesOf("\"\">*;\\")},
      // Quoted redirection targets that begin with an operator are names.
      {"quoted-targets", BytesOf("tool >\">x\" <\"<y\" a\"b")},
  };
}

std::vector<std::string> ShellDictionary() {
  return {">", ">>", "<", "\"", "*", "**", "*\"", "*N", "*E", ";", "NIL:", "T:", "\n", "\t", " "};
}

// Snapshots for both conversions: three control bytes (bit 0 the checksum,
// bit 1 a read error, bit 2 a write error, bits 3-5 the switches P, 81 and
// CHECKSUM; the block size; where the error strikes), then the file.
std::vector<Seed> TamselSeeds() {
  const Bytes frog = zxtest::FrogProgram();
  return {
      {"frog.p", Concat({{0, 16, 0}, frog, {0x0B}})},
      {"frog.81-checksum", Concat({{1, 63, 0}, frog})},
      {"read-error", Concat({{2, 7, 100}, frog})},
      {"write-error", Concat({{5, 1, 200}, frog})},
      {"empty", {8, 0, 0}},
      {"one-byte", {16, 0, 0, 0xFF}},
      {"name-dot-p", Concat({{0, 3, 0}, zxtest::BytesOf("game.p")})},
  };
}

// Files for the DOS layer: bit 7 of the first byte asks for a large file
// (then the next two bytes give its length in 64-byte steps, up to four buffer blocks),
// else the next two bytes give it in bytes; eight bytes seed the mix of
// calls; the rest is the pattern the file repeats.
std::vector<Seed> DosFilesSeeds() {
  using zxtest::BytesOf;
  return {
      {"empty", {0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 0}},
      {"small", Concat({{0, 1, 0, 9, 8, 7, 6, 5, 4, 3, 2}, BytesOf("frog")})},
      {"one-block", Concat({{0x80, 64, 0, 1, 1, 2, 3, 5, 8, 13, 21}, zxtest::FrogProgram()})},
      {"past-one-block", Concat({{0x80, 64, 1, 2, 7, 1, 8, 2, 8, 1, 8}, {0xFF, 0x00, 0x76}})},
      {"three-blocks", Concat({{0x80, 191, 255, 3, 1, 4, 1, 5, 9, 2, 6}, {0x0B}})},
      // A Read of 0 bytes into no buffer, with bytes buffered: once handed
      // the null pointer to memcpy.
      {"read-nothing-into-null",
       {0x00, 0x01, 0x00, 0x09, 0x08, 0x07, 0x06, 0x66, 0xCA, 0x6F, 0x05, 0x04, 0x67, 0x00, 0x15,
        0x04, 0x03, 0x08, 0x07}},
  };
}

// Paths for the round trip from Caddywick's templates through the shell:
// the first byte picks the template (0 Varrick, 1 Quenby, 2 the viewer, 3
// Tamsel P, 4 Tamsel 81), the second where the two paths split.
std::vector<Seed> RoundTripSeeds() {
  using zxtest::BytesOf;
  using namespace std::string_literals;
  return {
      {"list-zx81", BytesOf("\x01\x11Work:games/frog.pT:caddywick.temp")},
      {"list-zx80", BytesOf("\x00\x06"s
                            "a b.o\"c\".txt")},
      {"viewer", BytesOf("\x02\x00"s
                         "RAM:listing with *stars* and \"quotes\"")},
      {"tamsel-p", BytesOf("\x03\x03P*N\nout.81;x >y")},
      {"tamsel-81", BytesOf("\x04\x05game*out=p")},
      {"long", BytesOf("\x01\x80"s + std::string(600, '*'))},
  };
}

std::vector<std::string> RoundTripDictionary() {
  return {"*", "**", "\"", "*\"", "\n", "*N", " ", "\t", ";", ">", "<", "=", "P", "81", "FONTNAME"};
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
      {"varrick", {Zx80Seeds, Zx80Dictionary}},
      {"glimmet", {GlimmetSeeds, Zx81Dictionary}},
      {"orvane", {OrvaneSeeds, OrvaneDictionary}},
      {"multiview", {ViewerSeeds, ViewerDictionary}},
      {"read_args", {ReadArgsSeeds, ReadArgsDictionary}},
      {"shell", {ShellSeeds, ShellDictionary}},
      {"roundtrip", {RoundTripSeeds, RoundTripDictionary}},
      {"tamsel", {TamselSeeds, Zx81Dictionary}},
      {"dos_files", {DosFilesSeeds, [] { return std::vector<std::string>{}; }}},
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

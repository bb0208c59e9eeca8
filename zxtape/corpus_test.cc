// Every program of the corpus to a WAV and to a TZX and back, and every
// tape file of the corpus to the programs it carries. Skipped without the
// corpus.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

#include "cli/console.h"
#include "testing/run_program.h"
#include "testing/test_files.h"
#include "zxtape/run.h"

namespace zxtape {
namespace {

struct Result {
  int code;
  std::string out;
  std::string err;
};

Result Zxtape(const std::vector<std::string>& args) {
  zxtest::MemoryOutput out, err;
  const int code = RunZxtape(args, cli::Console::Plain(out.get(), err.get()));
  return {code, out.Text(), err.Text()};
}

std::string Extension(const std::string& path) {
  const std::size_t dot = path.find_last_of('.');
  return dot == std::string::npos ? "" : path.substr(dot);
}

// The bytes a SAVE sends of a program file: up to E_LINE (a trailer byte
// behind it is no part of the program). Empty when E_LINE lies outside the
// file.
std::string UpToELine(const std::string& bytes, bool zx81) {
  const std::size_t at = zx81 ? 11 : 10;
  if (bytes.size() < at + 2)
    return "";
  const long e_line =
      static_cast<unsigned char>(bytes[at]) | (static_cast<unsigned char>(bytes[at + 1]) << 8);
  const long length = e_line - (zx81 ? 16393 : 16384);
  if (length < static_cast<long>(at + 2) || length > static_cast<long>(bytes.size()))
    return "";
  return bytes.substr(0, static_cast<std::size_t>(length));
}

// The one file a read wrote into `folder`, or "" when it wrote none or more.
std::string OnlyFile(const std::string& folder, std::string* name) {
  std::vector<std::string> names;
  if (FILE* ls = popen(("ls -A '" + folder + "'").c_str(), "r")) {
    char line[4096];
    while (std::fgets(line, sizeof line, ls) != nullptr) {
      std::string n = line;
      if (!n.empty() && n.back() == '\n')
        n.pop_back();
      names.push_back(n);
    }
    pclose(ls);
  }
  if (names.size() != 1)
    return "";
  if (name != nullptr)
    *name = names[0];
  return *zxtest::ReadFile(folder + "/" + names[0]);
}

void RoundTrip(const std::string& file, const std::string& tape,
               const std::vector<std::string>& options, int* done, int* judged_damaged) {
  const std::string ext = Extension(file);
  std::string lower = ext;
  for (char& c : lower)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const bool zx81 = lower != ".o" && lower != ".80";
  zxtest::TempDir dir;
  std::string bytes = *zxtest::ReadFile(file);
  std::vector<std::string> args = {"write", file, "-o", dir.Path(tape), "--name", "PROGRAM"};
  if (!zx81 || lower == ".p81")
    args.resize(4);
  args.insert(args.end(), options.begin(), options.end());
  if (lower == ".p81") {
    // The name comes from the file: take it off for the comparison.
    std::size_t n = 0;
    while (n < bytes.size() && !(static_cast<unsigned char>(bytes[n]) & 0x80))
      ++n;
    bytes = bytes.substr(n + 1);
  }
  const std::string expected = UpToELine(bytes, zx81);
  const Result w = Zxtape(args);
  if (expected.empty()) {
    // A file E_LINE does not fit is refused, never written.
    EXPECT_EQ(w.code, kExitDamaged) << file;
    EXPECT_FALSE(zxtest::FileExists(dir.Path(tape))) << file;
    return;
  }
  ASSERT_EQ(w.code, kExitWhole) << file << ": " << w.err;
  const std::string out = dir.Path("out");
  ASSERT_EQ(mkdir(out.c_str(), 0777), 0);
  // A program whose own system variables fail the check reads back damaged
  // however clean the signal: its best reading is kept to compare.
  const Result r = Zxtape({"read", dir.Path(tape), "-o", out, "--keep-damaged"});
  if (r.code != kExitWhole) {
    EXPECT_EQ(r.out.find("confidence"), std::string::npos) << file << ": " << r.out;
    EXPECT_EQ(r.out.find("broke off"), std::string::npos) << file << ": " << r.out;
    ++*judged_damaged;
  }
  std::string name;
  EXPECT_TRUE(OnlyFile(out, &name) == expected) << file << ": " << r.out;
  ++*done;
}

TEST(ZxtapeCorpus, EveryProgramToAWavAndBack) {
  std::vector<std::string> files = zxtest::CorpusFiles("zx81");
  const std::vector<std::string> zx80 = zxtest::CorpusFiles("zx80");
  files.insert(files.end(), zx80.begin(), zx80.end());
  if (files.empty())
    GTEST_SKIP() << "no corpus";
  int done = 0, judged_damaged = 0;
  for (std::size_t i = 0; i < files.size(); ++i) {
    SCOPED_TRACE(files[i]);
    RoundTrip(files[i], "t.wav", {"--rate", "11025"}, &done, &judged_damaged);
    // A few at the default rate, 8-bit, inverted and with the TZX timing.
    if (i % 40 == 0)
      RoundTrip(files[i], "t.wav", {"--bits", "8", "--invert", "--timing", "tzx"}, &done,
                &judged_damaged);
  }
  EXPECT_GE(done, 120);
  EXPECT_LE(judged_damaged, 8);
}

TEST(ZxtapeCorpus, EveryProgramToATzxAndBack) {
  std::vector<std::string> files = zxtest::CorpusFiles("zx81");
  const std::vector<std::string> zx80 = zxtest::CorpusFiles("zx80");
  files.insert(files.end(), zx80.begin(), zx80.end());
  if (files.empty())
    GTEST_SKIP() << "no corpus";
  int done = 0, judged_damaged = 0;
  for (const std::string& file : files) {
    SCOPED_TRACE(file);
    RoundTrip(file, "t.tzx", {}, &done, &judged_damaged);
  }
  EXPECT_GE(done, 120);
  EXPECT_LE(judged_damaged, 8);
}

TEST(ZxtapeCorpus, EveryTapeFileReadsToTheProgramsItCarries) {
  const std::string base = std::string(ZX_CORPUS_DIR) + "/tape/";
  std::vector<std::string> tapes;
  for (const char* sub : {"tzx", "wav"}) {
    if (FILE* ls = popen(("ls '" + base + sub + "' 2>/dev/null").c_str(), "r")) {
      char line[4096];
      while (std::fgets(line, sizeof line, ls) != nullptr) {
        std::string n = line;
        if (!n.empty() && n.back() == '\n')
          n.pop_back();
        tapes.push_back(base + sub + "/" + n);
      }
      pclose(ls);
    }
  }
  if (tapes.empty())
    GTEST_SKIP() << "no corpus tape files";
  for (const std::string& tape : tapes) {
    SCOPED_TRACE(tape);
    std::string stem = tape.substr(tape.find_last_of('/') + 1);
    stem.resize(stem.size() - 4);
    const bool zx80 = zxtest::FileExists(base + "expected/" + stem + ".00.o");
    zxtest::TempDir dir;
    const Result r = Zxtape({"read", tape, "-o", dir.path(), "--format", "p81"});
    EXPECT_EQ(r.code, kExitWhole) << r.out << r.err;
    EXPECT_TRUE(OnlyFile(dir.path(), nullptr) ==
                *zxtest::ReadFile(base + "expected/" + stem + (zx80 ? ".00.o" : ".00.p81")));
  }
}

}  // namespace
}  // namespace zxtape

// Fault tests of glimmet, the plain lister that writes to standard output:
// standard output that refuses writes or is closed, inputs that cannot be
// opened, inputs cut short at every byte, D_FILE and length fields at and
// past their limits, lines longer than the line buffer, the corpus.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "fuzz/faults/fault_helpers.h"
#include "glimmet/listing.h"
#include "listing/streams.h"
#include "listing/test_sources.h"
#include "testing/examples.h"
#include "testing/test_files.h"
#include "testing/zx81_builder.h"

namespace {

using zxfault::Checksum;
using zxtest::Bytes;
using zxtest::Concat;

const std::string kWriteFailure = "Error: couldn't write to standard output\n";
constexpr int kDFile = 16396;

Bytes Header(unsigned number, unsigned length) {
  return {static_cast<std::uint8_t>(number >> 8), static_cast<std::uint8_t>(number & 0xFF),
          static_cast<std::uint8_t>(length & 0xFF), static_cast<std::uint8_t>(length >> 8)};
}

// What glimmet lists for a program, in this process: the same list the
// program writes to its standard output.
std::string List(const Bytes& bytes) {
  listing::MemorySource source(bytes);
  listing::ByteReader in(source);
  listing::StringSink sink;
  listing::ListingOutput out(sink);
  ListGlimmetProgram(in, out);
  out.Flush();
  return sink.text();
}

class GlimmetFaults : public zxfault::InputInFolder {
 protected:
  void SetUp() override { Prepare("glimmet", "frog.p", zxtest::ToText(zxtest::FrogProgram())); }
};

TEST_F(GlimmetFaults, StandardOutputThatCannotBeWritten) {
  zxfault::RunOptions full;
  full.stdout_path = "/dev/full";
  zxfault::RunOptions closed;
  closed.close_stdout = true;
  for (const auto& options : {full, closed}) {
    SCOPED_TRACE(options.close_stdout ? "closed" : "/dev/full");
    const auto run = zxfault::RunProgram("glimmet", {input_}, options);
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(run.err, kWriteFailure);
    // The usage text too.
    const auto usage = zxfault::RunProgram("glimmet", {}, options);
    EXPECT_EQ(usage.code, 1);
    EXPECT_EQ(usage.err, kWriteFailure);
  }
  // An empty program lists nothing: nothing to write, and done.
  const std::string empty = dir_.Write("empty.p", "");
  const auto run = zxfault::RunProgram("glimmet", {empty}, full);
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(run.err, "");
}

TEST_F(GlimmetFaults, InputsThatCannotBeOpened) {
  std::filesystem::create_directory(dir_.Path("folder"));
  const std::string names[] = {
      dir_.Path("folder"),
      dir_.Path("missing.p"),
      dir_.Path(std::string(300, 'n') + ".p"),
      "/" + std::string(5000, 'x'),
      "",
      dir_.Path("no/such/folder/frog.p"),
  };
  for (const std::string& name : names) {
    SCOPED_TRACE(name.substr(0, 80));
    const auto before = zxfault::FolderChecksums(dir_.path());
    const auto run = zxfault::RunProgram("glimmet", {name});
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "Error: couldn't open file '" + name + "'\n");
    EXPECT_EQ(zxfault::FolderChecksums(dir_.path()), before);
  }
}

// Standard output appended to the input itself, by any name: the input is
// refused as not opened, and stays as it was.
TEST_F(GlimmetFaults, StandardOutputOntoTheInputIsRefused) {
  std::filesystem::create_symlink(input_, dir_.Path("symlink.p"));
  std::filesystem::create_hard_link(input_, dir_.Path("hardlink.p"));
  for (const std::string& name : {input_, dir_.Path("symlink.p"), dir_.Path("hardlink.p")}) {
    SCOPED_TRACE(name);
    zxfault::RunOptions onto_input;
    onto_input.stdout_path = input_;
    onto_input.append = true;
    const auto run = zxfault::RunProgram("glimmet", {name}, onto_input);
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(run.err, "Error: couldn't open file '" + name + "'\n");
    EXPECT_EQ(Checksum(input_), sum_);
  }
  // Another file as standard output is no conflict.
  zxfault::RunOptions elsewhere;
  elsewhere.stdout_path = dir_.Path("listing.txt");
  elsewhere.append = true;
  EXPECT_EQ(zxfault::RunProgram("glimmet", {input_}, elsewhere).code, 0);
  EXPECT_EQ(zxfault::Bytes(dir_.Path("listing.txt")), List(zxtest::FrogProgram()));
}

// An input whose reads fail is a failure: what was listed stays on
// standard output, the error stream says so, return code 1. /proc/self/mem
// fails at its first byte; a source failing part-way keeps the whole lines
// before the failure.
TEST_F(GlimmetFaults, InputThatCannotBeRead) {
  const auto run = zxfault::RunProgram("glimmet", {"/proc/self/mem"});
  EXPECT_EQ(run.code, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "Error: couldn't read file '/proc/self/mem'\n");

  const Bytes whole = zxtest::FrogProgram();
  const std::string full = List(whole);
  for (std::size_t fail_at = 0; fail_at < whole.size(); ++fail_at) {
    SCOPED_TRACE("fails at byte " + std::to_string(fail_at));
    listing::FailingSource source(whole, fail_at, 5);
    listing::ByteReader in(source);
    listing::StringSink sink;
    listing::ListingOutput out(sink);
    const listing::WalkResult result = ListGlimmetProgram(in, out);
    out.Flush();
    // The listing would have read on: the failure is seen and reported.
    EXPECT_EQ(result, listing::WalkResult::kReadFailed);
    EXPECT_TRUE(full.starts_with(sink.text())) << sink.text();
    EXPECT_TRUE(sink.text().empty() || sink.text().ends_with("\n"));
  }
}

TEST_F(GlimmetFaults, VeryLongNamesAndTheNullDevice) {
  std::string path = dir_.path();
  while (path.size() < 3000) {
    path += "/" + std::string(200, 'd');
    std::filesystem::create_directory(path);
  }
  const std::string input = path + "/" + std::string(250, 'p') + ".p";
  std::filesystem::copy_file(input_, input);
  auto run = zxfault::RunProgram("glimmet", {input});
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(run.out, List(zxtest::FrogProgram()));
  run = zxfault::RunProgram("glimmet", {"NIL:"});
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(run.out, "");
}

TEST_F(GlimmetFaults, InputEndingAtEveryByte) {
  const Bytes whole = zxtest::FrogProgram();
  const std::string full = List(whole);
  ASSERT_FALSE(full.empty());
  for (std::size_t size = 0; size < whole.size(); ++size) {
    SCOPED_TRACE("first " + std::to_string(size) + " bytes");
    const std::string text = List(Bytes(whole.begin(), whole.begin() + static_cast<long>(size)));
    // Whole lines of the full listing, never a line made up from missing
    // bytes.
    EXPECT_TRUE(full.starts_with(text)) << text;
    EXPECT_TRUE(text.empty() || text.ends_with("\n"));
  }
}

TEST_F(GlimmetFaults, DFileAtItsLimits) {
  const std::string full = List(zxtest::FrogProgram());
  struct Case {
    unsigned d_file;
    bool lists_all;
  } cases[] = {{0, false}, {1, false}, {16508, false}, {16509, false}, {65535, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.d_file);
    Bytes image = zxtest::FrogProgram();
    zxtest::SetZx81Word(image, kDFile, static_cast<std::uint16_t>(c.d_file));
    const std::string text = List(image);
    if (c.lists_all) {
      // Every line, then what the display file's bytes make of line headers
      // until the file ends.
      EXPECT_TRUE(text.starts_with(full)) << text;
    } else {
      EXPECT_EQ(text, "");
    }
  }
  // The variables glimmet does not read change nothing, at 0 or at 65535.
  for (const int address : {16400, 16404, 16410, 16412}) {
    for (const std::uint16_t value : std::initializer_list<std::uint16_t>{0, 65535}) {
      Bytes image = zxtest::FrogProgram();
      zxtest::SetZx81Word(image, address, value);
      EXPECT_EQ(List(image), full);
    }
  }
}

TEST_F(GlimmetFaults, LengthFieldsThatLieAndLinesOf32768BytesAndMore) {
  const Bytes print_a = {245, 38, 118};  // PRINT A and the end code
  struct Case {
    const char* what;
    Bytes area;
    std::string text;
  } cases[] = {
      {"zero", Concat({Header(10, 0), Header(20, 3), print_a}), "  10\n  20 PRINT A\n"},
      {"one", Concat({Header(10, 1), {118}, Header(20, 3), print_a}), "  10\n  20 PRINT A\n"},
      // Too short: the end code and the rest are read as the next header.
      {"short", Concat({Header(10, 2), print_a, Header(20, 3), print_a}), "  10 PRINT \n"},
      // Longer than the file: the line is cut short, nothing printed.
      {"65535", Concat({Header(10, 65535), print_a}), ""},
      {"32768 fits", Concat({Header(10, 32768), Bytes(32767, 38), {118}}),
       "  10" + std::string(32767, 'A') + "\n"},
      {"32769 does not", Concat({Header(10, 32769), Bytes(32768, 38), {118}}), ""},
      {"40001 does not",
       Concat({Header(10, 40001), Bytes(40000, 38), {118}, Header(20, 3), print_a}), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes image = zxtest::Zx81ProgramImageFromArea(c.area);
    zxtest::SetZx81Word(image, kDFile, 65535);
    const std::string text = List(image);
    EXPECT_TRUE(text.starts_with(c.text)) << text.substr(0, 200);
    if (c.text.empty()) {
      EXPECT_EQ(text, "");
    }
  }
}

TEST(GlimmetCorpus, EveryFileIsListed) {
  if (!zxfault::HaveCorpus())
    GTEST_SKIP() << "no corpus at " << ZX_CORPUS_DIR;
  int files = 0;
  for (const char* sub : {"zx81", "zx80", "pairs"}) {
    for (const std::string& file : zxfault::CorpusFiles(sub)) {
      SCOPED_TRACE(file);
      const std::string before = Checksum(file);
      listing::StringSink out;
      listing::StringSink err;
      listing::Console err_console(err, cli::Terminal::NotATerminal());
      EXPECT_EQ(RunGlimmet({file}, {.sink = out}, err_console), GLIMMET_OK);
      err_console.Flush();
      EXPECT_EQ(err.text(), "");
      const std::string& text = out.text();
      EXPECT_TRUE(text.empty() || text.ends_with("\n"));
      EXPECT_EQ(Checksum(file), before);
      ++files;
    }
  }
  EXPECT_GT(files, 0);
}

}  // namespace

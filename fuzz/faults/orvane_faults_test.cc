// Fault tests of orvane: outputs that refuse writes, cannot be opened or are
// the input itself (also through links), inputs that cannot be opened, read
// or are shorter than the header, inputs cut short at every byte, very long
// lines and names, the corpus.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz/faults/fault_helpers.h"
#include "orvane/conversion.h"
#include "testing/test_files.h"

namespace {

using zxfault::Checksum;

const std::string kBanners =
    "\nOrvane convert Orvane2 assembler output to ASCII\nWritten by Ardley"
    "\nEmail:    ardley@example.org\n";
const std::string kReady = "\nOrvane ready\n\n";

// A listing file: the 7-byte header, then lines A, B (not indented) and C.
std::string Listing() {
  // The lengths are given because the second literal holds a zero byte, where a plain C string
  // would end and lose the last two codes. 0x26 to 0x28 come out as A to C, 0x76 ends a line, and
  // 0x82 keeps B's line from being indented.
  return std::string("\x01\x02\x03\x04\x05\x06\x07", 7) +
         std::string("\x26\x76\x82\x27\x76\x28\x76\x00\x1C", 9);
}

class OrvaneFaults : public zxfault::InputInFolder {
 protected:
  void SetUp() override { Prepare("orvane", "prog.l", Listing()); }
};

// /dev/full as the output: a body cannot be written (5); a header with no
// body writes nothing and is done (0); an input too short is reported as
// such (4) before any write.
TEST_F(OrvaneFaults, OutputThatCannotBeWritten) {
  const std::string header_only = dir_.Write("header.l", Listing().substr(0, 7));
  const std::string short_input = dir_.Write("short.l", std::string("\x01\x02", 2));
  const struct {
    std::string input;
    int code;
    std::string console;
  } cases[] = {
      {input_, ORVANE_WRITE_FAILURE, kBanners + "\nERROR: cannot write /dev/full\n\n"},
      {header_only, ORVANE_OK, kBanners + kReady},
      {short_input, ORVANE_TOO_SHORT, kBanners + "\nERROR: " + short_input + " is too short!\n\n"},
  };
  for (const auto& c : cases) {
    const auto run = zxfault::RunProgram("orvane", {c.input, "/dev/full"});
    EXPECT_EQ(run.code, c.code) << c.input;
    EXPECT_EQ(run.out, c.console) << c.input;
  }
}

// /proc/self/mem opens, but reading it at offset 0 fails: a read failure,
// not the end of the input.
TEST_F(OrvaneFaults, InputThatCannotBeRead) {
  const std::string out = dir_.Path("out.txt");
  const auto run = zxfault::RunProgram("orvane", {"/proc/self/mem", out});
  EXPECT_EQ(run.code, ORVANE_READ_FAILURE);
  EXPECT_EQ(run.out, kBanners + "\nERROR: cannot read /proc/self/mem\n\n");
  // Bytes throws on a missing file, so this also requires that the output was created, and left
  // empty, although the read failed.
  EXPECT_EQ(zxfault::Bytes(out), "");
}

TEST_F(OrvaneFaults, FilesThatCannotBeOpened) {
  std::filesystem::create_directory(dir_.Path("folder"));
  std::filesystem::create_symlink(input_, dir_.Path("symlink.l"));
  std::filesystem::create_hard_link(input_, dir_.Path("hardlink.l"));
  // Longer than the 255 bytes Linux allows for one name; the next is longer than its 4096-byte
  // limit for a path.
  const std::string long_component = dir_.Path(std::string(300, 'n'));
  const std::string too_long = "/" + std::string(5000, 'x');
  const std::string out = dir_.Path("out.txt");
  // `named` is the file the message must blame: the input in the first five rows, the output in
  // the others. In the last four rows both names lead to prog.l.
  struct Case {
    std::string input, output, named;
    int code;
  } cases[] = {
      {dir_.Path("folder"), out, dir_.Path("folder"), ORVANE_INPUT_FAILURE},
      {dir_.Path("missing.l"), out, dir_.Path("missing.l"), ORVANE_INPUT_FAILURE},
      {long_component, out, long_component, ORVANE_INPUT_FAILURE},
      {too_long, out, too_long, ORVANE_INPUT_FAILURE},
      {"", out, "", ORVANE_INPUT_FAILURE},
      {input_, dir_.Path("no/such/out.txt"), dir_.Path("no/such/out.txt"), ORVANE_OUTPUT_FAILURE},
      {input_, dir_.Path("folder"), dir_.Path("folder"), ORVANE_OUTPUT_FAILURE},
      {input_, long_component, long_component, ORVANE_OUTPUT_FAILURE},
      {input_, too_long, too_long, ORVANE_OUTPUT_FAILURE},
      {input_, input_, input_, ORVANE_OUTPUT_FAILURE},
      {input_, dir_.Path("symlink.l"), dir_.Path("symlink.l"), ORVANE_OUTPUT_FAILURE},
      {input_, dir_.Path("hardlink.l"), dir_.Path("hardlink.l"), ORVANE_OUTPUT_FAILURE},
      {dir_.Path("symlink.l"), dir_.path() + "/./prog.l", dir_.path() + "/./prog.l",
       ORVANE_OUTPUT_FAILURE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input.substr(0, 80) + " -> " + c.output.substr(0, 80));
    // Taken once the links exist. A refused input must leave no out.txt behind, and a refused
    // output must not empty prog.l through a link.
    const auto before = zxfault::FolderChecksums(dir_.path());
    const auto run = zxfault::RunProgram("orvane", {c.input, c.output});
    EXPECT_EQ(run.code, c.code);
    EXPECT_EQ(run.out, kBanners + "\nERROR: cannot open " + c.named + "\n\n");
    EXPECT_EQ(zxfault::FolderChecksums(dir_.path()), before) << "a file was created or changed";
  }
}

TEST_F(OrvaneFaults, InputShorterThanTheHeaderLeavesAnEmptyOutput) {
  // Stops one byte short of a whole header; from the full header size on, the input is accepted.
  for (std::size_t size = 0; size < ORVANE_HEADER_SIZE; ++size) {
    SCOPED_TRACE(size);
    const std::string in = dir_.Write("short.l", Listing().substr(0, size));
    const std::string out = dir_.Path("short.txt");
    const auto run = zxfault::RunProgram("orvane", {in, out});
    EXPECT_EQ(run.code, ORVANE_TOO_SHORT);
    EXPECT_EQ(run.out, kBanners + "\nERROR: " + in + " is too short!\n\n");
    EXPECT_EQ(zxfault::Bytes(out), "");
  }
}

TEST_F(OrvaneFaults, InputEndingAtEveryByte) {
  const std::string whole = Listing();
  const std::string out = dir_.Path("out.txt");
  std::ostringstream console;
  ASSERT_EQ(RunOrvane({input_, out}, console), ORVANE_OK);
  const std::string full = zxfault::Bytes(out);
  // The last line is six spaces of indent, then 0x00 as a seventh space and 0x1C as the 0.
  ASSERT_EQ(full, "A\nB\n      C\n       0");
  for (std::size_t size = ORVANE_HEADER_SIZE; size < whole.size(); ++size) {
    SCOPED_TRACE(size);
    const std::string in = dir_.Write("cut.l", whole.substr(0, size));
    std::ostringstream cut_console;
    EXPECT_EQ(RunOrvane({in, out}, cut_console), ORVANE_OK);
    // A cut may only shorten the text. At size 9 the input ends on the first 0x76; an indent
    // written there would fail, since the full text goes on with B.
    EXPECT_TRUE(full.starts_with(zxfault::Bytes(out)));
  }
}

TEST_F(OrvaneFaults, VeryLongLinesAndNames) {
  // A path of about 3000 characters, and lines of 32768 codes and more.
  std::string path = dir_.path();
  // create_directory makes one level at a time, so each pass calls it. A pass adds 201 characters,
  // so path ends at 3200 or less and, with 251 more for the file name, stays under 4096.
  while (path.size() < 3000) {
    path += "/" + std::string(200, 'd');
    std::filesystem::create_directory(path);
  }
  // One past the largest signed 16-bit number, and a length past the unsigned limit of 65535.
  for (const std::size_t length : {32768u, 70000u}) {
    SCOPED_TRACE(length);
    const std::string in = path + "/" + std::string(250, 'l');
    const std::string out = path + "/" + std::string(250, 'o');
    zxtest::TempDir().Write("unused", "");
    {
      std::string bytes = Listing().substr(0, ORVANE_HEADER_SIZE) + std::string(length, '\x26') +
                          "\x76" + std::string(length, '\x27');
      std::FILE* f = std::fopen(in.c_str(), "wb");
      ASSERT_NE(f, nullptr);
      std::fwrite(bytes.data(), 1, bytes.size(), f);
      // Closing flushes stdio's buffer, which the separate orvane process could not see.
      std::fclose(f);
    }
    // TearDown compares only input_, so this file needs its own check.
    const std::string before = Checksum(in);
    const auto run = zxfault::RunProgram("orvane", {in, out});
    EXPECT_EQ(run.code, ORVANE_OK);
    EXPECT_EQ(run.out, kBanners + kReady);
    EXPECT_EQ(zxfault::Bytes(out),
              std::string(length, 'A') + "\n      " + std::string(length, 'B'));
    EXPECT_EQ(Checksum(in), before);
  }
}

TEST(OrvaneCorpus, EveryFileIsConverted) {
  if (!zxfault::HaveCorpus())
    GTEST_SKIP() << "no corpus at " << ZX_CORPUS_DIR;
  zxtest::TempDir dir;
  int files = 0;
  for (const char* sub : {"zx81", "zx80", "pairs"}) {
    for (const std::string& file : zxfault::CorpusFiles(sub)) {
      SCOPED_TRACE(file);
      const std::string before = Checksum(file);
      std::ostringstream console;
      const int code = RunOrvane({file, dir.Path("out.txt")}, console);
      // A corpus file may be shorter than the header, so that refusal passes too.
      EXPECT_TRUE(code == ORVANE_OK || code == ORVANE_TOO_SHORT) << console.str();
      EXPECT_EQ(Checksum(file), before);
      ++files;
    }
  }
  // Without this, a corpus whose folders yield no files would pass with nothing converted.
  EXPECT_GT(files, 0);
}

}  // namespace

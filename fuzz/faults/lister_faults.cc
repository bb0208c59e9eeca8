#include "fuzz/faults/lister_faults.h"

#include <filesystem>

#include "cli/cli.h"
#include "fuzz/faults/fault_helpers.h"
#include "listing/test_sources.h"
#include "testing/test_files.h"

namespace zxfault {

std::string WalkText(const std::string& listing, const std::string& end_marker) {
  const std::string marker = "\n\n----- START OF LISTING -----\n";
  const auto from = listing.find(marker);
  if (from == std::string::npos || !listing.ends_with(end_marker))
    return "<no listing>";
  const auto begin = from + marker.size();
  return listing.substr(begin, listing.size() - end_marker.size() - begin);
}

int RunInProcess(const ListerSpec& spec, const std::string& input, const std::string& output) {
  listing::StringSink sink;
  listing::Console console(sink, cli::Terminal::NotATerminal());
  return spec.run({input, output}, console);
}

void ListerFaults::SetUp() {
  if (!HaveProgram(GetParam().program))
    GTEST_SKIP() << GetParam().program << " is not built";
}

void PrintTo(const ListerSpec& spec, std::ostream* out) {
  *out << spec.program;
}

namespace {

// A scratch folder with the example program in it, whose bytes must be the
// same at the end of every test.
class Scratch {
 public:
  explicit Scratch(const ListerSpec& spec)
      : input(dir.Write("frog.p", spec.example)), sum(Checksum(input)) {}
  ~Scratch() { EXPECT_EQ(Checksum(input), sum) << "the input was changed"; }

  zxtest::TempDir dir;
  const std::string input;
  const std::string sum;
};

std::string OpenFailure(const ListerSpec& spec, const std::string& name) {
  return spec.banners + "\n\n   Cannot open " + name + "\n\n";
}

TEST_P(ListerFaults, OutputThatCannotBeWrittenIsReported) {
  const ListerSpec& spec = GetParam();
  Scratch scratch(spec);
  const auto run = RunProgram(spec.program, {scratch.input, "/dev/full"});
  EXPECT_EQ(run.code, 1);
  EXPECT_EQ(run.out, spec.banners + "\n\n   Cannot write /dev/full\n\n");
}

TEST_P(ListerFaults, FilesThatCannotBeOpened) {
  const ListerSpec& spec = GetParam();
  Scratch scratch(spec);
  const zxtest::TempDir& dir = scratch.dir;
  std::filesystem::create_directory(dir.Path("folder"));
  const std::string missing_folder = dir.Path("no/such/folder/out.txt");
  const std::string long_component = dir.Path(std::string(300, 'n') + ".txt");
  const std::string too_long_path = "/" + std::string(5000, 'x');
  const std::string& input = scratch.input;
  struct Case {
    std::string input, output, named;
  } cases[] = {
      {input, missing_folder, missing_folder},
      {input, dir.Path("folder"), dir.Path("folder")},
      {dir.Path("folder"), dir.Path("out.txt"), dir.Path("folder")},
      {dir.Path("missing.p"), dir.Path("out.txt"), dir.Path("missing.p")},
      {long_component, dir.Path("out.txt"), long_component},
      {input, long_component, long_component},
      {too_long_path, dir.Path("out.txt"), too_long_path},
      {input, too_long_path, too_long_path},
      {"", dir.Path("out.txt"), ""},
      {input, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input.substr(0, 80) + " -> " + c.output.substr(0, 80));
    const auto before = FolderChecksums(dir.path());
    const auto run = RunProgram(spec.program, {c.input, c.output});
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(run.out, OpenFailure(spec, c.named));
    EXPECT_EQ(FolderChecksums(dir.path()), before) << "a file was created or changed";
  }
}

TEST_P(ListerFaults, OutputThatIsTheInputIsRefused) {
  const ListerSpec& spec = GetParam();
  Scratch scratch(spec);
  const zxtest::TempDir& dir = scratch.dir;
  std::filesystem::create_symlink(scratch.input, dir.Path("symlink.p"));
  std::filesystem::create_hard_link(scratch.input, dir.Path("hardlink.p"));
  std::filesystem::create_directory(dir.Path("sub"));
  const std::string outputs[] = {
      scratch.input,
      dir.Path("symlink.p"),
      dir.Path("hardlink.p"),
      dir.Path("sub/../frog.p"),
      dir.path() + "/./frog.p",
      dir.path() + "//frog.p",
  };
  for (const std::string& output : outputs) {
    SCOPED_TRACE(output);
    const auto run = RunProgram(spec.program, {scratch.input, output});
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(run.out, OpenFailure(spec, output));
    EXPECT_EQ(Checksum(scratch.input), scratch.sum);
  }
  // The same from the link's side, and relative to the working folder.
  const struct {
    std::string input, output;
  } pairs[] = {{"symlink.p", "frog.p"}, {"hardlink.p", "symlink.p"}, {"frog.p", "./hardlink.p"}};
  for (const auto& pair : pairs) {
    SCOPED_TRACE(pair.input + " -> " + pair.output);
    const auto run = RunProgram(spec.program, {pair.input, pair.output}, dir.path());
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(run.out, OpenFailure(spec, pair.output));
    EXPECT_EQ(Checksum(scratch.input), scratch.sum);
  }
}

TEST_P(ListerFaults, VeryLongNamesThatExistAreListed) {
  const ListerSpec& spec = GetParam();
  Scratch scratch(spec);
  // A path of about 3000 characters through folders of 200-character names.
  std::string path = scratch.dir.path();
  while (path.size() < 3000) {
    path += "/" + std::string(200, 'd');
    std::filesystem::create_directory(path);
  }
  const std::string input = path + "/" + std::string(250, 'p') + ".p";
  const std::string output = path + "/" + std::string(250, 'o') + ".txt";
  std::filesystem::copy_file(scratch.input, input);
  const auto run = RunProgram(spec.program, {input, output});
  EXPECT_EQ(run.code, 0) << run.out;
  const std::string listing = Bytes(output);
  EXPECT_NE(listing.find("\n\nFILE: " + input + "\n\n"), std::string::npos);
  EXPECT_TRUE(listing.ends_with(spec.end_marker));
  EXPECT_EQ(Checksum(input), scratch.sum);
}

TEST_P(ListerFaults, TheNullDeviceAsInputOrOutput) {
  const ListerSpec& spec = GetParam();
  Scratch scratch(spec);
  auto run = RunProgram(spec.program, {scratch.input, "NIL:"});
  EXPECT_EQ(run.code, 0);
  run = RunProgram(spec.program, {"nil:", scratch.dir.Path("empty.txt")});
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(WalkText(Bytes(scratch.dir.Path("empty.txt")), spec.end_marker), "");
}

// An input whose reads fail (/proc/self/mem fails at offset 0 with EIO) is
// a failure, not an empty program: "Cannot read", return code 1, and the
// listing file keeps what was written before the read, without an end
// marker.
TEST_P(ListerFaults, InputThatCannotBeReadIsAFailure) {
  const ListerSpec& spec = GetParam();
  zxtest::TempDir dir;
  const std::string out = dir.Path("out.txt");
  auto run = RunProgram(spec.program, {"/proc/self/mem", out});
  EXPECT_EQ(run.code, 1);
  EXPECT_EQ(run.out, spec.banners + "\n\n   Cannot read /proc/self/mem\n\n");
  const std::string listing = Bytes(out);
  EXPECT_EQ(listing, spec.listing_before_read);
  EXPECT_FALSE(listing.ends_with(spec.end_marker)) << listing;
  EXPECT_EQ(listing.find("----- SYSTEM VARIABLES -----"), std::string::npos) << listing;
  // Onto a device that refuses writes as well: both are reported.
  run = RunProgram(spec.program, {"/proc/self/mem", "/dev/full"});
  EXPECT_EQ(run.code, 1);
  EXPECT_EQ(run.out,
            spec.banners + "\n\n   Cannot read /proc/self/mem\n\n   Cannot write /dev/full\n\n");
}

// Console text on a terminal: UTF-8 where the locale is UTF-8 (LC_ALL, else
// LC_CTYPE, else LANG), and a name's control characters shown as '?', so no
// name can move the cursor or retitle the window; a file or pipe gets every
// byte as it is.
TEST_P(ListerFaults, TheConsoleOnATerminal) {
  const ListerSpec& spec = GetParam();
  zxtest::TempDir dir;
  const std::string name = dir.Path("a\x1B]2;x\x07\x9B.p");
  const std::string shown = dir.Path("a?]2;x??.p");
  struct Case {
    std::vector<std::string> env;
    bool terminal;
    std::string banners, name;
  };
  const Case cases[] = {
      {{"LC_ALL", "LC_CTYPE", "LANG=en_GB.UTF-8"}, true, cli::Latin1ToUtf8(spec.banners), shown},
      {{"LC_ALL=C.utf8", "LANG=C"}, true, cli::Latin1ToUtf8(spec.banners), shown},
      {{"LC_ALL", "LC_CTYPE=de_DE.ISO-8859-1", "LANG=en_GB.UTF-8"}, true, spec.banners, shown},
      {{"LC_ALL", "LC_CTYPE", "LANG"}, true, spec.banners, shown},
      {{"LC_ALL=C.UTF-8"}, false, spec.banners, name},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.env.front() + (c.terminal ? " on a terminal" : " into a pipe"));
    RunOptions options;
    options.terminal = c.terminal;
    options.env = c.env;
    const auto run = RunProgram(spec.program, {name, dir.Path("out.txt")}, options);
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(run.out, c.banners + "\n\n   Cannot open " + c.name + "\n\n");
  }
}

// An output that refuses a write part-way (a disk filling up): the refusal
// is never lost (the listing stops with kWriteFailed, or its last flush
// fails), and what reached the output is the start of the whole listing,
// never its end marker.
TEST_P(ListerFaults, AnOutputThatFillsUpPartWay) {
  const ListerSpec& spec = GetParam();
  std::string full;
  ASSERT_EQ(listing::ListInMemory([&](auto& in, auto& out) { return spec.list(in, out, "in"); },
                                  spec.example, full),
            listing::ListingOutcome::kListed);
  for (const std::size_t room : {std::size_t{0}, std::size_t{1}, full.size() - 1}) {
    SCOPED_TRACE("room for " + std::to_string(room) + " bytes");
    listing::MemorySource source(spec.example);
    listing::ByteReader in(source);
    listing::FullSink sink(room);
    listing::ListingOutput out(sink);
    const listing::ListingOutcome outcome = spec.list(in, out, "in");
    const bool flushed = out.Flush();
    EXPECT_FALSE(flushed);
    EXPECT_TRUE(outcome == listing::ListingOutcome::kWriteFailed ||
                outcome == listing::ListingOutcome::kListed);
    EXPECT_TRUE(full.starts_with(sink.text()));
    EXPECT_LT(sink.text().size(), full.size());
  }
}

// The example cut short at every byte: never a failure beyond the validity
// test, always the end marker, and the walk's text is where the whole
// program's text was going (nothing made up from missing bytes).
TEST_P(ListerFaults, InputEndingAtEveryByte) {
  const ListerSpec& spec = GetParam();
  zxtest::TempDir dir;
  const std::string in = dir.Path("in.p");
  const std::string out = dir.Path("out.txt");
  auto list = [&](std::size_t size, std::string& listing) {
    const std::string bytes(spec.example.begin(), spec.example.begin() + static_cast<long>(size));
    dir.Write("in.p", bytes);
    std::filesystem::remove(out);
    const int code = RunInProcess(spec, in, out);
    EXPECT_EQ(Bytes(in), bytes) << "the input was changed";
    listing = zxtest::ReadFile(out).value_or("<none>");
    return code;
  };
  std::string full;
  ASSERT_EQ(list(spec.example.size(), full), 0);
  const std::string full_walk = WalkText(full, spec.end_marker);
  for (std::size_t size = 0; size < spec.example.size(); ++size) {
    SCOPED_TRACE("first " + std::to_string(size) + " bytes");
    std::string listing;
    const int code = list(size, listing);
    ASSERT_TRUE(listing.ends_with(spec.end_marker)) << listing;
    if (size >= spec.valid_from) {
      EXPECT_EQ(code, 0);
      const std::string walk = WalkText(listing, spec.end_marker);
      EXPECT_TRUE(full_walk.starts_with(walk)) << walk;
    } else {
      EXPECT_TRUE(code == 0 || listing.ends_with(spec.invalid_in_file + spec.end_marker));
    }
  }
}

// Every file of the real-program corpus, of whatever kind: a return code of
// 0 or 1, a listing that ends with the end marker, the input unchanged.
TEST_P(ListerFaults, EveryCorpusFileIsListedOrRefused) {
  const ListerSpec& spec = GetParam();
  if (!HaveCorpus())
    GTEST_SKIP() << "no corpus at " << ZX_CORPUS_DIR;
  zxtest::TempDir dir;
  int listed = 0;
  for (const char* sub : {"zx81", "zx80", "pairs"}) {
    for (const std::string& file : CorpusFiles(sub)) {
      SCOPED_TRACE(file);
      const std::string before = Checksum(file);
      const std::string out = dir.Path("listing.txt");
      const int code = RunInProcess(spec, file, out);
      EXPECT_TRUE(code == 0 || code == 1);
      EXPECT_TRUE(Bytes(out).ends_with(spec.end_marker));
      EXPECT_EQ(Checksum(file), before);
      listed += code == 0;
    }
  }
  EXPECT_GT(listed, 0);
}

}  // namespace
}  // namespace zxfault

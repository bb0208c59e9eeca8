#include "varrick/listing.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "listing/streams.h"
#include "listing/test_sources.h"
#include "testing/examples.h"
#include "testing/run_program.h"
#include "testing/test_files.h"
#include "testing/zx80_builder.h"

namespace {

using zxtest::Bytes;
using zxtest::Zx80LineBytes;

// The expected texts are written out again here instead of being taken from the lister, so that an
// accidental change to its texts makes the tests fail.
const std::string kBanners =
    "Varrick 1.3 by Ardley\nEmail: ardley@example.org\nBased on Quenby by Velloran";
// Follows the message on the console after a failed run; a successful run ends with kReady
// instead.
const std::string kFailureEnding = "\n\n";
const std::string kReady = "\n\nREADY...\n\n";
const std::string kListingMarker = "\n\n----- START OF LISTING -----\n";
const std::string kEndMarker = "\n\n----- END OF LISTING -----\n";
const std::string kInvalidInFile = "\nThis is not a valid ZX80 program file!";
const std::string kInvalidOnConsole = "\n\nNot a valid ZX80 program file!";

// The listing file up to and with the listing marker, written out in full.
std::string FileHead(const std::string& name, unsigned vars, unsigned e_line, unsigned d_file,
                     unsigned df_ea, unsigned df_end) {
  // Seven lines of 14 characters make 98 with five-digit values. Even ten digits in each of the
  // five variable ones give 123, so 200 is enough.
  char values[200];
  // %5u pads on the left, so a value of 0 is expected as four blanks and a 0. FRAMES and PROG are
  // fixed addresses and do not depend on the input.
  std::snprintf(values, sizeof values,
                "\nFRAMES: 16414\nPROG  : 16424\nVARS  : %5u\nE_LINE: %5u\nD_FILE: %5u"
                "\nDF_EA : %5u\nDF_END: %5u",
                vars, e_line, d_file, df_ea, df_end);
  return kBanners + "\n\nFILE: " + name + "\n\n----- SYSTEM VARIABLES -----\n" + values +
         kListingMarker;
}

Bytes Join(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& part : parts)
    all.insert(all.end(), part.begin(), part.end());
  return all;
}

// A system-variable block with the five values and nothing else.
Bytes Block(unsigned vars, unsigned e_line, unsigned d_file, unsigned df_ea, unsigned df_end) {
  // 40 bytes is the whole block, so the bytes a test appends start at address 16424. The values
  // are not checked here, which lets tests build blocks that the lister must reject.
  Bytes block(40, 0);
  zxtest::SetZx80Word(block, 16392, static_cast<std::uint16_t>(vars));
  zxtest::SetZx80Word(block, 16394, static_cast<std::uint16_t>(e_line));
  zxtest::SetZx80Word(block, 16396, static_cast<std::uint16_t>(d_file));
  zxtest::SetZx80Word(block, 16398, static_cast<std::uint16_t>(df_ea));
  zxtest::SetZx80Word(block, 16400, static_cast<std::uint16_t>(df_end));
  return block;
}

struct Outcome {
  int code;
  std::string console;
};

// Runs the lister inside the test process and returns its return code with the console text.
Outcome Varrick(const std::vector<std::string>& args) {
  listing::StringSink sink;
  listing::Console console(sink, cli::Terminal::NotATerminal());
  const int code = RunVarrick(args, console);
  // Flushed before the sink is read, so that the returned text is complete.
  console.Flush();
  return {code, sink.text()};
}

// The text the walk writes for a program area (the bytes after the system
// variables), a VARS and a D_FILE.
std::string Walk(const Bytes& area, unsigned vars, unsigned d_file) {
  listing::MemorySource source(area);
  listing::ByteReader in(source);
  listing::StringSink sink;
  listing::ListingOutput out(sink);
  zx80::Zx80SystemVariables v;
  v.VARS = static_cast<std::uint16_t>(vars);
  v.E_LINE = v.VARS;
  v.D_FILE = static_cast<std::uint16_t>(d_file);
  v.DF_EA = v.DF_END = v.D_FILE;
  WalkZx80Program(in, out, v);
  out.Flush();
  return sink.text();
}

TEST(WalkZx80Program, TheExampleOfTheRun) {
  const Bytes area = {0x00, 0x0A, 0xF0, 0x26, 0xE3, 0x1D, 0x76};
  // The number takes the counter from 16424 to 16426 and the four codes take it to 16430. That is
  // VARS - 1, so the walk stops in front of the end code 0x76.
  EXPECT_EQ(Walk(area, 16431, 16434), "\n  10 LET A=1");
}

TEST(WalkZx80Program, Lines) {
  const Bytes two = Join({Zx80LineBytes(10, "AB"), Zx80LineBytes(20, "C"), {0x80}});
  const unsigned two_vars = 16424 + 9;
  struct Case {
    const char* what;
    Bytes area;
    unsigned vars, d_file;
    std::string text;
  };
  const Case cases[] = {
      {"two lines up to VARS", two, two_vars, 30000, "\n  10 AB\n  20 C"},
      {"line numbers are written while the counter is below D_FILE", two, two_vars, 16424 + 6,
       "\n  10 AB\n  20 C"},
      {"D_FILE at the second line's number: no line start, the counter lags behind", two, two_vars,
       16424 + 5, "\n  10 ABC"},
      {"D_FILE at the program start: codes without line starts", two, two_vars, 16424, "ABC"},
      {"D_FILE zero", two, two_vars, 0, "ABC"},
      {"a lagging counter reads on into the variables",
       Join({Zx80LineBytes(10, "AB"), Zx80LineBytes(20, "C"), {0x80, 40, 41, 42}}), two_vars, 16424,
       "ABCDE"},
      {"VARS at the program start: one line start, no walk", two, 16424, 16425, "\n  10 "},
      {"VARS zero", two, 0, 30000, "\n  10 "},
      {"VARS one above the start: no walk", two, 16425, 30000, "\n  10 "},
      {"VARS at the line's first code: no walk", two, 16427, 30000, "\n  10 "},
      {"the byte at VARS - 1 is never read", Join({{0, 10}, zxtest::Zx80Codes("ABC")}), 16424 + 5,
       30000, "\n  10 AB"},
      {"the walk stops inside a line at VARS - 1", two, 16424 + 4, 30000, "\n  10 A"},
      {"a skip holding 118 is dropped whole",
       Join({Zx80LineBytes(10, "{PRINT}[118]"), Zx80LineBytes(20, "A"), {0x80}}), 16424 + 15, 30000,
       "\n  10 PRINT 118\n  20 A"},
      {"a skip of three end codes",
       Join({{0, 10, 38, 126, 118, 118, 118, 39, 118}, Zx80LineBytes(20, "C")}), 16424 + 13, 30000,
       "\n  10 AB\n  20 C"},
      {"a skip right at the end of the area", Join({{0, 10, 38, 126, 1, 2, 3, 118, 38}}), 16424 + 8,
       30000, "\n  10 A"},
      {"line numbers take four columns, or five",
       Join({Zx80LineBytes(0, "A"), Zx80LineBytes(5, "B"), Zx80LineBytes(9999, "C"),
             Zx80LineBytes(10000, "D"), Zx80LineBytes(65535, "E")}),
       16424 + 20, 30000, "\n   0 A\n   5 B\n9999 C\n10000 D\n65535 E"},
      {"the byte 0xFF is code 255, not the end of the input", Join({Zx80LineBytes(10, "#(255)")}),
       16424 + 4, 30000, "\n  10 ?"},
      {"every other code goes through the table", Join({Zx80LineBytes(1, "%A#(12)#(140){REM}")}),
       16424 + 7, 30000,
       "\n   1 \x1B[7m"
       "A\x1B[0m\xA3\x1B[7m\xA3\x1B[0mREM "},
      {"input ends inside the first line number", {0x00}, 30000, 30000, ""},
      {"input ends before the first line number", {}, 30000, 30000, ""},
      {"input ends inside a line", {0, 10, 38, 39}, 30000, 30000, "\n  10 AB"},
      {"input ends inside a skip", {0, 10, 29, 126, 1, 0}, 30000, 30000, "\n  10 1"},
      {"input ends inside the next line number", {0, 10, 38, 118, 0}, 30000, 30000, "\n  10 A"},
      {"input ends right after a line number",
       {0, 10, 38, 118, 0, 20},
       30000,
       30000,
       "\n  10 A\n  20 "},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Walk(c.area, c.vars, c.d_file), c.text) << c.what;
  }
}

// A read error stops the listing where it happens: the outcome says so, the
// file keeps what was written before it and gets no end marker. An error
// past the last byte the walk needs is never seen.
TEST(WriteZx80Listing, AReadErrorPartWay) {
  // 40 bytes of variables, line 10 PRINT A (0 10 244 38 118) and 0x80;
  // VARS = 16429, so the walk stops before the end code at offset 44.
  const Bytes image = zxtest::Zx80ProgramImage({{10, "{PRINT}A"}});
  struct Case {
    // The offset in the image at which reading starts to fail; the bytes before it are still
    // delivered.
    std::size_t fail_at;
    listing::ListingOutcome outcome;
    std::string ends_with;
  };
  // Offset 39 is the last byte of the variables, so nothing follows the banners. At 40 and 41 the
  // line number is not whole and no line start is written. At 43 the number and PRINT have been
  // read but A has not. Offset 44 holds the end code, which the walk does not need, so the listing
  // is complete.
  const Case cases[] = {
      {0, listing::ListingOutcome::kReadFailed, kBanners},
      {39, listing::ListingOutcome::kReadFailed, kBanners},
      {40, listing::ListingOutcome::kReadFailed, kListingMarker},
      {41, listing::ListingOutcome::kReadFailed, kListingMarker},
      {43, listing::ListingOutcome::kReadFailed, "\n  10 PRINT "},
      {44, listing::ListingOutcome::kListed, "\n  10 PRINT A" + kEndMarker},
  };
  // Fixes the input name, leaving a callable that takes just the two streams.
  const auto list = [](listing::ByteReader& in, listing::ListingOutput& out) {
    return WriteZx80Listing(in, out, "in.o");
  };
  for (const Case& c : cases) {
    std::string text;
    EXPECT_EQ(listing::ListFailingAt(list, image, c.fail_at, text), c.outcome) << c.fail_at;
    // The start is checked too: it shows that the banners are written even when the very first
    // read fails.
    EXPECT_TRUE(text.ends_with(c.ends_with) && text.starts_with(kBanners))
        << c.fail_at << ": " << text;
  }
}

// GoogleTest makes a new fixture object for each test, so tests do not see each other's files.
class VarrickRun : public ::testing::Test {
 protected:
  zxtest::TempDir dir;
};

TEST_F(VarrickRun, UsageForAnyOtherNumberOfArguments) {
  // None, one and three arguments: the lister wants exactly two.
  const std::vector<std::vector<std::string>> argument_lists = {
      {}, {dir.Path("a.o")}, {dir.Path("a.o"), dir.Path("b.txt"), dir.Path("c")}};
  for (const auto& args : argument_lists) {
    const Outcome run = Varrick(args);
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(run.console,
              kBanners + "\n\nUSAGE:\n\nVarrick filename.p filename.txt" + kFailureEnding);
  }
  // The usage error comes before an output file is created, so even the list that names b.txt
  // leaves the directory empty.
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST_F(VarrickRun, ExampleWholeFileAndConsole) {
  // The program area below is 7 bytes long, so VARS is 16424 + 7 = 16431, and E_LINE lies one
  // higher, behind the end marker 0x80.
  Bytes image = Block(16431, 16432, 16434, 16435, 16435);
  zxtest::SetZx80Word(image, 16414, 0x1234);  // FRAMES: never shown
  image = Join({image, {0x00, 0x0A, 0xF0, 0x26, 0xE3, 0x1D, 0x76, 0x80}});
  const std::string in = dir.Write("prog.o", image);
  const std::string out = dir.Path("prog.txt");

  const Outcome run = Varrick({in, out});
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(run.console, kBanners + kReady);
  EXPECT_EQ(zxtest::ReadFile(out),
            FileHead(in, 16431, 16432, 16434, 16435, 16435) + "\n  10 LET A=1" + kEndMarker);
}

TEST_F(VarrickRun, ShortAndEmptyInputs) {
  struct Case {
    const char* what;
    Bytes bytes;
    int code;
    // What the listing file holds behind the part that FileHead builds.
    std::string after_head;
    unsigned vars, e_line, d_file, df_ea, df_end;
  };
  // Bytes missing from the block count as 0. In the second row DF_END has its low byte 5 and still
  // reads as 5. In the third it is missing altogether and reads as 0, below the 4 of DF_EA, which
  // fails the validity test. Five zeros pass it, because equal values are in order. A program area
  // that ends early is no failure: the listing still gets its end marker and the run returns 0.
  const Case cases[] = {
      {"empty: five zeros, no line start", {}, 0, kEndMarker, 0, 0, 0, 0, 0},
      {"a block cut after DF_END's low byte",
       {0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 2, 0, 3, 0, 4, 0, 5},
       0,
       kEndMarker,
       1,
       2,
       3,
       4,
       5},
      {"a block cut inside DF_EA: DF_END is 0, so invalid",
       {0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 2, 0, 3, 0, 4},
       1,
       kInvalidInFile + kEndMarker,
       1,
       2,
       3,
       4,
       0},
      {"a whole block and no program: the line number cannot be read",
       Block(0, 0, 30000, 30000, 30000), 0, kEndMarker, 0, 0, 30000, 30000, 30000},
      {"VARS at the program start, D_FILE above it: one line start",
       Join({Block(16424, 16425, 16427, 16428, 16428), {0x27, 0x0F, 0x80}}), 0,
       "\n9999 " + kEndMarker, 16424, 16425, 16427, 16428, 16428},
  };
  for (const Case& c : cases) {
    const std::string in = dir.Write("short.o", c.bytes);
    const std::string out = dir.Path("short.txt");
    const Outcome run = Varrick({in, out});
    EXPECT_EQ(run.code, c.code) << c.what;
    EXPECT_EQ(run.console, kBanners + (c.code == 0 ? kReady : kInvalidOnConsole + kFailureEnding))
        << c.what;
    EXPECT_EQ(zxtest::ReadFile(out),
              FileHead(in, c.vars, c.e_line, c.d_file, c.df_ea, c.df_end) + c.after_head)
        << c.what;
  }
}

TEST_F(VarrickRun, InvalidProgramsKeepTheirHeadAndFail) {
  const Bytes good = zxtest::Zx80ProgramImage({{10, "{PRINT}A"}});
  struct Case {
    const char* what;
    int address;
    unsigned value;
  };
  const unsigned vars = 16424 + 5, e_line = vars + 1, d_file = e_line + 2;
  // A valid block has VARS <= E_LINE <= D_FILE <= DF_EA <= DF_END. Each row changes one value so
  // that one neighbouring pair is out of order.
  const Case cases[] = {
      {"VARS one above E_LINE", 16392, e_line + 1}, {"E_LINE above D_FILE", 16394, d_file + 1},
      {"D_FILE above DF_EA", 16396, d_file + 2},    {"only DF_EA above DF_END", 16398, d_file + 2},
      {"DF_END below DF_EA", 16400, d_file},
  };
  for (const Case& c : cases) {
    Bytes image = good;
    zxtest::SetZx80Word(image, c.address, static_cast<std::uint16_t>(c.value));
    unsigned v[5] = {vars, e_line, d_file, d_file + 1, d_file + 1};
    // The five words lie side by side from 16392, so the address gives the index: 16396 is (16396
    // - 16392) / 2 = 2, D_FILE. The file must show the changed value, since the variables are
    // listed before the program is rejected.
    v[(c.address - 16392) / 2] = c.value;
    const std::string in = dir.Write("bad.o", image);
    const std::string out = dir.Path("bad.txt");
    const Outcome run = Varrick({in, out});
    EXPECT_EQ(run.code, 1) << c.what;
    EXPECT_EQ(run.console, kBanners + kInvalidOnConsole + kFailureEnding) << c.what;
    EXPECT_EQ(zxtest::ReadFile(out),
              FileHead(in, v[0], v[1], v[2], v[3], v[4]) + kInvalidInFile + kEndMarker)
        << c.what;
  }
}

TEST_F(VarrickRun, NamesAreUsedAsGiven) {
  const Bytes frog = zxtest::FrogZx80Program();
  // The lister neither demands nor adds an ending: upper case, no ending and a double ending are
  // all taken as they are.
  const std::string names[] = {"FROG.P", "frog", "frog.o.txt"};
  for (const std::string& name : names) {
    const std::string in = dir.Write(name, frog);
    const Outcome run = Varrick({in, dir.Path(name + ".out")});
    EXPECT_EQ(run.code, 0) << name;
    EXPECT_EQ(run.console, kBanners + kReady) << name;
  }
  Outcome run = Varrick({dir.Path("frog"), "NIL:"});
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(run.console, kBanners + kReady);

  // A relative input name is written into the file as given.
  const auto cwd = std::filesystem::current_path();
  // The working directory belongs to the whole process, so it is put back right after the run,
  // before a check can end the test.
  std::filesystem::current_path(dir.path());
  run = Varrick({"frog", "out"});
  std::filesystem::current_path(cwd);
  EXPECT_EQ(run.code, 0);
  const auto text = zxtest::ReadFile(dir.Path("out"));
  // The file may be missing, and the next line uses the text, so the test must stop here in that
  // case.
  ASSERT_TRUE(text);
  EXPECT_NE(text->find("\n\nFILE: frog\n\n"), std::string::npos);
}

TEST_F(VarrickRun, TheBundledExample) {
  const std::string in = dir.Write("frog.o", zxtest::FrogZx80Program());
  const std::string out = dir.Path("frog.txt");
  ASSERT_EQ(Varrick({in, out}).code, 0);
  const auto text = zxtest::ReadFile(out);
  ASSERT_TRUE(text);
  const std::string inv = "\x1B[7m";
  const std::string off = "\x1B[0m";
  EXPECT_EQ(*text, FileHead(in, 16583, 16584, 16586, 16587, 16587) +
                       "\n  10 REM FROG HOPS ON THE ZX80"
                       "\n  20 LET A=1"
                       "\n  30 PRINT \"" +
                       inv + "F" + off + inv + "R" + off + inv + "O" + off + inv + "G" + off +
                       "\""
                       "\n  40 PRINT \"##########\";\"##########\""
                       "\n  50 FOR I=1 TO 118"
                       "\n  60 IF I>5 AND  NOT A=0 THEN PRINT \"\xA3\";I**2,\"\""
                       "\n  70 NEXT I"
                       "\n  80 RANDOMISE "
                       "\n  90 GOSUB 10000"
                       "\n 100 STOP "
                       "\n10000 RETURN " +
                       kEndMarker);
}

// The program itself: its return codes and console reach the caller.
TEST_F(VarrickRun, TheProgram) {
  const std::string in = dir.Write("frog.o", zxtest::FrogZx80Program());
  struct Case {
    std::vector<std::string> args;
    int code;
    std::string console;
  };
  const Case cases[] = {
      {{}, 1, kBanners + "\n\nUSAGE:\n\nVarrick filename.p filename.txt" + kFailureEnding},
      {{in, dir.Path("frog.txt")}, 0, kBanners + kReady},
  };
  for (const Case& c : cases) {
    // Starts the built program as a process, unlike Varrick(), so main's handling of the arguments
    // and the return code is covered too.
    const zxtest::Run run = zxtest::RunProgram("varrick", c.args);
    EXPECT_EQ(run.code, c.code) << c.args.size();
    EXPECT_EQ(run.out, c.console) << c.args.size();
  }
  const auto binary = zxtest::ReadFile(zxtest::ProgramPath("varrick"));
  ASSERT_TRUE(binary);
  // The string is looked for in the binary itself, because --version prints it without the "$VER:
  // " in front.
  EXPECT_NE(binary->find("$VER: Varrick 1.3 (23.08.2001)"), std::string::npos);
}

// Every real program of the corpus lists to its end marker; under the
// sanitizer build this also shows that no input reads out of bounds.
TEST_F(VarrickRun, EveryCorpusProgramLists) {
  if (!zxtest::HaveCorpus())
    GTEST_SKIP() << "no corpus at " << ZX_CORPUS_DIR;
  int listed = 0;
  for (const std::string& file : zxtest::CorpusFiles("zx80")) {
    const std::string out = dir.Path("listing.txt");
    const Outcome run = Varrick({file, out});
    const auto text = zxtest::ReadFile(out);
    ASSERT_TRUE(text) << file;
    // The head is compared only up to FRAMES, since the values behind it differ from program to
    // program.
    EXPECT_TRUE(text->starts_with(kBanners + "\n\nFILE: " + file +
                                  "\n\n----- SYSTEM VARIABLES -----\n\nFRAMES: 16414"))
        << file;
    // An invalid program also gets the end marker, so this holds for both return codes.
    EXPECT_TRUE(text->ends_with(kEndMarker)) << file;
    // Either return code is accepted, but the console text must match it.
    if (run.code == 0)
      EXPECT_EQ(run.console, kBanners + kReady) << file;
    else
      EXPECT_EQ(run.console, kBanners + kInvalidOnConsole + kFailureEnding) << file;
    ++listed;
  }
  // Without this, an empty corpus folder would pass with nothing tested.
  EXPECT_GT(listed, 0);
}

// The lines of a listing that start with a line number: the number, and
// the rest of the line.
std::vector<std::pair<std::string, std::string>> NumberedLines(const std::string& text) {
  // "  10 LET A=1" has its first non-blank at 2 and its first non-digit after that at 4, which
  // gives "10" and " LET A=1". The rest keeps its leading blank.
  std::vector<std::pair<std::string, std::string>> numbered;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    const auto start = line.find_first_not_of(' ');
    const auto end = line.find_first_not_of("0123456789", start);
    // Left out are blank lines (no start), lines that begin with something other than a digit (end
    // equals start) and lines of digits alone (no end).
    if (start == std::string::npos || end == start || end == std::string::npos)
      continue;
    numbered.emplace_back(line.substr(start, end - start), line.substr(end));
  }
  return numbered;
}

// The line numbers a listing starts its lines with.
std::vector<std::string> LineNumbers(const std::string& text) {
  std::vector<std::string> numbers;
  for (const auto& [number, rest] : NumberedLines(text))
    numbers.push_back(number);
  return numbers;
}

// The corpus pairs real ZX80 programs with listings made elsewhere. The
// text between the listing marker and the end marker of varrick's listing
// of `program`, and the listing beside it (`program` with the ending .b80);
// false when `program` has no listing beside it.
bool ListPair(const zxtest::TempDir& dir, const std::string& program, std::string& walked,
              std::string& other) {
  std::filesystem::path listing_path = program;
  listing_path.replace_extension(".b80");
  const auto listing = zxtest::ReadFile(listing_path.string());
  // A program without a listing beside it is no failure; the callers go on to the next one.
  if (!listing)
    return false;
  other = *listing;
  const std::string out = dir.Path("pair.txt");
  EXPECT_EQ(Varrick({program, out}).code, 0) << program;
  const std::string text = zxtest::ReadFile(out).value_or("");
  const std::size_t body = text.find(kListingMarker);
  if (body == std::string::npos || !text.ends_with(kEndMarker)) {
    // Returning false alone would look like a missing partner, so the failure is recorded here
    // first.
    ADD_FAILURE() << program << " has no whole listing";
    return false;
  }
  const std::size_t from = body + kListingMarker.size();
  // Cuts off the head, up to and with the listing marker, and the end marker, leaving the program
  // lines alone.
  walked = text.substr(from, text.size() - from - kEndMarker.size());
  return true;
}

// The ZX80 programs of the corpus pairs.
std::vector<std::string> Zx80Pairs() {
  std::vector<std::string> programs;
  for (const std::string& file : zxtest::CorpusFiles("pairs")) {
    // The folder holds other files as well, at least the listings; the ending .o picks the ZX80
    // programs.
    if (std::filesystem::path(file).extension() == ".o")
      programs.push_back(file);
  }
  return programs;
}

// The walk finds the same lines as the listing made elsewhere.
TEST_F(VarrickRun, CorpusPairsListTheSameLines) {
  if (!zxtest::HaveCorpus())
    GTEST_SKIP() << "no corpus at " << ZX_CORPUS_DIR;
  int compared = 0;
  for (const std::string& program : Zx80Pairs()) {
    std::string walked, other;
    if (!ListPair(dir, program, walked, other))
      continue;
    // Only the numbers are compared here, so differences in spelling or spacing between the two
    // listings do not matter.
    EXPECT_EQ(LineNumbers(walked), LineNumbers(other)) << program;
    ++compared;
  }
  // Makes sure that at least one pair was really compared.
  EXPECT_GT(compared, 0);
}

// The comparison operators of each line that is not a REM line, in order
// ("<>" for a line holding "IF A<B OR C>D"), by line number. REM lines are
// left out: their bodies are raw bytes, which the two listings write
// differently.
std::map<std::string, std::string> OperatorsByLine(const std::string& text) {
  std::map<std::string, std::string> operators;
  for (const auto& [number, rest] : NumberedLines(text)) {
    const auto body = rest.find_first_not_of(' ');
    // body skips the blanks between number and keyword, however many a listing writes. compare
    // looks at three characters, so " REM FROG" is left out.
    if (body != std::string::npos && rest.compare(body, 3, "REM") == 0)
      continue;
    std::string found;
    for (const char c : rest) {
      // "=" is not collected, because it also stands in assignments such as LET A=1.
      if (c == '<' || c == '>')
        found += c;
    }
    // A line without operators is entered with an empty string, so comparing two maps also
    // compares which lines they hold.
    operators[number] = found;
  }
  return operators;
}

// Every line of every ZX80 pair writes the same comparison operators as the
// listing made elsewhere: code 228 is ">" and 229 is "<" (IF M<3 in
// zeller.o, the date check of a calendar).
TEST_F(VarrickRun, CorpusPairsListTheSameOperators) {
  if (!zxtest::HaveCorpus())
    GTEST_SKIP() << "no corpus at " << ZX_CORPUS_DIR;
  int with_operators = 0;
  for (const std::string& program : Zx80Pairs()) {
    std::string walked, other;
    if (!ListPair(dir, program, walked, other))
      continue;
    const auto ours = OperatorsByLine(walked);
    const auto theirs = OperatorsByLine(other);
    EXPECT_EQ(ours, theirs) << program;
    // Counts the lines with operators in the other listing, so the count does not depend on what
    // Varrick wrote.
    for (const auto& [number, found] : theirs)
      with_operators += !found.empty();
  }
  // Three lines of the pairs compare: two in one program, one in zeller.o.
  EXPECT_GE(with_operators, 3);
}

// A lone --help, -h or --version is answered on standard output, return
// code 0; with anything beside it the word is a file name as before.
TEST(VarrickProgram, HelpAndVersion) {
  const std::string help =
      "Usage: varrick filename.o filename.txt\n"
      "Lists the ZX80 program file filename.o into the text file filename.txt:\n"
      "FRAMES, PROG and five system variables, then every BASIC line with its\n"
      "keywords and operators spelled out.\n";
  struct Case {
    std::vector<std::string> args;
    int code;
    std::string out;
  };
  // In the last row two arguments make an ordinary run, with "-h" as the input file, which cannot
  // be opened.
  const Case cases[] = {
      {{"--help"}, 0, help},
      {{"-h"}, 0, help},
      {{"--version"}, 0, "Varrick 1.3 (23.08.2001), zxtools 1.0.0\n"},
      {{"-h", "x"}, 1, kBanners + "\n\n   Cannot open -h" + kFailureEnding},
  };
  for (const Case& c : cases) {
    const zxtest::Run run = zxtest::RunProgram("varrick", c.args);
    EXPECT_EQ(run.code, c.code) << c.args[0];
    EXPECT_EQ(run.out, c.out) << c.args[0];
    // Error output is captured apart from standard output and must stay empty, even in the failing
    // row.
    EXPECT_EQ(run.err, "") << c.args[0];
  }
}

}  // namespace

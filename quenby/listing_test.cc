#include "quenby/listing.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "listing/streams.h"
#include "listing/test_sources.h"
#include "testing/examples.h"
#include "testing/run_program.h"
#include "testing/test_files.h"
#include "testing/zx81_builder.h"

namespace {

using zxtest::Bytes;
using zxtest::Concat;
using zxtest::Zx81LineBytes;

const std::string kBanners =
    "\n   Quenby 2.2 by Ardley\n   \xA9 1999 Ardley\n   Heavily based on the original"
    "\n   program by Velloran 1992";
// Closes the console text of a failed run, after the last message. A successful run ends with the
// Ready text instead.
const std::string kFailureEnding = "\n\n";
// The marker ends with a newline and every program line begins with one, so a blank line separates
// the two.
const std::string kListingMarker = "\n\n----- START OF LISTING -----\n";
// Written after a full walk and after the invalid-in-file text, but not after a read error, so its
// presence tells a finished file from a broken-off one.
const std::string kEndMarker = "\n\n----- END OF LISTING -----\n";

// The listing file up to and with the listing marker, written out in full.
std::string FileHead(const std::string& name, unsigned d_file, unsigned vars, unsigned e_line,
                     unsigned stkbot, unsigned stkend) {
  // Six lines of 14 characters make 84. Even if all five values had ten digits, the text would
  // take 109 characters and the terminator, well within 200.
  char values[200];
  // PROG is fixed text because the program area has one start address. The other values are padded
  // to five columns, so a zero appears as four spaces and "0".
  std::snprintf(values, sizeof values,
                "\nPROG  : 16509\nD_FILE: %5u\nVARS  : %5u\nE_LINE: %5u\nSTKBOT: %5u"
                "\nSTKEND: %5u",
                d_file, vars, e_line, stkbot, stkend);
  return "\nQuenby 2.2 by Ardley\n\xA9 1999 Ardley\nemail: ardley@example.org"
         "\nHeavily based on the original\nprogram by Velloran 1992"
         "\n\nView this output with Spectrum.font if possible!"
         "\n\nFILE: " +
         name + "\n\n----- SYSTEM VARIABLES -----\n" + values + kListingMarker;
}

// The output name is inserted exactly as it was passed to the run, so a relative name has to come
// back relative.
std::string Ready(const std::string& output) {
  return "\n\n   READY...\n\n   View with:\n   Multiview " + output +
         " FONTNAME Spectrum FONTSIZE 8\n\n";
}

struct Outcome {
  int code;
  std::string console;
};

// Runs the whole program in this process with its console text caught in memory. The console is
// told that it is not a terminal, so the result does not depend on where the tests are started.
Outcome Quenby(const std::vector<std::string>& args) {
  listing::StringSink sink;
  listing::Console console(sink, cli::Terminal::NotATerminal());
  const int code = RunQuenby(args, console);
  // The flush must come before the sink is read, or text still held by the console would be
  // missing from the result.
  console.Flush();
  return {code, sink.text()};
}

// The text the walk writes for a program area (the bytes after the system
// variables) and a D_FILE.
std::string Walk(const Bytes& area, unsigned d_file) {
  // The source holds only the program area, because the walk expects the system variables to have
  // been read already. The walk's own result is dropped here: these tests compare text alone, and
  // the read-error outcomes are tested through WriteZx81Listing.
  listing::MemorySource source(area);
  listing::ByteReader in(source);
  listing::StringSink sink;
  listing::ListingOutput out(sink);
  WalkZx81Program(in, out, static_cast<std::uint16_t>(d_file));
  out.Flush();
  return sink.text();
}

// Builds the 4 bytes in front of a line. The number is stored high byte first and the length low
// byte first: Header(10, 9) gives 00 0A 09 00. Swapping either order would turn 10 into 2560 or 9
// into 2304.
Bytes Header(unsigned number, unsigned length) {
  return {static_cast<std::uint8_t>(number >> 8), static_cast<std::uint8_t>(number & 0xFF),
          static_cast<std::uint8_t>(length & 0xFF), static_cast<std::uint8_t>(length >> 8)};
}

TEST(WalkZx81Program, TheExampleOfTheLineLayout) {
  const Bytes area = {0x00, 0x0A, 0x09, 0x00, 0xF5, 0x1D, 0x7E, 0x81, 0x00,
                      0x00, 0x00, 0x00, 0x76, 0x76, 0x76, 0x76, 0x76};
  EXPECT_EQ(Walk(area, 16522), "\n  10 PRINT 1");
}

TEST(WalkZx81Program, Lines) {
  // Stands for the display file that follows the program. If the walk ran past D_FILE, it would
  // take four of these bytes as a header and list a line numbered 30326 (0x7676), so an overrun
  // shows up in the text.
  const Bytes display(25, 118);
  struct Case {
    const char* what;
    Bytes area;
    unsigned d_file;
    std::string text;
  };
  // D_FILE counts what the length fields claim, not the bytes supplied. In the case with the late
  // end code, 7 bytes are read but the length is 2, so the counter goes back to 16509 + 4 + 2 =
  // 16515, and the next line of 6 bytes ends at 16521. In the surplus case the counter moves on
  // from 16515 to 16518 by dropping 39, 40 and 41. The cases with D_FILE 30000 can stop only
  // because the input runs out.
  const Case cases[] = {
      {"two lines up to D_FILE",
       Concat({Zx81LineBytes(10, "{LET}A=[1]"), Zx81LineBytes(20, "{PRINT}A"), display}),
       16509 + 15 + 7, "\n  10 LET A=1\n  20 PRINT A"},
      {"a hidden number holding 118 is skipped whole",
       Concat({Header(10, 9),
               {0xF5, 0x1D, 0x7E, 0x76, 0x76, 0x76, 0x76, 0x76, 0x76},
               Zx81LineBytes(20, "A")}),
       16509 + 13 + 6, "\n  10 PRINT 1\n  20 A"},
      {"a length field too large: the surplus bytes are dropped",
       Concat({Header(10, 5), {38, 118, 39, 40, 41}, Zx81LineBytes(20, "B")}), 16524,
       "\n  10 A\n  20 B"},
      {"an end code later than the length field: reading goes on after it",
       Concat({Header(10, 2), {38, 39, 118}, Zx81LineBytes(20, "C")}), 16521, "\n  10 AB\n  20 C"},
      {"the counter reaches D_FILE inside a line", Concat({Zx81LineBytes(10, "ABCDE"), display}),
       16515, "\n  10 AB"},
      {"D_FILE at the program start lists nothing", Concat({Zx81LineBytes(10, "A"), display}),
       16509, ""},
      {"D_FILE below the program start lists nothing", Concat({Zx81LineBytes(10, "A")}), 0, ""},
      {"D_FILE one above the start writes only a line start",
       Concat({Zx81LineBytes(10, "A"), display}), 16510, "\n  10 "},
      {"line numbers take four columns, or five",
       Concat({Zx81LineBytes(5, "A"), Zx81LineBytes(9999, "B"), Zx81LineBytes(10000, "C"),
               Zx81LineBytes(65535, "D")}),
       16509 + 24, "\n   5 A\n9999 B\n10000 C\n65535 D"},
      {"the byte 0xFF is code 255, not the end of the input",
       Concat({Zx81LineBytes(10, "#(255)#(255)")}), 16509 + 7, "\n  10 COPY COPY "},
      {"a REM line prints its codes, hidden numbers are still skipped",
       Concat({Zx81LineBytes(10, "{REM}[7]X")}), 16509 + 13, "\n  10 REM 7X"},
      {"input ends inside the first header", {0x00, 0x0A, 0x05}, 30000, ""},
      {"input ends inside a line", Concat({Header(10, 9), {38, 39}}), 30000, "\n  10 AB"},
      {"input ends inside a hidden number", Concat({Header(10, 9), {29, 126, 0x81, 0}}), 30000,
       "\n  10 1"},
      {"input ends among surplus bytes", Concat({Header(10, 9), {38, 118, 0, 0}}), 30000,
       "\n  10 A"},
      {"input ends inside the next header", Concat({Header(10, 2), {38, 118}, {0, 20, 2}}), 30000,
       "\n  10 A"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Walk(c.area, c.d_file), c.text) << c.what;
  }
}

// A read error stops the listing where it happens: the outcome says so, the
// file keeps what was written before it and gets no end marker. An error
// past the last byte the walk needs is never seen.
TEST(WriteZx81Listing, AReadErrorPartWay) {
  // The image has 116 bytes of system variables, then the line: header at offsets 116 to 119,
  // PRINT at 120, A at 121 and the end code at 122. The next four bytes, 123 to 126, are read as a
  // header.
  const Bytes image = zxtest::Zx81ProgramImage({{10, "{PRINT}A"}});  // D_FILE = 16516
  const std::string hint = "\n\nView this output with Spectrum.font if possible!";
  struct Case {
    std::size_t fail_at;
    listing::ListingOutcome outcome;
    std::string ends_with;
  };
  // An error at 115 still hits the system variables, so the text stops at the font hint. At 118
  // the header is cut short and no line start appears. At 122 only the end code is lost, so the
  // line's text is already complete. At 127 every byte the walk asks for has been read, and the
  // listing finishes.
  const Case cases[] = {
      {0, listing::ListingOutcome::kReadFailed, hint},
      {115, listing::ListingOutcome::kReadFailed, hint},
      {116, listing::ListingOutcome::kReadFailed, kListingMarker},
      {118, listing::ListingOutcome::kReadFailed, kListingMarker},
      {122, listing::ListingOutcome::kReadFailed, "\n  10 PRINT A"},
      // The header after the end code is read before the walk sees D_FILE.
      {125, listing::ListingOutcome::kReadFailed, "\n  10 PRINT A"},
      {127, listing::ListingOutcome::kListed, "\n  10 PRINT A" + kEndMarker},
  };
  const auto list = [](listing::ByteReader& in, listing::ListingOutput& out) {
    return WriteZx81Listing(in, out, "in.p");
  };
  for (const Case& c : cases) {
    std::string text;
    EXPECT_EQ(listing::ListFailingAt(list, image, c.fail_at, text), c.outcome) << c.fail_at;
    // The start is checked as well as the end, so that text lost from the beginning of the file is
    // noticed too.
    EXPECT_TRUE(text.ends_with(c.ends_with) && text.starts_with("\nQuenby 2.2 by Ardley\n"))
        << c.fail_at << ": " << text;
  }
}

// Each test gets its own fixture object and so its own folder; file names can repeat between
// tests.
class QuenbyRun : public ::testing::Test {
 protected:
  zxtest::TempDir dir;
};

TEST_F(QuenbyRun, UsageForAnyOtherNumberOfArguments) {
  // None, one and three arguments: the neighbours of the one accepted count, two, and the empty
  // list.
  const std::vector<std::vector<std::string>> argument_lists = {
      {}, {dir.Path("a.p")}, {dir.Path("a.p"), dir.Path("b.txt"), dir.Path("c")}};
  for (const auto& args : argument_lists) {
    const Outcome run = Quenby(args);
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(run.console,
              kBanners + "\n\n   USAGE:\n\n   Quenby filename.P filename.OUT" + kFailureEnding);
  }
  // With three arguments the second could pass for an output name. The empty folder proves that
  // the count is checked before any file is created.
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST_F(QuenbyRun, ExampleWholeFileAndConsole) {
  // The 116 bytes stand for the addresses from 16393 up to 16509, so the word for 16396 lies at
  // offset 3. Words that are not set stay zero.
  Bytes image(116, 0);
  zxtest::SetZx81Word(image, 16396, 16522);
  zxtest::SetZx81Word(image, 16400, 16547);
  zxtest::SetZx81Word(image, 16404, 16548);
  zxtest::SetZx81Word(image, 16410, 16553);
  zxtest::SetZx81Word(image, 16412, 16553);
  // These 13 bytes put D_FILE at 16522. The 25 display bytes then give VARS 16547, the single 0x80
  // gives E_LINE 16548, and both stack values lie 5 higher at 16553.
  const Bytes area = {0x00, 0x0A, 0x09, 0x00, 0xF5, 0x1D, 0x7E, 0x81, 0x00, 0x00, 0x00, 0x00, 0x76};
  image = Concat({image, area, Bytes(25, 0x76), {0x80}});
  const std::string in = dir.Write("prog.p", image);
  const std::string out = dir.Path("prog.txt");

  const Outcome run = Quenby({in, out});
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(run.console, kBanners + Ready(out));
  EXPECT_EQ(zxtest::ReadFile(out),
            FileHead(in, 16522, 16547, 16548, 16553, 16553) + "\n  10 PRINT 1" + kEndMarker);
}

TEST_F(QuenbyRun, EmptyInputListsFiveZeros) {
  // Bytes that are missing from the system variables count as zero. Five zeros pass the validity
  // test, and D_FILE 0 lies below 16509, so the run succeeds with an empty listing.
  const std::string in = dir.Write("empty.p", "");
  const std::string out = dir.Path("empty.txt");
  const Outcome run = Quenby({in, out});
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(run.console, kBanners + Ready(out));
  EXPECT_EQ(zxtest::ReadFile(out), FileHead(in, 0, 0, 0, 0, 0) + kEndMarker);
}

TEST_F(QuenbyRun, InvalidProgramKeepsItsHeadAndFails) {
  Bytes image = zxtest::Zx81ProgramImage({{10, "{PRINT}A"}});
  zxtest::SetZx81Word(image, 16400, 16509);  // VARS below D_FILE
  const std::string in = dir.Write("bad.p", image);
  const std::string out = dir.Path("bad.txt");
  const Outcome run = Quenby({in, out});
  EXPECT_EQ(run.code, 1);
  EXPECT_EQ(run.console, kBanners + "\n\n   Not a valid ZX81 program file!" + kFailureEnding);
  // One line of 7 bytes: 4 for the header, then PRINT, A and the end code. The values in the file
  // are the ones read from the input, including the bad VARS, because they are written before the
  // validity test.
  const unsigned d_file = 16509 + 7;
  EXPECT_EQ(zxtest::ReadFile(out),
            FileHead(in, d_file, 16509, d_file + 26, d_file + 31, d_file + 31) +
                "\nThis is not a valid ZX81 program file!" + kEndMarker);
}

TEST_F(QuenbyRun, PlatformNamesAndNamesAsGiven) {
  const std::string in = dir.Write("frog.P", zxtest::FrogProgram());
  // This name is accepted as an output although no such file is prepared. The text that went there
  // is not checked, only the code and the console.
  Outcome run = Quenby({in, "NIL:"});
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(run.console, kBanners + Ready("NIL:"));

  // A relative output name is printed as given, not as a full path.
  const auto cwd = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  run = Quenby({"frog.P", "out"});
  // The working folder belongs to the whole process, so it is put back before the checks; a
  // failing ASSERT would otherwise leave it changed for later tests.
  std::filesystem::current_path(cwd);
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(run.console, kBanners + Ready("out"));
  const auto text = zxtest::ReadFile(dir.Path("out"));
  ASSERT_TRUE(text);
  EXPECT_NE(text->find("\n\nFILE: frog.P\n\n"), std::string::npos);
}

TEST_F(QuenbyRun, TheBundledExample) {
  const std::string in = dir.Write("frog.p", zxtest::FrogProgram());
  const std::string out = dir.Path("frog.txt");
  ASSERT_EQ(Quenby({in, out}).code, 0);
  const auto text = zxtest::ReadFile(out);
  ASSERT_TRUE(text);
  // Cuts off the head, which contains the temporary path of the input, so that only the program
  // lines and the end marker are compared.
  const std::string listing = text->substr(text->find(kListingMarker) + kListingMarker.size());
  // The terminal sequences for reverse video on and off. The expected text wraps each inverse
  // letter separately, so FROG has four pairs rather than one around the word.
  const std::string inv = "\x1B[7m";
  const std::string off = "\x1B[0m";
  EXPECT_EQ(listing,
            "\n  10 REM FROG HOPS - A DEMO BY ARDLEY"
            "\n  20 LET A=1"
            "\n  30 PRINT \"" +
                inv + "F" + off + inv + "R" + off + inv + "O" + off + inv + "G" + off +
                "\""
                "\n  40 PRINT \"\xB2\xB9\xB3\xB7\xBB\xAB\xB6\xA7\xF0\xD0\""
                "\n  50 PRINT \"\xA1\xB5\xF8\xBE\xBC\xBD\xB6\xE5\xDE\xAF\""
                "\n  60 FOR I=1 TO 10 STEP 2"
                "\n  70 IF I>=5 THEN PRINT AT 3,I;\"\xA3\";INT (RND*6)"
                "\n  80 NEXT I"
                "\n  90 IF A THEN PRINT A;\" HOP\""
                "\n10000 GOTO 20" +
                kEndMarker);
}

// Every real program of the corpus lists to its end marker; under the
// sanitizer build this also shows that no input reads out of bounds.
TEST_F(QuenbyRun, EveryCorpusProgramLists) {
  if (!zxtest::HaveCorpus())
    GTEST_SKIP() << "no corpus at " << ZX_CORPUS_DIR;
  int listed = 0;
  // All runs write to the same path, so the text must be read before the next program is listed.
  for (const std::string& file : zxtest::CorpusFiles("zx81")) {
    const std::string out = dir.Path("listing.txt");
    const Outcome run = Quenby({file, out});
    const auto text = zxtest::ReadFile(out);
    ASSERT_TRUE(text) << file;
    EXPECT_TRUE(text->ends_with(kEndMarker)) << file;
    // A program that fails the validity test is accepted too, since its file also ends with the
    // marker. Any other failure has to show up here.
    EXPECT_TRUE(run.code == 0 || text->find("not a valid ZX81") != std::string::npos) << file;
    ++listed;
  }
  // Without this, a corpus folder with no programs in it would pass without testing anything.
  EXPECT_GT(listed, 0);
}

// A lone --help, -h or --version is answered on standard output, return
// code 0; with anything beside it the word is a file name as before.
TEST(QuenbyProgram, HelpAndVersion) {
  const std::string help =
      "Usage: quenby filename.P filename.OUT\n"
      "Lists the ZX81 program file filename.P into the text file filename.OUT:\n"
      "its system variables and every BASIC line, keywords spelled out.\n"
      "View the listing with: multiview filename.OUT FONTNAME Spectrum FONTSIZE 8\n";
  struct Case {
    std::vector<std::string> args;
    int code;
    std::string out;
  };
  // The options count only when they stand alone and in lower case. With two arguments, --version
  // is taken as the input name and cannot be opened; a lone --HELP is one argument and gives the
  // usage text.
  const Case cases[] = {
      {{"--help"}, 0, help},
      {{"-h"}, 0, help},
      {{"--version"}, 0, "Quenby 2.2 (11.03.99), zxtools 1.0.0\n"},
      {{"--version", "--help"}, 1, kBanners + "\n\n   Cannot open --version" + kFailureEnding},
      {{"--HELP"},
       1,
       kBanners + "\n\n   USAGE:\n\n   Quenby filename.P filename.OUT" + kFailureEnding},
  };
  for (const Case& c : cases) {
    // The real program is started because these options are answered outside RunQuenby. Standard
    // error must stay empty even for the failures, whose texts go to standard output.
    const zxtest::Run run = zxtest::RunProgram("quenby", c.args);
    EXPECT_EQ(run.code, c.code) << c.args[0];
    EXPECT_EQ(run.out, c.out) << c.args[0];
    EXPECT_EQ(run.err, "") << c.args[0];
  }
}

// Standard output closed at the start: the console text goes nowhere, the
// listing file is written all the same and never receives console text.
TEST_F(QuenbyRun, ClosedStandardOutput) {
  const std::string in = dir.Write("frog.p", zxtest::FrogProgram());
  const std::string out = dir.Path("frog.txt");
  zxtest::RunOptions closed;
  // On POSIX systems a newly opened file gets the lowest free descriptor. With number 1 free, the
  // listing file could take it and receive the console text, which is what the search for READY
  // below would find.
  closed.close_stdout = true;
  const zxtest::Run run = zxtest::RunProgram("quenby", {in, out}, closed);
  EXPECT_EQ(run.code, 0);
  const auto listing = zxtest::ReadFile(out);
  ASSERT_TRUE(listing);
  EXPECT_TRUE(listing->starts_with("\nQuenby 2.2 by Ardley\n\xA9 1999 Ardley\n"));
  EXPECT_TRUE(listing->ends_with(kEndMarker));
  EXPECT_EQ(listing->find("READY"), std::string::npos);
}

}  // namespace

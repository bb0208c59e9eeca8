#include "tamsel/run.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tamsel/testing.h"
#include "testing/run_program.h"
#include "testing/test_files.h"

namespace {

using tamsel_testing::FolderNames;

// Expected texts are spelled out here, not taken from the program, so a change of wording there
// fails the tests. Every console text expected below begins with this banner.
const std::string kBanner =
    "Tamsel by Ardley <ardley@example.org>\n"
    "Converts ZX81 snaps to and from .P and .81 formats\n";
const std::string kUsage =
    "\nrequired argument missing\n\n"
    "Usage: Tamsel <input file> <output file> [P|81]\n\n"
    "Tamsel converts based on the input file extension.\n"
    "Specify the input format using the optional P or 81 switch.\n";
// The result texts carry their own leading newline, so an expected console is plain concatenation:
// banner, prompt if there is one, then the result.
const std::string kCreated81 = "\nCreated .81\n";
const std::string kCreatedP = "\nCreated .P\n";
const std::string kNoInput = "\nunable to open input file\n";
const std::string kNoOutput = "\nunable to open output file\n";
// Expected for an empty .P input and for NIL: read as a .P file. An empty .81 input is accepted
// instead.
const std::string kNoMemory = "\nnot enough memory\n";
const std::string kReadError = "\nerror reading input file\n";
const std::string kWriteError = "\nerror writing output file\n";

struct Outcome {
  int code;
  std::string console;
};

// Runs the program inside this process on in-memory streams. With `typed` left empty a prompt
// meets the end of input at once, which the "?" usage case relies on.
Outcome Tamsel(const std::vector<std::string>& args, const std::string& typed = "") {
  zxtest::MemoryInput in(typed);
  zxtest::MemoryOutput console;
  const int code = RunTamsel(args, in.get(), console.get());
  return {code, console.Text()};
}

// A program image with every byte value, 0xFF and 0x0B included.
std::string Image() {
  std::string image;
  // 13 is odd, so 256 steps in a row give every byte value once. Bytes 11 and 12 come out as 0x94
  // and 0xA1, an E_LINE of 41364; less 16393 that is 24971, which is neither 700 nor 701. So this
  // image, with or without a trailer, never passes for a bare memory image, and a .P file made
  // from it loses its last byte.
  for (int i = 0; i < 700; ++i)
    image += static_cast<char>((i * 13 + 5) & 0xFF);
  return image;
}

// Folds one byte at a time, where XorChecksum folds words of eight, so it is an independent check
// on it. The result is a one-byte string that can be appended to an image.
std::string Xor(const std::string& bytes) {
  unsigned char sum = 0;
  for (char c : bytes)
    sum ^= static_cast<unsigned char>(c);
  return std::string(1, static_cast<char>(sum));
}

TEST(InputExtension, LastTwoCharactersUpperCased) {
  // The rows include names shorter than two characters, a trailing space that counts as a
  // character, a byte above 0x7F that stays as it is, and '{' and '`', the ASCII neighbours of a
  // to z, which must not be shifted.
  const std::pair<std::string, std::string> cases[] = {
      {"game.p", ".P"}, {"GAME.P", ".P"}, {"game.81", "81"},   {"x", "X"},    {"", ""},
      {"ab", "AB"},     {"a.P ", "P "},   {"z\xE9p", "\xE9P"}, {"a.{", ".{"}, {"q`", "Q`"},
  };
  for (const auto& [name, extension] : cases)
    EXPECT_EQ(InputExtension(name), extension) << name;
}

TEST(ChooseDirection, TheDirectionTable) {
  // Every combination of the three switches and the extension.
  constexpr Direction kToP = Direction::k81ToP;
  constexpr Direction kTo81 = Direction::kPTo81;
  struct Case {
    bool eighty_one, checksum, p;
    const char* input;
    Direction expected;
  };
  const Case cases[] = {
      {false, false, false, "game.81", kToP}, {false, false, false, "game.p", kTo81},
      {false, false, true, "game.81", kTo81}, {false, false, true, "game.p", kTo81},
      {false, true, false, "game.81", kToP},  {false, true, false, "game.p", kToP},
      {false, true, true, "game.81", kToP},   {false, true, true, "game.p", kToP},
      {true, false, false, "game.81", kToP},  {true, false, false, "game.p", kToP},
      {true, false, true, "game.81", kToP},   {true, false, true, "game.p", kToP},
      {true, true, false, "game.81", kToP},   {true, true, false, "game.p", kToP},
      {true, true, true, "game.81", kToP},    {true, true, true, "game.p", kToP},
  };
  for (const Case& c : cases) {
    TamselSwitches s;
    s.eighty_one = c.eighty_one;
    s.checksum = c.checksum;
    s.p = c.p;
    EXPECT_EQ(ChooseDirection(s, c.input), c.expected)
        << c.eighty_one << c.checksum << c.p << " " << c.input;
  }
  EXPECT_EQ(ChooseDirection({}, "GAME.P"), Direction::kPTo81);
  EXPECT_EQ(ChooseDirection({}, "game.bin"), Direction::k81ToP);
  EXPECT_EQ(ChooseDirection({}, "P"), Direction::k81ToP);
  EXPECT_EQ(ChooseDirection({}, ".p"), Direction::kPTo81);
  // A .p81 file holds a name, then .P bytes: in any case of its extension.
  EXPECT_EQ(ChooseDirection({}, "game.p81"), Direction::kPTo81);
  EXPECT_EQ(ChooseDirection({}, "GAME.P81"), Direction::kPTo81);
  TamselSwitches eighty_one;
  eighty_one.eighty_one = true;
  EXPECT_EQ(ChooseDirection(eighty_one, "game.p81"), Direction::k81ToP);
}

// Whole runs: input name and switches, and what lands in the output.
TEST(RunTamsel, DirectionsAndTrailers) {
  const std::string image = Image();
  struct Case {
    std::string input;
    std::vector<std::string> switches;
    bool input_is_p;  // the input holds image + trailer 0x77
    std::string message;
    std::string output;  // what the output file holds
  };
  // 0x77 differs from the default trailer 0x0B, so an output that wrongly kept it cannot match by
  // chance.
  const std::string p_input = image + "\x77";
  // Where 81 overrides a .p name, the 0x77 is data and stays: 701 bytes go in and 702 come out,
  // 0x0B added. The CHECKSUM rows likewise treat a .p input as an image and drop nothing from it.
  const Case cases[] = {
      {"game.p", {}, true, kCreated81, image},
      {"GAME.P", {}, true, kCreated81, image},
      {"game.81", {}, false, kCreatedP, image + "\x0B"},
      {"game.bin", {}, false, kCreatedP, image + "\x0B"},
      {"P", {}, false, kCreatedP, image + "\x0B"},
      {"game.p", {"81"}, true, kCreatedP, p_input + "\x0B"},
      {"game.81", {"P"}, true, kCreated81, image},
      {"game.p", {"P", "81"}, true, kCreatedP, p_input + "\x0B"},
      {"game.p", {"CHECKSUM"}, false, kCreatedP, image + Xor(image)},
      {"game.81", {"P", "CHECKSUM"}, false, kCreatedP, image + Xor(image)},
      {"game.81", {"checksum", "81"}, false, kCreatedP, image + Xor(image)},
  };
  for (const Case& c : cases) {
    // A new folder for each case keeps one run's out.txt from passing for the next one's.
    zxtest::TempDir dir;
    const std::string input = c.input_is_p ? p_input : image;
    const std::string in = dir.Write(c.input, input);
    const std::string out = dir.Path("out.txt");
    std::vector<std::string> args = {in, out};
    args.insert(args.end(), c.switches.begin(), c.switches.end());
    const Outcome outcome = Tamsel(args);
    EXPECT_EQ(outcome.console, kBanner + c.message) << c.input;
    EXPECT_EQ(outcome.code, TAMSEL_OK) << c.input;
    EXPECT_EQ(zxtest::ReadFile(out), c.output) << c.input;
    EXPECT_EQ(zxtest::ReadFile(in), input) << c.input;
  }
}

// A .p81 input is its name and its image: only the image is converted. A
// .p81 output gets its file name (less the folder and the extension) as
// its tape name in ZX81 codes, the last with bit 7 set; a file name that
// has no ZX81 spelling is refused before anything is opened.
TEST(RunTamsel, P81NamesAndImages) {
  const std::string image = Image();
  const std::string p_bytes = image + "\x77";
  const std::string kNoNameEnd = "\nthe name at the start of the .p81 input never ends\n";
  const std::string kNoTapeName =
      "\nno ZX81 tape name can be made of the output name (letters, digits, space and "
      "\"$:?()><=+-*/;,.)\n";
  struct Case {
    std::string input;
    std::string input_bytes;
    std::string output;
    std::vector<std::string> switches;
    std::string message;
    std::optional<std::string> written;  // nothing: no output file
  };
  const std::string stock = "\x38\x39\x34\x28\xB0";  // STOCK
  const std::string out = "\x34\x3A\xB9";            // OUT
  const Case cases[] = {
      {"STOCKS.P81", stock + p_bytes, "s.p", {}, kCreated81, image},
      {"stocks.p81", stock + p_bytes, "s.81", {}, kCreated81, image},
      {"STOCKS.P81", stock + p_bytes, "s.p", {"81"}, kCreatedP, p_bytes + "\x0B"},
      {"STOCKS.P81", stock + p_bytes, "s.p", {"CHECKSUM"}, kCreatedP, p_bytes + Xor(p_bytes)},
      {"game.bin", p_bytes, "out.p81", {"P"}, kCreated81, out + image},
      {"game.81", image, "Out.P81", {}, kCreatedP, out + image + "\x0B"},
      {"a.p81", "\xA6" + p_bytes, "b.p81", {}, kCreated81, "\xA7" + image},
      {"game.81",
       image,
       "2 GO.p81",
       {},
       kCreatedP,
       std::string("\x1E\x00\x2C\xB4", 4) + image + "\x0B"},
      {"game.81", image, "my_game.p81", {}, kNoTapeName, std::nullopt},
      {"game.81", image, ".p81", {}, kNoTapeName, std::nullopt},
      {"game.81", image, "caf\xE9.p81", {}, kNoTapeName, std::nullopt},
      {"x.p81", "\x01\x02\x03", "x.p", {}, kNoNameEnd, std::nullopt},
      {"x.p81", "\x01\x02\x03", "x.p", {"81"}, kNoNameEnd, std::nullopt},
      {"x.p81", "\xA6", "x.81", {}, kNoMemory, std::nullopt},
  };
  for (const Case& c : cases) {
    zxtest::TempDir dir;
    const std::string in = dir.Write(c.input, c.input_bytes);
    std::vector<std::string> args = {in, dir.Path(c.output)};
    args.insert(args.end(), c.switches.begin(), c.switches.end());
    const Outcome outcome = Tamsel(args);
    const std::string shown = c.input + " " + c.output;
    EXPECT_EQ(outcome.console, kBanner + c.message) << shown;
    EXPECT_EQ(outcome.code, c.written ? TAMSEL_OK : TAMSEL_FAILURE) << shown;
    EXPECT_EQ(zxtest::ReadFile(dir.Path(c.output)), c.written) << shown;
    EXPECT_EQ(zxtest::ReadFile(in), c.input_bytes) << shown;
  }
}

// The console texts are ASCII and name no file: a terminal of either kind
// shows them byte for byte.
TEST(RunTamsel, TheConsoleOnTerminals) {
  zxtest::TempDir dir;
  // The name holds an escape sequence that clears the screen and a byte that is not valid UTF-8 by
  // itself. If the name were echoed, the exact comparisons below would fail.
  const std::string in = dir.Write("g\x1B[2J\xA9.81", "ab");
  for (const cli::Terminal& terminal :
       {cli::Terminal::Utf8ForTest(), cli::Terminal::Latin1ForTest()}) {
    zxtest::MemoryInput typed("");
    zxtest::MemoryOutput console;
    EXPECT_EQ(RunTamsel({in, dir.Path("out.p")}, typed.get(), console.get(), terminal), TAMSEL_OK);
    EXPECT_EQ(console.Text(), kBanner + kCreatedP) << terminal.utf8();
    zxtest::MemoryOutput usage;
    // Leaving out the output name brings up the usage text, so a failure's wording is compared on
    // both terminals as well.
    EXPECT_EQ(RunTamsel({in}, typed.get(), usage.get(), terminal), TAMSEL_FAILURE);
    EXPECT_EQ(usage.Text(), kBanner + kUsage) << terminal.utf8();
  }
}

TEST(RunTamsel, TemplateForms) {
  zxtest::TempDir dir;
  const std::string image = Image();
  // The space means this name must be quoted in the line typed at the prompt, while as a program
  // argument it arrives whole.
  dir.Write("in file.p", image + "\x0B");
  dir.Write("P", image);
  const std::string in = dir.Path("in file.p");
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string typed;
    std::string console;
    std::string out;  // the output's name in the folder
    std::string bytes;
  };
  // The prompt case types 81 for a .p file, so the 0x0B already at its end counts as data and a
  // second one follows it.
  const Case cases[] = {
      {"keywords", {"OUTFILE", dir.Path("o"), "INFILE", in}, "", kBanner + kCreated81, "o", image},
      {"KEY=value",
       {"outfile=" + dir.Path("o"), "infile=" + in},
       "",
       kBanner + kCreated81,
       "o",
       image},
      {"quoted names that are keywords",
       {"\"" + dir.Path("P") + "\"", "\"" + dir.Path("o") + "\""},
       "",
       kBanner + kCreatedP,
       "o",
       image + "\x0B"},
      {"prompt",
       {"?"},
       "\"" + in + "\" " + dir.Path("o") + " 81\n",
       kBanner + TAMSEL_TEMPLATE + ": " + kCreatedP,
       "o",
       image + "\x0B\x0B"},
  };
  for (const Case& c : cases) {
    // The cases share one output name, so a file left by the case before could satisfy the check.
    // Removing a file that is not there does no harm.
    std::filesystem::remove(dir.Path("o"));
    const Outcome outcome = Tamsel(c.args, c.typed);
    EXPECT_EQ(outcome.console, c.console) << c.name;
    EXPECT_EQ(outcome.code, TAMSEL_OK) << c.name;
    EXPECT_EQ(zxtest::ReadFile(dir.Path(c.out)), c.bytes) << c.name;
  }
}

TEST(RunTamsel, UsageFailures) {
  zxtest::TempDir dir;
  const std::string in = dir.Write("a.p", "xy");
  // These are too few names, surplus words, a switch given twice, a keyword that clashes with the
  // other names, and a keyword with no value after it.
  const std::vector<std::vector<std::string>> cases = {
      {},
      {in},
      {in, dir.Path("o"), "extra"},
      {in, dir.Path("o"), "P", "P"},
      {in, "INFILE", dir.Path("o")},
      {in, dir.Path("o"), "FAST"},
      {in, "OUTFILE"},
      {"?"},  // end of input at the prompt
  };
  for (const auto& args : cases) {
    const Outcome outcome = Tamsel(args);
    // Only "?" prints the template, and it does so before reading, so the usage text follows the
    // prompt.
    const std::string prompt =
        args == std::vector<std::string>{"?"} ? std::string(TAMSEL_TEMPLATE) + ": " : std::string();
    EXPECT_EQ(outcome.console, kBanner + prompt + kUsage) << args.size();
    EXPECT_EQ(outcome.code, TAMSEL_FAILURE);
    // A refused command line must not create the output, even when it named one.
    EXPECT_FALSE(zxtest::FileExists(dir.Path("o")));
  }
  EXPECT_EQ(zxtest::ReadFile(in), "xy");
}

// Inputs and outputs that cannot be opened, the input itself by any name
// among them: the message, and no file created or changed.
TEST(RunTamsel, FilesThatCannotBeOpened) {
  zxtest::TempDir dir;
  const std::string in_p = dir.Write("in.p", "abc");
  const std::string in_81 = dir.Write("in.81", "abc");
  const std::string empty_p = dir.Write("empty.p", "");
  const std::string kept = dir.Write("kept", "old contents");
  std::filesystem::create_symlink(in_p, dir.Path("link.p"));
  std::filesystem::create_symlink(in_81, dir.Path("link.81"));
  std::filesystem::create_hard_link(in_81, dir.Path("hard.81"));
  const std::string too_long = "/" + std::string(5000, 'x');
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string message;
  };
  const Case cases[] = {
      {"missing .P input", {dir.Path("none.p"), kept}, kNoInput},
      {"missing .81 input", {dir.Path("none.81"), kept}, kNoInput},
      {"folder as input", {dir.path(), kept, "P"}, kNoInput},
      {"folder as .81 input", {dir.path(), kept}, kNoInput},
      {"input name too long", {too_long, kept}, kNoInput},
      {"input name of two quotes", {"\"\"", kept}, kNoInput},
      {"output folder missing", {in_p, dir.Path("no/out")}, kNoOutput},
      {"output folder missing .81", {in_81, dir.Path("no/out")}, kNoOutput},
      {"folder as output", {in_p, dir.path()}, kNoOutput},
      {"folder as .81 output", {in_81, dir.path()}, kNoOutput},
      {"output name too long", {in_p, too_long}, kNoOutput},
      {"output name too long, CHECKSUM", {in_81, too_long, "CHECKSUM"}, kNoOutput},
      {"empty .P input", {empty_p, kept}, kNoMemory},
      {"a .P input that is a device", {"NIL:", kept, "P"}, kNoMemory},
      // The input itself, by any name or link, in every direction.
      {"same .P", {in_p, in_p}, kNoOutput},
      {"same .P, 81", {in_p, in_p, "81"}, kNoOutput},
      {"same .P, CHECKSUM", {in_p, in_p, "CHECKSUM"}, kNoOutput},
      {"same .81", {in_81, in_81}, kNoOutput},
      {"same .81, P", {in_81, in_81, "P"}, kNoOutput},
      {"link to the .P", {in_p, dir.Path("link.p")}, kNoOutput},
      {"the .P by its link", {dir.Path("link.p"), in_p}, kNoOutput},
      {"link to the .81", {in_81, dir.Path("link.81")}, kNoOutput},
      {"hard link to the .81", {in_81, dir.Path("hard.81")}, kNoOutput},
      {"the .81 by its hard link", {dir.Path("hard.81"), dir.path() + "/./in.81", "P"}, kNoOutput},
      {"the .81 with a double slash", {in_81, dir.path() + "//in.81"}, kNoOutput},
  };
  const std::vector<std::string> names = FolderNames(dir.path());
  for (const Case& c : cases) {
    const Outcome outcome = Tamsel(c.args);
    EXPECT_EQ(outcome.console, kBanner + c.message) << c.name;
    EXPECT_EQ(outcome.code, TAMSEL_FAILURE) << c.name;
    EXPECT_EQ(zxtest::ReadFile(kept), "old contents") << c.name;
    EXPECT_EQ(zxtest::ReadFile(in_p), "abc") << c.name;
    EXPECT_EQ(zxtest::ReadFile(in_81), "abc") << c.name;
    EXPECT_EQ(FolderNames(dir.path()), names) << c.name;
  }
  const std::string empty_81 = dir.Write("empty.81", "");
  EXPECT_EQ(zxtest::ReadFile(in_p), "abc");
  EXPECT_EQ(zxtest::ReadFile(in_81), "abc");

  // An empty .81 input is a program of no bytes.
  const Outcome outcome = Tamsel({empty_81, dir.Path("one.p")});
  EXPECT_EQ(outcome.console, kBanner + kCreatedP);
  EXPECT_EQ(zxtest::ReadFile(dir.Path("one.p")), "\x0B");
  EXPECT_EQ(Tamsel({empty_81, dir.Path("zero.p"), "CHECKSUM"}).code, TAMSEL_OK);
  EXPECT_EQ(zxtest::ReadFile(dir.Path("zero.p")), std::string(1, '\0'));
  // A one-byte .P input gives an empty .81 file.
  const std::string one = dir.Write("one-byte.p", "\x0B");
  EXPECT_EQ(Tamsel({one, dir.Path("empty-out.81")}).console, kBanner + kCreated81);
  EXPECT_EQ(zxtest::ReadFile(dir.Path("empty-out.81")), "");
}

// A regular output is replaced whole: through a symbolic link (which stays
// a link) the file it ends at is replaced in its own folder; an existing
// output keeps its permission bits; a new one gets 0666 less the umask; a
// hard-linked output is replaced under the name given and its other name
// keeps the old bytes; nothing else is left behind.
TEST(RunTamsel, TheOutputIsReplacedWhole) {
  namespace fs = std::filesystem;
  zxtest::TempDir dir;
  const std::string image = Image();
  const std::string in = dir.Write("game.81", image);
  fs::create_directory(dir.Path("links"));
  fs::create_directory(dir.Path("files"));
  const std::string target = dir.Write("files/target.p", "old");
  fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  fs::create_symlink("../files/target.p", dir.Path("links/relative.p"));
  fs::create_symlink(dir.Path("links/relative.p"), dir.Path("links/chain.p"));
  fs::create_symlink("../files/new.p", dir.Path("links/dangling.p"));
  const std::string hard = dir.Write("files/hard.p", "old");
  fs::permissions(hard, fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read);
  fs::create_hard_link(hard, dir.Path("files/other-name.p"));
  const mode_t saved_umask = umask(027);
  struct Case {
    const char* output;     // in the folder
    const char* file;       // the file that gets the image
    fs::perms permissions;  // its permission bits afterwards
  };
  const auto rw_r = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read;
  const auto rw___r = fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read;
  const Case cases[] = {
      {"links/relative.p", "files/target.p", rw_r}, {"links/chain.p", "files/target.p", rw_r},
      {"files/target.p", "files/target.p", rw_r},   {"files/hard.p", "files/hard.p", rw___r},
      {"files/fresh.p", "files/fresh.p", rw_r},  // 0666 less the umask 027
  };
  for (const Case& c : cases) {
    const Outcome outcome = Tamsel({in, dir.Path(c.output)});
    EXPECT_EQ(outcome.console, kBanner + kCreatedP) << c.output;
    EXPECT_EQ(zxtest::ReadFile(dir.Path(c.file)), image + "\x0B") << c.output;
    EXPECT_EQ(fs::status(dir.Path(c.file)).permissions(), c.permissions) << c.output;
  }
  // A link to a missing file is refused: the file it names is not made.
  EXPECT_EQ(Tamsel({in, dir.Path("links/dangling.p")}).console, kBanner + kNoOutput);
  umask(saved_umask);
  EXPECT_TRUE(fs::is_symlink(dir.Path("links/relative.p")));
  EXPECT_TRUE(fs::is_symlink(dir.Path("links/chain.p")));
  EXPECT_TRUE(fs::is_symlink(dir.Path("links/dangling.p")));
  EXPECT_EQ(zxtest::ReadFile(dir.Path("files/other-name.p")), "old");
  EXPECT_EQ(FolderNames(dir.Path("links")),
            (std::vector<std::string>{"chain.p", "dangling.p", "relative.p"}));
  EXPECT_EQ(FolderNames(dir.Path("files")),
            (std::vector<std::string>{"fresh.p", "hard.p", "other-name.p", "target.p"}));
}

// An output that may not be written, or in a folder that may not be
// written, is not replaced: "unable to open output file", as an open for
// writing fails (root may write both, and so it replaces them).
TEST(RunTamsel, AnOutputThatMayNotBeWrittenStays) {
  namespace fs = std::filesystem;
  zxtest::TempDir dir;
  const std::string in = dir.Write("game.81", Image());
  const std::string read_only = dir.Write("read-only.p", "old");
  // The folder stays writable here, so renaming a new file over this one would succeed. The
  // refusal has to come from the file's own permissions.
  fs::permissions(read_only, fs::perms::owner_read | fs::perms::group_read);
  fs::create_directory(dir.Path("closed"));
  const std::string inside = dir.Write("closed/inside.p", "old");
  // The reverse case: the file may be written, but its folder at 0500 takes no new entry. The bits
  // are set last, since they would also stop the test from creating the file.
  fs::permissions(dir.Path("closed"), fs::perms::owner_read | fs::perms::owner_exec);
  const bool root = geteuid() == 0;
  for (const std::string& out : {read_only, inside}) {
    const Outcome outcome = Tamsel({in, out});
    EXPECT_EQ(outcome.console, kBanner + (root ? kCreatedP : kNoOutput)) << out;
    EXPECT_EQ(zxtest::ReadFile(out), root ? Image() + "\x0B" : "old") << out;
  }
  EXPECT_EQ(FolderNames(dir.Path("closed")), std::vector<std::string>{"inside.p"});
  // Without its write bit back, the folder's contents could not be deleted by an ordinary user.
  fs::permissions(dir.Path("closed"), fs::perms::owner_all);
}

// Outputs that are not regular files are written directly: the null
// device, and a FIFO whose reader gets every byte.
TEST(RunTamsel, OutputsThatAreNotFilesAreWrittenDirectly) {
  zxtest::TempDir dir;
  const std::string image = Image();
  const std::string in = dir.Write("game.81", image);
  EXPECT_EQ(Tamsel({in, "/dev/null"}).console, kBanner + kCreatedP);
  // The lower-case form shows that the device name is matched without regard to case.
  EXPECT_EQ(Tamsel({in, "nil:", "CHECKSUM"}).console, kBanner + kCreatedP);
  const std::string fifo = dir.Path("fifo");
  // This fatal check has to come before the thread starts: leaving the test with an unjoined
  // std::thread would terminate the process.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::string received;
  // Opening one end of a FIFO blocks until the other is opened, so the reader needs its own
  // thread. A read of 0 means the writer has closed, and ends the loop.
  std::thread reader([&] {
    const int fd = ::open(fifo.c_str(), O_RDONLY);
    char block[4096];
    ssize_t got;
    while ((got = ::read(fd, block, sizeof block)) > 0)
      received.append(block, static_cast<std::size_t>(got));
    ::close(fd);
  });
  const Outcome outcome = Tamsel({in, fifo});
  // Should the run have failed before it opened the FIFO, the reader is
  // let go with an end of file instead of waiting for ever.
  if (const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK); writer >= 0)
    ::close(writer);
  // The thread fills `received` without a lock, so it may be looked at only after the join.
  reader.join();
  EXPECT_EQ(outcome.console, kBanner + kCreatedP);
  EXPECT_EQ(received, image + "\x0B");
  EXPECT_EQ(FolderNames(dir.path()), (std::vector<std::string>{"fifo", "game.81"}));
}

TEST(RunTamsel, NamesAreNeverCut) {
  zxtest::TempDir dir;
  // A path of over 600 characters whose first 512 name a different file.
  std::string folder = dir.path();
  // Each step adds 101 characters, so a shorter start ends between 400 and 500. That leaves 11 to
  // 111 characters for the last part of `stem`, and no single name nears the usual limit of 255.
  while (folder.size() < 400) {
    folder += "/" + std::string(100, 'd');
    std::filesystem::create_directory(folder);
  }
  const std::string stem = folder + "/" + std::string(512 - folder.size() - 1, 'n');
  ASSERT_EQ(stem.size(), 512u);
  const std::string in = stem + "_input.p";
  const std::string out = stem + "_output.81";
  {
    // Closed before the run so that the bytes have reached the file. Four bytes are too few to
    // hold E_LINE, so the 0x0B is dropped as the trailer.
    std::FILE* f = std::fopen(in.c_str(), "wb");
    std::fputs("abc\x0B", f);
    std::fclose(f);
  }
  // The cut name would be `stem`, a file that must stay untouched.
  {
    std::FILE* f = std::fopen(stem.c_str(), "wb");
    std::fputs("stem", f);
    std::fclose(f);
  }
  const Outcome outcome = Tamsel({in, out});
  EXPECT_EQ(outcome.console, kBanner + kCreated81);
  EXPECT_EQ(zxtest::ReadFile(out), "abc");
  EXPECT_EQ(zxtest::ReadFile(stem), "stem");
}

TEST(RunTamsel, PlatformNames) {
  zxtest::TempDir dir;
  const char* saved = std::getenv("XDG_RUNTIME_DIR");
  // Copied at once, because setenv may invalidate the pointer that getenv returned. After that
  // `saved` serves only to tell an unset variable from an empty one.
  const std::string saved_value = saved ? saved : "";
  ASSERT_EQ(setenv("XDG_RUNTIME_DIR", dir.path().c_str(), 1), 0);
  // T: stands for this folder under XDG_RUNTIME_DIR, in either case of the letter, as the files
  // read back below show.
  const std::string t = dir.Path("zxtools-t");
  std::filesystem::create_directory(t);
  std::filesystem::permissions(t, std::filesystem::perms::owner_all);
  const std::string p = dir.Write("zxtools-t/game.p", "abc\x0B");
  EXPECT_EQ(Tamsel({"T:game.p", "t:game.81"}).console, kBanner + kCreated81);
  EXPECT_EQ(zxtest::ReadFile(t + "/game.81"), "abc");
  // Reads the game.81 that the run above wrote, so the order of these runs matters.
  EXPECT_EQ(Tamsel({"T:game.81", "NIL:"}).console, kBanner + kCreatedP);
  // The same-file check holds for T: names as well, and game.p keeps its bytes.
  EXPECT_EQ(Tamsel({"T:game.p", "T:game.p"}).console, kBanner + kNoOutput);
  EXPECT_EQ(zxtest::ReadFile(p), "abc\x0B");
  if (saved)
    setenv("XDG_RUNTIME_DIR", saved_value.c_str(), 1);
  else
    unsetenv("XDG_RUNTIME_DIR");
}

// A lone "-" is a file of that name in the working folder, as every other
// name is: tamsel never writes its image to standard output.
TEST(RunTamsel, ALoneDashIsAFileName) {
  zxtest::TempDir dir;
  const std::string in = dir.Write("game.p", "abc\x0B");
  const auto cwd = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  const Outcome outcome = Tamsel({in, "-"});
  std::filesystem::current_path(cwd);
  EXPECT_EQ(outcome.console, kBanner + kCreated81);
  EXPECT_EQ(zxtest::ReadFile(dir.Path("-")), "abc");
}

TEST(RunTamsel, RoundTripsThroughFiles) {
  zxtest::TempDir dir;
  const std::string image = Image();
  const std::string e = dir.Write("game.81", image);
  // The way back drops the last byte whatever it is, so both trailers give the image again: 700
  // bytes, then 701, then 700. The second pass also replaces the files of the first.
  for (bool checksum : {false, true}) {
    std::vector<std::string> to_p = {e, dir.Path("game.p")};
    if (checksum)
      to_p.push_back("CHECKSUM");
    EXPECT_EQ(Tamsel(to_p).code, TAMSEL_OK);
    EXPECT_EQ(Tamsel({dir.Path("game.p"), dir.Path("back.81")}).code, TAMSEL_OK);
    EXPECT_EQ(zxtest::ReadFile(dir.Path("back.81")), image);
  }
  // .P to .81 and back: the same bytes with a 0x0B trailer; any other comes
  // back as 0x0B.
  const std::string p = dir.Write("orig.p", image + "\x0B");
  const std::string odd = dir.Write("odd.p", image + "\x80");
  for (const std::string& in : {p, odd}) {
    EXPECT_EQ(Tamsel({in, dir.Path("mid.81")}).code, TAMSEL_OK);
    EXPECT_EQ(Tamsel({dir.Path("mid.81"), dir.Path("again.p")}).code, TAMSEL_OK);
    EXPECT_EQ(zxtest::ReadFile(dir.Path("again.p")), image + "\x0B");
  }
}

TEST(RunTamsel, LargeFilesCrossTheBufferBlocks) {
  zxtest::TempDir dir;
  // The odd 77 bytes leave a part block at the end for any power-of-two block size. A file this
  // long is never a bare image, as a 16-bit E_LINE allows at most 65535 - 16393 = 49142 bytes.
  std::string image(3 * 1048576 + 77, '\0');
  // i * 31 alone repeats every 256 bytes, so swapped or repeated blocks would look right. The i /
  // 4093 term shifts the pattern at points that do not line up with such blocks.
  for (std::size_t i = 0; i < image.size(); ++i)
    image[i] = static_cast<char>((i * 31 + i / 4093) & 0xFF);
  const std::string e = dir.Write("big.81", image);
  EXPECT_EQ(Tamsel({e, dir.Path("plain.p")}).console, kBanner + kCreatedP);
  // EXPECT_TRUE with == keeps a failure from printing megabytes of both strings.
  EXPECT_TRUE(zxtest::ReadFile(dir.Path("plain.p")) == image + "\x0B");
  EXPECT_EQ(Tamsel({e, dir.Path("big.p"), "CHECKSUM"}).console, kBanner + kCreatedP);
  const auto p = zxtest::ReadFile(dir.Path("big.p"));
  ASSERT_TRUE(p.has_value());
  EXPECT_TRUE(*p == image + Xor(image));
  EXPECT_EQ(Tamsel({dir.Path("big.p"), dir.Path("back.81")}).console, kBanner + kCreated81);
  EXPECT_TRUE(zxtest::ReadFile(dir.Path("back.81")) == image);
}

// Every real .P program converted to .81 gives exactly its image, the
// first E_LINE - 16393 bytes: all of a file saved without a trailer (it
// ends at E_LINE), all but the last byte of one saved with it. Converting
// that .81 back to .P and again to .81 gives the same bytes. Four files hold
// bytes past E_LINE besides their trailer: only the trailer goes.
TEST(RunTamsel, CorpusPFilesGiveTheirImage) {
  if (!zxtest::HaveCorpus())
    GTEST_SKIP() << "no corpus at " << ZX_CORPUS_DIR;
  // Expected image sizes for the files with bytes past E_LINE, where E_LINE - 16393 would come out
  // too small.
  const std::map<std::string, std::size_t> past_e_line = {
      {"Asteroids (Quicksilva).p", 3456},
      {"bipods.p", 3369},
      {"jbracing.p", 9579},
      {"madjump.p", 3655},
  };
  zxtest::TempDir dir;
  int whole = 0;
  int with_trailer = 0;
  std::vector<std::string> files = zxtest::CorpusFiles("zx81");
  for (const std::string& pair : zxtest::CorpusFiles("pairs"))
    files.push_back(pair);
  for (const std::string& name : files) {
    std::string extension = std::filesystem::path(name).extension().string();
    // Lower-cased so that names ending in .P are converted too.
    std::transform(extension.begin(), extension.end(), extension.begin(), ::tolower);
    if (extension != ".p")
      continue;
    const auto bytes = zxtest::ReadFile(name);
    ASSERT_TRUE(bytes.has_value()) << name;
    // An x.81 left by the file before would spoil the check that an empty input creates none.
    std::filesystem::remove(dir.Path("x.81"));
    const Outcome to81 = Tamsel({name, dir.Path("x.81")});
    if (bytes->empty()) {
      EXPECT_EQ(to81.console, kBanner + kNoMemory) << name;
      EXPECT_FALSE(zxtest::FileExists(dir.Path("x.81"))) << name;
      continue;
    }
    ASSERT_EQ(to81.console, kBanner + kCreated81) << name;
    const std::string file = std::filesystem::path(name).filename().string();
    // E_LINE is stored low byte first at offsets 11 and 12. For example 0x16 0x40 gives 16384 + 22
    // = 16406, an image of 13 bytes.
    const std::size_t e_line =
        static_cast<unsigned char>((*bytes)[11]) | static_cast<unsigned char>((*bytes)[12]) << 8;
    const std::size_t image = past_e_line.contains(file) ? past_e_line.at(file) : e_line - 16393;
    const auto converted = zxtest::ReadFile(dir.Path("x.81"));
    EXPECT_EQ(converted, bytes->substr(0, image)) << name;
    (image == bytes->size() ? whole : with_trailer) += 1;
    // Fatal checks, since each conversion reads what the one before it wrote.
    ASSERT_EQ(Tamsel({dir.Path("x.81"), dir.Path("x.p")}).console, kBanner + kCreatedP) << name;
    ASSERT_EQ(Tamsel({dir.Path("x.p"), dir.Path("again.81")}).console, kBanner + kCreated81)
        << name;
    EXPECT_EQ(zxtest::ReadFile(dir.Path("again.81")), converted) << name;
    EXPECT_EQ(zxtest::ReadFile(name), bytes) << name;
  }
  // Without both kinds of file in the corpus, one branch of the trailer rule would pass untested.
  EXPECT_GT(whole, 0);
  EXPECT_GT(with_trailer, 0);
}

}  // namespace

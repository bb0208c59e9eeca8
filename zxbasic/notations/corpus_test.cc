// The real texts of the corpus (texts/ and pairs/): each is told as its
// notation, reads with no errors (or with the fault that is the file's
// own), and where the text's repository holds the .P built from it, the
// lines read equal the .P's BASIC area but for the differences written
// out below. Skips when the corpus is absent.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "testing/test_files.h"
#include "zxbasic/notations/notations.h"

namespace notations {

inline void PrintTo(const Diagnostic& d, std::ostream* out) {
  *out << d.line << ":" << d.column << ": " << d.message;
}

namespace {

using N = Notation;

constexpr const char* kTw = "texts/tomwhite__zx81-not-only-30-programs/";
constexpr const char* kWp = "texts/wilsonpilon__zx81-colecao-programas/";

// A text of the corpus: its notation (as its repository builds it), what
// Detect tells from it (a notation, or none and the candidates), and the
// .P made from it.
struct CorpusText {
  std::string path;
  Notation notation;
  std::optional<Notation> detected;
  std::vector<Notation> candidates;
  std::string program;  // "" when there is none
  Machine machine = Machine::kZx81;
};

const std::vector<CorpusText>& Texts() {
  static const std::vector<CorpusText> texts = [] {
    std::vector<CorpusText> t = {
        {"texts/hbehrensj__OpenSpand-OS/menu.bas",
         N::kBastop,
         N::kBastop,
         {},
         "texts/hbehrensj__OpenSpand-OS/menu.p"},
        {"texts/ohnosec__zmakebas/examples__zx81-basic-demo-lbl.bas",
         N::kZmakebas,
         N::kZmakebas,
         {},
         ""},
        {"texts/ohnosec__zmakebas/examples__zx81-basic-demo-old.bas",
         N::kZmakebas,
         N::kZxText2P,
         {},
         ""},
        {"texts/ohnosec__zmakebas/examples__zx81-basic-demo.bas",
         N::kZmakebas,
         N::kZmakebas,
         {},
         ""},
        {"texts/pauloscustodio__perl-ZX81-Tape/t__bas__expected__dfile_02.bas",
         N::kZx81Tape,
         N::kZx81Tape,
         {},
         ""},
        {"texts/pauloscustodio__perl-ZX81-Tape/t__expected__autostart.bas",
         N::kZx81Tape,
         N::kT2P,
         {},
         ""},
        {"texts/pauloscustodio__perl-ZX81-Tape/t__t2p__expected__letter_num_ident.bas",
         N::kZx81Tape,
         N::kZx81Tape,
         {},
         ""},
        {"texts/pauloscustodio__perl-ZX81-Tape/t__t2p__expected__percent_escape.bas",
         N::kZx81Tape,
         N::kZxText2P,
         {},
         ""},
        {"texts/pauloscustodio__perl-ZX81-Tape/t__t2p__expected__vars.bas",
         N::kZx81Tape,
         N::kZx81Tape,
         {},
         ""},
        {"texts/wilco2009__SD81-Booster/EXAMPLES__COLORTEST__COLORTEST.B81",
         N::kB81,
         N::kB81,
         {},
         ""},
        {"texts/wilco2009__SD81-Booster/EXAMPLES__MINAS__MINAS.B81", N::kB81, N::kB81, {}, ""},
        {"texts/wilco2009__SD81-Booster/EXAMPLES__SD81TEST__SD81TEST.B81",
         N::kB81,
         N::kB81,
         {},
         ""},
        {"texts/wilco2009__SD81-Booster/claude__b81test__casos.b81", N::kB81, N::kB81, {}, ""},
        {std::string(kWp) + "docs__Demo0.txt", N::kT2P, N::kT2P, {}, ""},
        {std::string(kWp) + "docs__Demo1.bat", N::kT2P, N::kT2P, {}, ""},
        {"pairs/mandelbrot.b81", N::kB81, N::kB81, {}, "pairs/mandelbrot.p"},
        {"pairs/sunrise-sunset.bas", N::kB81, N::kMagazine, {}, "pairs/sunrise-sunset.p"},
        {"pairs/amazing_active_display.b80",
         N::kB81,
         N::kB81,
         {},
         "pairs/amazing_active_display.o",
         Machine::kZx80},
        {"pairs/hampsons_plane_original.b80",
         N::kB81,
         N::kB81,
         {},
         "pairs/hampsons_plane_original.o",
         Machine::kZx80},
        {"pairs/hexld3.b80", N::kB81, N::kB81, {}, "pairs/hexld3.o", Machine::kZx80},
        {"pairs/zeller.b80", N::kB81, N::kB81, {}, "pairs/zeller.o", Machine::kZx80},
    };
    for (const char* name : {"main", "palito", "pulga", "soma"}) {
      t.push_back({std::string(kWp) + name + ".bas",
                   N::kT2P,
                   N::kZxText2P,
                   {},
                   std::string(kWp) + name + ".bas.p"});
      t.push_back({std::string("pairs/") + name + ".bas",
                   N::kT2P,
                   N::kZxText2P,
                   {},
                   std::string("pairs/") + name + ".p"});
    }
    // The book's programs, built with zxtext2p -d, and how each is told.
    struct Book {
      const char* name;
      std::optional<Notation> detected;
      bool has_program;
    };
    const Book books[] = {
        {"asteroids.bas", N::kZxText2P, true},
        {"battleships.bas", N::kMagazine, true},
        {"blackjack_program2.txt", N::kMagazine, false},
        {"bombs_away.bas", N::kZxText2P, true},
        {"breakout.bas", N::kZxText2P, true},
        {"bubble_sort.bas", N::kMagazine, true},
        {"caves_and_pitfalls_program1.txt", N::kMagazine, false},
        {"caves_and_pitfalls_program2.txt", N::kMagazine, false},
        {"craps.bas", N::kMagazine, true},
        {"day_of_the_week.bas", N::kMagazine, true},
        {"doctor_zx81_program1.txt", N::kMagazine, false},
        {"doctor_zx81_program3.txt", std::nullopt, false},
        {"draughts_program1.txt", N::kMagazine, false},
        {"draughts_program2.txt", N::kMagazine, false},
        {"draughts_program3.txt", N::kMagazine, false},
        {"fruit_machine.bas", N::kMagazine, true},
        {"hangman.bas", N::kZxText2P, true},
        {"horse_races.bas", N::kMagazine, true},
        {"kings_and_queens.bas", std::nullopt, true},
        {"leapfrogs.bas", N::kZxText2P, true},
        {"line_renumbering_1.bas", N::kMagazine, true},
        {"line_renumbering_2.bas", N::kMagazine, true},
        {"lunar_lander.bas", N::kZxText2P, true},
        {"machine_code_editor.bas", N::kMagazine, true},
        {"mastermind.bas", N::kMagazine, true},
        {"noughts_and_crosses.bas", N::kZxText2P, true},
        {"noughts_and_crosses_16k.bas", N::kZxText2P, true},
        {"patterns.bas", std::nullopt, true},
        {"pinch.bas", N::kMagazine, true},
        {"quadratic_equations.bas", N::kMagazine, true},
        {"roulette.bas", N::kMagazine, true},
        {"simple_simon.bas", N::kZxText2P, true},
        {"simultaneous_equations.bas", N::kMagazine, true},
        {"space_taxi.bas", N::kZxText2P, true},
        {"star_wars.bas", N::kZxText2P, true},
        {"ufo.bas", N::kZxText2P, true},
    };
    for (const Book& b : books) {
      const std::string name = b.name;
      const std::string stem = name.substr(0, name.rfind('.'));
      std::vector<Notation> candidates;
      if (!b.detected)
        candidates = {N::kZxbasic, N::kMagazine};  // blanks in the code that zxbasic keeps
      t.push_back({std::string(kTw) + "src__" + name, N::kZxText2P, b.detected, candidates,
                   b.has_program ? std::string(kTw) + "web__images__" + stem + ".p" : ""});
    }
    return t;
  }();
  return texts;
}

// The texts that do not read, each for a fault of its own: the first error.
struct Faulty {
  const char* path;
  Diagnostic first;
};

// draughts_program1 gives machine code as "REM [HEX:AF,21,...]", and
// draughts_program2 and 3 write a code as "#BC" inside strings: notes for
// a person typing the program in, no tool's notation.
const Faulty kFaulty[] = {
    {"texts/tomwhite__zx81-not-only-30-programs/src__draughts_program1.txt",
     {2, 9, "'[' has no ZX81 character in zxtext2p text"}},
    {"texts/tomwhite__zx81-not-only-30-programs/src__draughts_program2.txt",
     {1, 39, "'#' has no ZX81 character in zxtext2p text"}},
    {"texts/tomwhite__zx81-not-only-30-programs/src__draughts_program3.txt",
     {8, 4, "'#' has no ZX81 character in zxtext2p text"}},
};

// Where the lines read differ from the .P built from the text: the text,
// and each difference (a line only one side has, or the bytes from the
// number mark of the first number that differs: ours, then the .P's).
struct Difference {
  const char* path;
  std::vector<std::string> differences;
};

const Difference kDifferences[] = {
    // zxtext2p rounds .5 and .1 to the nearest; the ZX81 (and we) work
    // them out by its own steps, which store .5 one bit lower and .1 cut
    // off rather than rounded.
    {"texts/tomwhite__zx81-not-only-30-programs/src__fruit_machine.bas",
     {"line 220: 7E 7F 7F FF FF FF / 7E 80 00 00 00 00",
      "line 230: 7E 7D 4C CC CC CC / 7E 7D 4C CC CC CD"}},
    // The .P holds only lines 1 to 60 of the text's 13 lines.
    {"texts/wilsonpilon__zx81-colecao-programas/pulga.bas",
     {"line 70 only in the text", "line 80 only in the text", "line 90 only in the text",
      "line 100 only in the text", "line 110 only in the text", "line 120 only in the text"}},
    // The listing comes from another commit of the program than the .o:
    // one code of line 1's machine code differs.
    {"pairs/hexld3.b80", {"line 1: 14 4A 06 00 06 4A / 06 4A 06 00 06 4A"}},
    {"pairs/pulga.bas",
     {"line 70 only in the text", "line 80 only in the text", "line 90 only in the text",
      "line 100 only in the text", "line 110 only in the text", "line 120 only in the text"}},
};

std::string CorpusPath(const std::string& relative) {
  return std::string(ZX_CORPUS_DIR) + "/" + relative;
}

std::string Hex(const std::vector<std::uint8_t>& bytes, std::size_t from, std::size_t count) {
  std::string text;
  char byte[4];
  for (std::size_t i = from; i < bytes.size() && i < from + count; ++i) {
    std::snprintf(byte, sizeof byte, "%02X", bytes[i]);
    text += (text.empty() ? "" : " ") + std::string(byte);
  }
  return text;
}

// The lines of a ZX80 program's BASIC area (16424 up to VARS): each its
// number and its codes up to NEWLINE.
std::vector<Line> Zx80ProgramLines(const std::string& image) {
  std::vector<Line> lines;
  constexpr std::size_t kProgram = 16424 - 16384;
  if (image.size() < kProgram)
    return lines;
  const auto at = [&](std::size_t i) { return static_cast<std::uint8_t>(image[i]); };
  const std::size_t end = std::min<std::size_t>(at(8) + 256u * at(9) - 16384u, image.size());
  std::size_t p = kProgram;
  while (p + 2 < end) {
    Line line;
    line.number = static_cast<std::uint16_t>(at(p) * 256 + at(p + 1));
    p += 2;
    while (p < end && at(p) != 0x76)
      line.body.push_back(at(p++));
    ++p;
    lines.push_back(std::move(line));
  }
  return lines;
}

// The lines of a .P's BASIC area (16509 up to D_FILE).
std::vector<Line> ProgramLines(const std::string& image) {
  std::vector<Line> lines;
  constexpr std::size_t kProgram = 16509 - 16393;
  if (image.size() < kProgram)
    return lines;
  const auto at = [&](std::size_t i) { return static_cast<std::uint8_t>(image[i]); };
  const std::size_t end = std::min<std::size_t>(at(3) + 256u * at(4) - 16393u, image.size());
  std::size_t p = kProgram;
  while (p + 4 <= end) {
    const std::size_t length = at(p + 2) + 256u * at(p + 3);
    if (length == 0 || p + 4 + length > end)
      break;
    Line line;
    line.number = static_cast<std::uint16_t>(at(p) * 256 + at(p + 1));
    for (std::size_t i = p + 4; i + 1 < p + 4 + length; ++i)
      line.body.push_back(at(i));
    lines.push_back(std::move(line));
    p += 4 + length;
  }
  return lines;
}

std::vector<std::string> Differences(const std::vector<Line>& ours,
                                     const std::vector<Line>& theirs) {
  std::vector<std::string> found;
  for (const Line& line : ours) {
    const Line* match = nullptr;
    for (const Line& other : theirs) {
      if (other.number == line.number)
        match = &other;
    }
    if (match == nullptr) {
      found.push_back("line " + std::to_string(line.number) + " only in the text");
      continue;
    }
    if (match->body == line.body)
      continue;
    std::size_t first = 0;
    while (first < line.body.size() && first < match->body.size() &&
           line.body[first] == match->body[first])
      ++first;
    // The number mark of the hidden number the first difference is in.
    std::size_t mark = first;
    for (std::size_t back = 0; back <= 5 && back <= first; ++back) {
      if (first - back < line.body.size() && line.body[first - back] == 0x7E) {
        mark = first - back;
        break;
      }
    }
    found.push_back("line " + std::to_string(line.number) + ": " + Hex(line.body, mark, 6) + " / " +
                    Hex(match->body, mark, 6));
  }
  for (const Line& other : theirs) {
    bool in_ours = false;
    for (const Line& line : ours)
      in_ours = in_ours || line.number == other.number;
    if (!in_ours)
      found.push_back("line " + std::to_string(other.number) + " only in the .P");
  }
  return found;
}

TEST(CorpusTexts, ReadAsTheProgramsBuiltFromThem) {
  if (!std::filesystem::is_directory(CorpusPath("texts")))
    GTEST_SKIP() << "no corpus texts";
  int compared = 0;
  for (const CorpusText& c : Texts()) {
    const auto text = zxtest::ReadFile(CorpusPath(c.path));
    ASSERT_TRUE(text.has_value()) << c.path;
    const Detection d = Detect(std::filesystem::path(c.path).filename().string(), *text);
    EXPECT_EQ(d.notation, c.detected) << c.path;
    EXPECT_EQ(d.candidates, c.candidates) << c.path;
    EXPECT_EQ(d.machine, c.machine) << c.path;
    const Translated t = Translate(c.notation, *text, c.machine);
    const Faulty* faulty = nullptr;
    for (const Faulty& f : kFaulty) {
      if (c.path == f.path)
        faulty = &f;
    }
    if (faulty != nullptr) {
      ASSERT_FALSE(t.errors.empty()) << c.path;
      EXPECT_EQ(t.errors[0], faulty->first) << c.path << ": " << t.errors[0].message;
      continue;
    }
    EXPECT_TRUE(t.errors.empty()) << c.path << ": "
                                  << (t.errors.empty() ? "" : t.errors[0].message);
    if (c.program.empty())
      continue;
    const auto image = zxtest::ReadFile(CorpusPath(c.program));
    ASSERT_TRUE(image.has_value()) << c.program;
    std::vector<std::string> expected;
    for (const Difference& known : kDifferences) {
      if (c.path == known.path)
        expected = known.differences;
    }
    const std::vector<Line> theirs =
        c.machine == Machine::kZx80 ? Zx80ProgramLines(*image) : ProgramLines(*image);
    EXPECT_EQ(Differences(t.program, theirs), expected) << c.path;
    ++compared;
  }
  EXPECT_EQ(compared, 43);
}

// The table above holds every text of the corpus.
TEST(CorpusTexts, AreAllInTheTable) {
  if (!std::filesystem::is_directory(CorpusPath("texts")))
    GTEST_SKIP() << "no corpus texts";
  std::set<std::string> known;
  for (const CorpusText& c : Texts())
    known.insert(c.path);
  std::set<std::string> found;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(CorpusPath(""))) {
    const std::string relative = std::filesystem::relative(entry.path(), CorpusPath("")).string();
    const std::string extension = entry.path().extension().string();
    if (!entry.is_regular_file() ||
        (relative.rfind("texts/", 0) != 0 && relative.rfind("pairs/", 0) != 0))
      continue;
    if (extension == ".p" || extension == ".P" || extension == ".o" || extension == ".md")
      continue;
    found.insert(relative);
  }
  EXPECT_EQ(found, known);
}

// Every text that reads is written again in its own notation, and that
// text reads back as the same lines.
TEST(CorpusTexts, WriteBackInTheirOwnNotation) {
  if (!std::filesystem::is_directory(CorpusPath("texts")))
    GTEST_SKIP() << "no corpus texts";
  for (const CorpusText& c : Texts()) {
    const auto text = zxtest::ReadFile(CorpusPath(c.path));
    ASSERT_TRUE(text.has_value()) << c.path;
    if (c.machine == Machine::kZx80)
      continue;  // only ZX81 programs are written
    const Translated t = Translate(c.notation, *text);
    if (!t.errors.empty())
      continue;
    const Written w = Write(c.notation, t.program, t.autorun);
    ASSERT_TRUE(w.errors.empty()) << c.path << ": " << w.errors[0].message;
    const Translated back = Translate(c.notation, w.text);
    EXPECT_EQ(back.program, t.program) << c.path;
    EXPECT_EQ(back.autorun, t.autorun) << c.path;
  }
}

}  // namespace
}  // namespace notations

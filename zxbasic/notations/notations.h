// The BASIC text notations other ZX81 tools read and write: ZXText2P, T2P,
// zmakebas (-p), the ZX81::Tape list text, zx81-bastop, EightyOne's .B81 and
// plain magazine text. zxbasic reads each of them into lines of its own
// notation, and writes a program's lines in each where the notation can
// carry them.
//
// Every function here is pure: it takes the text (or the lines) and gives a
// value; nothing is read from or written to a file.
#ifndef ZXBASIC_NOTATIONS_NOTATIONS_H_
#define ZXBASIC_NOTATIONS_NOTATIONS_H_

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace notations {

// The notations. kZxbasic is zxbasic's own (read and written by zxbasic's
// text form, not here); the others are foreign.
enum class Notation { kZxbasic, kZxText2P, kT2P, kZmakebas, kZx81Tape, kBastop, kB81, kMagazine };

// The name of a notation as `--notation` takes it: "zxbasic", "zxtext2p",
// "t2p", "zmakebas", "zx81tape", "bastop", "b81", "magazine".
std::string_view NotationName(Notation notation);

// The notation named `name` (one of NotationName's names, any case);
// std::nullopt for any other name.
std::optional<Notation> NotationFromName(std::string_view name);

// Every notation, in the order of the enum (for messages and completion).
std::span<const Notation> AllNotations();

// The machine a text is for: its character set, keywords and numbers.
enum class Machine { kZx81, kZx80 };

// What is wrong at a place of a text: its line and column (both from 1,
// columns counted in bytes of the foreign text; 0 when the fault has no
// single place) and a message.
struct Diagnostic {
  int line = 0;
  int column = 0;
  std::string message;

  friend bool operator==(const Diagnostic&, const Diagnostic&) = default;
};

// The notation told from a file's name and text. `notation` is set when
// the marks in the text (or its extension) settle it, or when every
// candidate reads the text the same way (then the most general reading
// is given). When the text could be two or more notations that read it
// differently, `notation` is empty and `candidates` names them, so the
// caller can refuse and ask for --notation.
struct Detection {
  std::optional<Notation> notation;
  std::vector<Notation> candidates;
  // The machine the file's extension names (.b80: the ZX80).
  Machine machine = Machine::kZx81;
};

// Tells the notation of `text`, a file named `file_name` (only its
// extension is looked at; may be empty), first match winning:
//  - .b80: kB81 (machine kZx80);
//  - every line zxbasic's own text (ended by a line feed): kZxbasic, unless
//    zmakebas (\{n}) or magazine text (blanks in the code) read it
//    otherwise, then both are candidates; zxbasic's escapes (\x, \[,
//    \{ with no code, its Unicode graphics): kZxbasic;
//  - zx81-decompile's or ZX81::Tape's pragmas (#SYSVARS=, #D_FILE=, #ASM,
//    #DFILE=, #AUTOSTART_LINE=): kZx81Tape;
//  - #!basic-start and the other #! directives, [n] or [KEYWORD]: kBastop
//    (kB81 for a .b81 file or with \nn codes);
//  - #AUTOSTART= #INCREMENT= #REMINVERT= #FAST= #VARS: T2P or ZX81::Tape;
//  - \{n}, a backtick, \!: \!. \!' \|: kZmakebas;
//  - .b81: kB81; a .bat file that calls t2p on itself: kT2P;
//  - \nn codes or a byte A3: T2P or EightyOne;
//  - a # inside a line: bastop (the pound) or ZX81::Tape (a note);
//  - %c or the graphic escapes alone: kZxText2P;
//  - no marks at all: kMagazine.
// Where two are named, the one that reads the text (or the first, when
// both read it the same) is told; both are candidates when they read it
// differently. Only the first 1 MiB of a larger text is looked at.
Detection Detect(std::string_view file_name, std::string_view text);

// One BASIC line as the program holds it: its number and its body, the
// codes between the line's header and its NEWLINE, hidden numbers (the
// number mark and five bytes after a number's digits) included.
struct Line {
  std::uint16_t number = 0;
  std::vector<std::uint8_t> body;

  friend bool operator==(const Line&, const Line&) = default;
};

// A foreign text read into zxbasic's terms.
struct Translated {
  // The lines as zxbasic's text, "NUMBER TEXT\n" per BASIC line in the
  // text's order: the one form zxbasic's `list` writes for `program`, so
  // its `make` reads them back to exactly `program`. Labels and automatic
  // line numbers resolved, comments dropped, directives taken out.
  std::string lines;
  // The same lines as codes (hidden numbers worked out by the ZX81's rules
  // from the digits).
  std::vector<Line> program;
  // The line the program runs from once loaded, when the text names one
  // (an autostart pragma or directive).
  std::optional<std::uint16_t> autorun;
  // A program or tape name the text gives.
  std::optional<std::string> name;
  // What cannot be read, at its line and column of the FOREIGN text. When
  // not empty, `lines` and `program` must not be used.
  std::vector<Diagnostic> errors;
  // What is read but not kept (a pragma zxbasic does not carry out, such
  // as a display file or preset variables), for the caller to show.
  std::vector<Diagnostic> warnings;
};

// Reads `text` as a program of `machine` in `notation` (not kZxbasic).
// For the ZX80, `program` holds the ZX80's codes (integers as their
// digits, no hidden numbers; the signs ( ) ; , - + * / = > < as the
// keyword codes the ZX80's keys give, in strings too) and `lines` their
// text as zxbasic's ZX80 lister writes it (zxbasic/zx80_text.h).
Translated Translate(Notation notation, std::string_view text, Machine machine = Machine::kZx81);

// A program's lines written in another notation.
struct Written {
  std::string text;
  // What the notation cannot carry (line = the BASIC line's number, column
  // = 1 + the offset in its body; 0 when the whole program): when not
  // empty, `text` must not be written.
  std::vector<Diagnostic> errors;
};

// The lines `lines` (with their hidden numbers) in `notation` (not
// kZxbasic), with the autorun line when there is one. A hidden number that
// is not the one the notation's reader would work out from the digits is
// refused, as is any code the notation has no way to write.
// Only ZX81 lines are written: for `machine` kZx80 the result is an error.
Written Write(Notation notation, std::span<const Line> lines, std::optional<std::uint16_t> autorun,
              Machine machine = Machine::kZx81);

// The same from zxbasic's canonical text of the lines (as its `list`
// writes them, "NUMBER TEXT\n" per line); a line that does not read is an
// error at its text line.
Written Write(Notation notation, std::string_view zxbasic_lines,
              std::optional<std::uint16_t> autorun);

}  // namespace notations

#endif  // ZXBASIC_NOTATIONS_NOTATIONS_H_

// What sets the notations apart: one Dialect per foreign notation, read by
// the shared reader (read.cc) and writer (write.cc). Internal to the
// zxbasic_notations library.
#ifndef ZXBASIC_NOTATIONS_DIALECT_H_
#define ZXBASIC_NOTATIONS_DIALECT_H_

#include <cstdint>
#include <optional>
#include <string_view>

#include "zxbasic/notations/notations.h"

namespace notations {

// The two tables of block-graphic escapes: "\" and two characters drawing
// the graphic's four quarters.
enum class GraphicTable {
  kZxText2P,  // ZXText2P and its family: \## \,, \~~ greys, \@@ \;; \!! inverse greys
  kZmakebas,  // zmakebas: \!: \!. \!' greys, \|: \|. \|' inverse greys
};

// The rules of one notation. Invariant: exactly one Dialect per foreign
// notation, all fields fixed.
struct Dialect {
  Notation notation = Notation::kMagazine;
  GraphicTable graphics = GraphicTable::kZxText2P;
  // Blanks in the program's code (outside strings and REM lines) that are
  // not a keyword's own blanks are kept as the blank code; otherwise they
  // are dropped.
  bool keeps_blanks = false;
  // Trailing blanks of a text line are dropped.
  bool strips_trailing_blanks = true;
  bool percent_inverse = true;         // %c is c in inverse video
  bool hex_escapes = false;            // \00 .. \FF any code
  bool zmakebas_escapes = false;       // \{n}, \\ = £, \@ = inverse £, ` = quote image
  bool bastop_escapes = false;         // [n], [KEYWORD], [#...], # = £
  bool labels = false;                 // @name: and @name
  bool address_labels = false;         // &name: the line's address
  bool labels_case_sensitive = false;  // zmakebas
  bool labels_in_strings = false;      // zmakebas replaces labels inside strings too
  bool t2p_pragmas = false;            // #AUTOSTART= #INCREMENT= #REMINVERT= #FAST= #VARS
  bool tape_pragmas = false;           // ZX81::Tape: #AUTOSTART_LINE=, #SYSVARS, #DFILE, #ASM ...
  bool bang_directives = false;        // #!basic-start=N and the other #! lines
  bool trailing_comments = false;      // "# comment" after a statement
  bool hex_numbers = false;            // $hh and 0xhh numbers
  // Unnumbered lines: the first gets `first_number`, each next the one
  // before plus `step`.
  int first_number = 10;
  int step = 10;
  // The largest line number the notation's reader takes.
  int max_line = 9999;
};

// The dialect of a foreign notation (not kZxbasic).
const Dialect& DialectOf(Notation notation);

// The ZX81 code of a plain ASCII character (blank, " $ : ? ( ) > < = + - *
// / ; , . digits, letters of either case); std::nullopt for any other.
std::optional<std::uint8_t> AsciiCode(char c);

// The ASCII character of a ZX81 character code 0 and 11..63 (blank,
// punctuation, digits, capitals); 0 for any other code.
char CodeAscii(std::uint8_t code);

// The code of the two characters after a "\" in `table`; std::nullopt
// when they are no graphic escape.
std::optional<std::uint8_t> GraphicCode(GraphicTable table, char first, char second);

// The two characters after "\" for graphic `code` (0..10, 128..138) in
// `table`; empty when the table has none for it.
std::string_view GraphicEscape(GraphicTable table, std::uint8_t code);

}  // namespace notations

#endif  // ZXBASIC_NOTATIONS_DIALECT_H_

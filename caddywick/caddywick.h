// Caddywick: the window front end of the suite. The user picks an input and
// an output file, chooses ZX80 or ZX81 and a conversion direction, and
// presses View (the matching lister writes the listing, the system viewer
// shows it) or Convert (the snapshot converter runs). No action writes over
// a file the run did not write itself without the user's Replace; a Convert
// with no output chosen asks for one; the window's title says what the last
// action wrote. The program talks to the platform only through the exec
// interface it is given, and through the libraries it opens with it.
#ifndef CADDYWICK_CADDYWICK_H_
#define CADDYWICK_CADDYWICK_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/gui/exec.h"
#include "platform/gui/workbench.h"

// Return codes: 0 on every path on which the system libraries opened, 10
// when graphics, dos or intuition library of version 39 is missing.
inline constexpr int CADDYWICK_OK = 0;
inline constexpr int CADDYWICK_NO_LIBRARY = 10;

// The version string the platform's version command finds in the program.
extern const char CADDYWICK_VERSION_STRING[];

// What --version shows (with the suite's version after it), and --help.
inline constexpr char CADDYWICK_VERSION[] = "Caddywick 1.1 (27.08.2001)";
inline constexpr char CADDYWICK_USAGE[] =
    "Usage: caddywick\n"
    "\n"
    "Opens a window to list a ZX81 or ZX80 program (View: quenby or varrick\n"
    "writes the listing, multiview shows it) and to convert a ZX81 snapshot\n"
    "between .P and .81 (Convert: tamsel). Takes no other arguments; see\n"
    "caddywick(1).\n";

// The window class of every window of the program, as the desktop entry
// names it (StartupWMClass).
inline constexpr char CADDYWICK_WINDOW_CLASS[] = "caddywick";

// The listing and conversion output until the user chooses another file;
// deleted at exit.
inline constexpr char CADDYWICK_TEMP_FILE[] = "T:caddywick.temp";

// The characters a path or command buffer holds (one more byte ends it).
inline constexpr std::size_t CADDYWICK_BUFFER_SIZE = 1024;

// Gadget IDs: the index of each gadget in the gadget table.
enum : std::uint16_t {
  GID_INPUT = 0,
  GID_MACHINE = 1,
  GID_INPUT_NAME = 2,
  GID_CONVERT = 3,
  GID_DIRECTION = 4,
  GID_VIEW = 5,
  GID_OUTPUT = 6,
  GID_OUTPUT_NAME = 7,
  CADDYWICK_GADGET_COUNT = 8,
};

// The layout of the window, from the screen's font height and the height of
// the windows' top border on it.
struct CaddywickLayout {
  int fontHeight;
  // The screen's window top border + fontHeight + 1: where the title bar ends.
  int topBorder;

  static constexpr int GAP = 4;
  static constexpr int GADGET_WIDTH = 80;
  static constexpr int LEFT_COLUMN = 10;
  static constexpr int RIGHT_COLUMN = 90;
  static constexpr int INNER_WIDTH = 170;

  int GadgetHeight() const { return fontHeight + 4; }
  // The window y of row 1 to 4: one gap below the top border for row 1, then
  // one row pitch (gap + fontHeight, the gadget height) per row.
  int RowTop(int row) const { return GAP * row + fontHeight * (row - 1) + topBorder; }
  int InnerHeight() const { return 4 * (fontHeight + 6); }
};

CaddywickLayout ComputeLayout(int fontHeight, int windowTopBorder);

// The shell command templates; each "%s" takes one path.
inline constexpr char ZX80_LIST_TEMPLATE[] = "Varrick >NIL: \"%s\" \"%s\"";
inline constexpr char ZX81_LIST_TEMPLATE[] = "Quenby >NIL: \"%s\" \"%s\"";
// The viewer's window is titled with the listed program's file name.
inline constexpr char VIEWER_TEMPLATE[] =
    "SYS:Utilities/MultiView \"%s\" FONTNAME Spectrum FONTSIZE 8 TITLE \"%s\"";
inline constexpr char P_TO_81_TEMPLATE[] = "Tamsel >NIL: \"%s\" \"%s\" P";
inline constexpr char FROM_81_TO_P_TEMPLATE[] = "Tamsel >NIL: \"%s\" \"%s\" 81";

// The command line of `commandTemplate` with the first "%s" replaced by
// `first` and the second (if any) by `second`, each path escaped for its
// quoted argument ("*" -> "**", "\"" -> "*\"", line feed -> "*N"). Nothing
// when the line would exceed CADDYWICK_BUFFER_SIZE characters: such a line
// is never run.
std::optional<std::string> BuildCommandLine(std::string_view commandTemplate,
                                            std::string_view first, std::string_view second = {});

// The whole program: start-up, the window and its event loop, clean-up.
// `startup` is the Workbench start-up message, null for a start from a shell.
int RunCaddywick(platform::gui::ExecIFace* IExec, const platform::gui::WBStartup* startup);

#endif  // CADDYWICK_CADDYWICK_H_

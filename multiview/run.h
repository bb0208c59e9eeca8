// The listing viewer `multiview`: from the command line to the return code.
#ifndef MULTIVIEW_RUN_H_
#define MULTIVIEW_RUN_H_

#include <cstddef>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "multiview/render.h"

namespace multiview {

// The command-line template: the file to show (required), the font's name
// and its size, how the terminal draws the grey half blocks, and the
// window's title, all but the file given by keyword ("FONTNAME Spectrum" or
// "FONTNAME=Spectrum", keywords in any case).
inline constexpr char MULTIVIEW_TEMPLATE[] = "FILE/A,FONTNAME/K,FONTSIZE/K/N,GLYPHS/K,TITLE/K";

// What --help shows.
extern const std::string_view MULTIVIEW_USAGE;

// What --version shows (with the suite's version after it).
inline constexpr std::string_view MULTIVIEW_VERSION = "MultiView 1.0";

// The largest file shown; a listing is a few kilobytes, and this bounds what
// a wrong name (a device that never ends) can make the viewer hold.
inline constexpr std::size_t MULTIVIEW_MAX_FILE_BYTES = 8u << 20;

// The arguments of one run. Without FONTNAME the bytes are shown as plain
// ISO 8859-1 text; without FONTSIZE the size is VIEWER_DEFAULT_FONT_SIZE;
// without GLYPHS the terminal draws every graphic exactly; without TITLE the
// window is titled with the file name.
struct ViewerArguments {
  std::string file;
  ViewerFont font = ViewerFont::kPlain;
  int font_size = VIEWER_DEFAULT_FONT_SIZE;
  ViewerGlyphs glyphs = ViewerGlyphs::kExact;
  // The window's title; empty for the file name. (A plain string with a
  // flag rather than std::optional: gcc 12 at -O2 miscompiles an optional
  // string member set here, writing a stray byte into a title of 16 bytes
  // or more.)
  std::string title;
  bool has_title = false;
};

// Parses the argument words against MULTIVIEW_TEMPLATE with ReadArgs (the
// "?" prompt reads from `in` and writes to `out`). Returns the arguments, or
// the message telling why they do not fit: ReadArgs' fault, a FONTSIZE
// outside VIEWER_MIN_FONT_SIZE to VIEWER_MAX_FONT_SIZE, or a GLYPHS other
// than EXACT or SIMPLE (in any case).
std::variant<ViewerArguments, std::string> ParseViewerArguments(
    const std::vector<std::string>& words, std::FILE* in, std::FILE* out);

// Where the listing is shown: in a window when a display answers, else in
// the terminal (kAuto); or in the terminal whatever the display (kTerminal).
enum class ViewerMode { kAuto, kTerminal };

// The whole program: `words` are the arguments after the program name. The
// terminal mode writes to `out`; messages go to `err`, a file name in them
// made harmless when `err` is a terminal (cli::Terminal). Returns RETURN_OK
// after the listing was shown (in window mode: once the window is closed),
// RETURN_FAIL when the arguments do not fit the template, RETURN_ERROR when
// the file cannot be read (missing, unreadable, a folder, too large) or the
// listing cannot be written to `out`.
int RunMultiview(const std::vector<std::string>& words, std::FILE* in, std::FILE* out,
                 std::FILE* err, ViewerMode mode);

}  // namespace multiview

#endif  // MULTIVIEW_RUN_H_

// The listing viewer `multiview`: from the command line to the return code.
#ifndef MULTIVIEW_RUN_H_
#define MULTIVIEW_RUN_H_

#include <cstddef>
#include <cstdio>
#include <string>
#include <variant>
#include <vector>

#include "multiview/render.h"

namespace multiview {

// The command-line template: the file to show (required), the font's name
// and its size, both given by keyword ("FONTNAME Spectrum" or
// "FONTNAME=Spectrum", keywords in any case).
inline constexpr char MULTIVIEW_TEMPLATE[] = "FILE/A,FONTNAME/K,FONTSIZE/K/N";

// The largest file shown; a listing is a few kilobytes, and this bounds what
// a wrong name (a device that never ends) can make the viewer hold.
inline constexpr std::size_t MULTIVIEW_MAX_FILE_BYTES = 8u << 20;

// The arguments of one run. Without FONTNAME the bytes are shown as plain
// ISO 8859-1 text; without FONTSIZE the size is VIEWER_DEFAULT_FONT_SIZE.
struct ViewerArguments {
  std::string file;
  ViewerFont font = ViewerFont::kPlain;
  int font_size = VIEWER_DEFAULT_FONT_SIZE;
};

// Parses the argument words against MULTIVIEW_TEMPLATE with ReadArgs (the
// "?" prompt reads from `in` and writes to `out`). Returns the arguments, or
// the message telling why they do not fit: ReadArgs' fault, or a FONTSIZE
// outside VIEWER_MIN_FONT_SIZE to VIEWER_MAX_FONT_SIZE.
std::variant<ViewerArguments, std::string> ParseViewerArguments(
    const std::vector<std::string>& words, std::FILE* in, std::FILE* out);

// Where the listing is shown: in a window when a display answers, else in
// the terminal (kAuto); or in the terminal whatever the display (kTerminal).
enum class ViewerMode { kAuto, kTerminal };

// The whole program: `words` are the arguments after the program name. The
// terminal mode writes to `out`; messages go to `err`. Returns RETURN_OK
// after the listing was shown (in window mode: once the window is closed),
// RETURN_FAIL when the arguments do not fit the template, RETURN_ERROR when
// the file cannot be read (missing, unreadable, a folder, too large) or the
// listing cannot be written to `out`.
int RunMultiview(const std::vector<std::string>& words, std::FILE* in, std::FILE* out,
                 std::FILE* err, ViewerMode mode);

}  // namespace multiview

#endif  // MULTIVIEW_RUN_H_

// The listing viewer's terminal mode: the listing written to standard output
// as UTF-8, through a pager when it does not fit the terminal.
#ifndef MULTIVIEW_TERMINAL_H_
#define MULTIVIEW_TERMINAL_H_

#include <cstddef>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "multiview/render.h"

namespace multiview {

// The pager used when none is named: less, told to pass the inverse
// sequences through to the terminal.
inline constexpr char VIEWER_DEFAULT_PAGER[] = "less -R";

// The pager command: `pager_variable` (the value of $PAGER) when it is set and
// not all blanks, else VIEWER_DEFAULT_PAGER.
std::string PagerCommand(const char* pager_variable);

// The size of the terminal behind `stream`, or nothing when it is no terminal
// or tells no size.
struct TerminalSize {
  std::size_t rows;
  std::size_t columns;
};
std::optional<TerminalSize> TerminalSizeOf(std::FILE* stream);

// Whether a listing taking `listing_rows` rows needs the pager on a terminal
// of `terminal` size: only when it is taller than the terminal.
bool NeedsPager(std::size_t listing_rows, std::optional<TerminalSize> terminal);

// Writes the listing held in `bytes` to `out` as TerminalText does. When `out`
// is a terminal and the listing is taller than it, the text goes through the
// pager (PagerCommand of $PAGER, run by /bin/sh with its output on `out`,
// and with LESS=R when LESS is unset, so that less shows the inverse video);
// the text is written straight to `out` when the pager cannot be started or
// its command is not found, and when $PAGER is unset and less is not on
// $PATH. Quitting the pager early is no failure. Returns
// false when the text could not be written to `out`.
bool ShowInTerminal(std::string_view bytes, ViewerFont font, ViewerGlyphs glyphs, std::FILE* out);

// Sends `text` through the shell command `command`, whose standard output is
// `out`; the command sees LESS=R in its environment when LESS is unset
// (LESS set, even empty, is left as it is). Returns the command's exit
// status, or nothing when it could not be started or did not end normally
// (127 from the shell means not found).
std::optional<int> WriteThroughCommand(const std::string& command, std::string_view text,
                                       std::FILE* out);

}  // namespace multiview

#endif  // MULTIVIEW_TERMINAL_H_

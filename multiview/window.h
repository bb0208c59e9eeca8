// The listing viewer's window mode: the listing in a scrollable window.
#ifndef MULTIVIEW_WINDOW_H_
#define MULTIVIEW_WINDOW_H_

#include <string>

#include "multiview/render.h"

namespace multiview {

// The colours of a listing: black ink on white paper, swapped for inverse
// cells.
inline constexpr unsigned VIEWER_INK_RGB = 0x000000;
inline constexpr unsigned VIEWER_PAPER_RGB = 0xFFFFFF;

// The width of the scroll bars, in screen pixels.
inline constexpr int VIEWER_SCROLLBAR_PIXELS = 16;

// Rows and columns scrolled by one step of the mouse wheel.
inline constexpr int VIEWER_WHEEL_STEP = 3;

// How a window run ended.
enum class WindowOutcome {
  kNoDisplay,  // no display could be opened (DISPLAY unset or not answering)
  kClosed,     // the window was shown and the user closed it
};

// True when this build has the window (it is left out of builds without the
// GUI toolkit; ShowInWindow then always answers kNoDisplay).
bool ViewerWindowBuilt();

// Opens the display named by $DISPLAY for the window; false when it is unset
// or does not answer (and always in builds without the window). Once it has
// answered, later calls answer true at once.
bool OpenViewerDisplay();

// Opens the display (OpenViewerDisplay) and shows `listing` in a window titled
// `title` (window class "multiview") with the cell grid of `font_size`, each
// cell its CellGlyph drawn pixel-exact, until the user closes it (Escape, q
// or the close box). The listing's top left cell lies at the window's top
// left corner; a vertical scroll bar lies at the right and a horizontal one
// at the bottom. Page Up/Down scroll by a window's height, Home and End go to
// the top and the bottom, the arrow keys and the mouse wheel scroll by rows
// and columns.
WindowOutcome ShowInWindow(const ViewerListing& listing, const std::string& title, int font_size);

}  // namespace multiview

#endif  // MULTIVIEW_WINDOW_H_

// The desktop platform: the libraries Caddywick opens, on an FLTK window of
// the host's display. The default screen's font (FLTK's normal size) gives
// the font height and the border sizes; gadgets are FLTK widgets placed at
// their window coordinates less the borders the host draws itself; easy
// requesters are modal dialogs; file requesters are the platform's, built on
// FLTK (file_requester.h).
// Messages from the window are queued at the window's port and taken one at
// a time; while a shell command runs, the window keeps being redrawn and
// the user's clicks queue up there.
#ifndef PLATFORM_GUI_DESKTOP_H_
#define PLATFORM_GUI_DESKTOP_H_

#include <memory>

#include "platform/gui/exec.h"

namespace platform::gui {

// The delay before the busy pointer shows, in seconds.
inline constexpr double DESKTOP_POINTER_DELAY = 0.3;

// The exec of the desktop. intuition.library opens only when a display can
// be opened (otherwise OpenLibrary gives null). Every window of the program
// has the window class `windowClass` (X11's WM_CLASS: the instance
// `windowClass`, the class the same with a capital), by which docks and
// task bars match it to its desktop entry.
std::unique_ptr<ExecIFace> MakeDesktopExec(const char* windowClass);

}  // namespace platform::gui

#endif  // PLATFORM_GUI_DESKTOP_H_

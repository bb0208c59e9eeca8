// The desktop platform: the libraries Caddywick opens, on an FLTK window of
// the host's display. The default screen's font (FLTK's normal size) gives
// the font height and the border sizes; gadgets are FLTK widgets placed at
// their window coordinates less the borders the host draws itself; easy
// requesters are modal dialogs; file requesters are FLTK's own file chooser.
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
// be opened (otherwise OpenLibrary gives null).
std::unique_ptr<ExecIFace> MakeDesktopExec();

}  // namespace platform::gui

#endif  // PLATFORM_GUI_DESKTOP_H_

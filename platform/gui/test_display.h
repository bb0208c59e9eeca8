// Test helper: a display for tests that need the toolkit.
#ifndef PLATFORM_GUI_TEST_DISPLAY_H_
#define PLATFORM_GUI_TEST_DISPLAY_H_

namespace platform::gui {

// True once DISPLAY names a display that answers: the one already set, or a
// private Xvfb started on a free display for the rest of the test program
// (and ended with it). False when neither can be had.
bool EnsureTestDisplay();

}  // namespace platform::gui

#endif  // PLATFORM_GUI_TEST_DISPLAY_H_

// The window left out: builds without the GUI toolkit show listings in the
// terminal only.
#include "platform/multiview/window.h"

namespace platform {

bool ViewerWindowBuilt() {
  return false;
}

bool OpenViewerDisplay() {
  return false;
}

WindowOutcome ShowInWindow(const ViewerListing&, const std::string&, int) {
  return WindowOutcome::kNoDisplay;
}

}  // namespace platform

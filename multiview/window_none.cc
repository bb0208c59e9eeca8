// The window left out: builds without the GUI toolkit show listings in the
// terminal only.
#include "multiview/window.h"

namespace multiview {

bool ViewerWindowBuilt() {
  return false;
}

bool OpenViewerDisplay() {
  return false;
}

WindowOutcome ShowInWindow(const ViewerListing&, const std::string&, int) {
  return WindowOutcome::kNoDisplay;
}

}  // namespace multiview

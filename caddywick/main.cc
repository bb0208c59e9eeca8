#include "caddywick/caddywick.h"
#include "platform/gui/desktop.h"
#include "platform/gui/workbench.h"

int main() {
  // Keep the version string in the binary, where a version command finds it.
  volatile const char* version = CADDYWICK_VERSION_STRING;
  (void)version;
  std::unique_ptr<platform::gui::HostWorkbenchStart> workbench =
      platform::gui::HostWorkbenchStart::ForThisProcess();
  std::unique_ptr<platform::gui::ExecIFace> exec = platform::gui::MakeDesktopExec();
  return RunCaddywick(exec.get(), workbench ? workbench->message() : nullptr);
}

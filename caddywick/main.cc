/*
 * Answers a lone help or version request and exits with its status; otherwise makes the desktop
 * objects and hands them to RunCaddywick, whose result becomes the exit status.
 */
#include <optional>
#include <string>
#include <vector>

#include "caddywick/caddywick.h"
#include "cli/cli.h"
#include "platform/gui/desktop.h"
#include "platform/gui/workbench.h"

int main(int argc, char** argv) {
  // This comes first so that files opened later do not land on a closed descriptor 0, 1 or 2.
  cli::GuardStandardDescriptors();
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (const std::optional<int> answered =
          cli::AnswerHelpOrVersion(args, CADDYWICK_USAGE, CADDYWICK_VERSION))
    return *answered;
  // Keep the version string in the binary, where a version command finds it.
  volatile const char* version = CADDYWICK_VERSION_STRING;
  (void)version;
  std::unique_ptr<platform::gui::HostWorkbenchStart> workbench =
      platform::gui::HostWorkbenchStart::ForThisProcess();
  std::unique_ptr<platform::gui::ExecIFace> exec =
      platform::gui::MakeDesktopExec(CADDYWICK_WINDOW_CLASS);
  return RunCaddywick(exec.get(), workbench ? workbench->message() : nullptr);
}

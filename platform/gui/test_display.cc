/*
 * Finds an X display for the tests by opening a connection to it, and starts an Xvfb of its own
 * when none answers. The search runs once, on the first call, inside a function-local static.
 * Later calls get the stored result, even a failure, and the static's destructor ends the server
 * at normal program exit.
 */
#include "platform/gui/test_display.h"

#include <X11/Xlib.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

extern "C" char** environ;

namespace platform::gui {
namespace {

// A display for the toolkit: the one in DISPLAY when it answers, else a
// private Xvfb started for these tests (none: the tests skip).
class TestDisplay {
 public:
  static bool Ensure() {
    static TestDisplay display;
    return display.ok_;
  }
  ~TestDisplay() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }

 private:
  TestDisplay() {
    if (Answers())
      return;
    int fds[2];
    if (pipe(fds) != 0)
      return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const char* argv[] = {"Xvfb", "-displayfd", "3", "-nolisten", "tcp", "-noreset", nullptr};
    int spawned = posix_spawnp(&pid_, "Xvfb", &actions, nullptr, const_cast<char**>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    // With this end still open here, the read below would wait forever if the server exited
    // without writing a number.
    close(fds[1]);
    if (spawned != 0) {
      // The destructor signals only a positive pid, so 0 marks that there is no child.
      pid_ = 0;
      close(fds[0]);
      return;
    }
    std::string number;
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n')
      number += c;
    close(fds[0]);
    if (number.empty())
      return;
    setenv("DISPLAY", (":" + number).c_str(), 1);
    ok_ = Answers();
  }
  bool Answers() {
    const char* name = std::getenv("DISPLAY");
    if (name == nullptr || *name == '\0')
      return false;
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
      return false;
    XCloseDisplay(display);
    ok_ = true;
    return true;
  }
  pid_t pid_ = 0;
  bool ok_ = false;
};

}  // namespace

bool EnsureTestDisplay() {
  return TestDisplay::Ensure();
}

}  // namespace platform::gui

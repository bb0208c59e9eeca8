// The window on a real X server: Xvfb on a display of its own choosing, the
// viewer started on a listing of known graphics, its pixels read back.
#include "multiview/window.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "testing/test_files.h"

// Xlib's macros (None, Bool) clash with names in the test framework, so its
// headers come last.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

namespace multiview {
namespace {

using namespace std::chrono_literals;

// How long the test waits for the server, the window or a redraw before it
// gives up (a bound on a wait, never a measured time).
constexpr auto kPatience = 30s;

constexpr unsigned long kBlack = 0x000000;
constexpr unsigned long kWhite = 0xFFFFFF;

std::optional<std::string> FindOnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  std::size_t start = 0;
  while (start <= dirs.size()) {
    const std::size_t end = std::min(dirs.find(':', start), dirs.size());
    const std::string candidate = dirs.substr(start, end - start) + "/" + program;
    if (access(candidate.c_str(), X_OK) == 0)
      return candidate;
    start = end + 1;
  }
  return std::nullopt;
}

// Starts `argv` with DISPLAY set to `display` (when given), the output
// streams on /dev/null or the error stream in the file `errors`; `keep_fd`
// stays open in the child.
pid_t Start(const std::vector<std::string>& argv, const std::string& display = "", int keep_fd = -1,
            const std::string& errors = "") {
  const pid_t pid = fork();
  if (pid != 0)
    return pid;
  const int null = open("/dev/null", O_RDWR);
  dup2(null, STDIN_FILENO);
  dup2(null, STDOUT_FILENO);
  dup2(null, STDERR_FILENO);
  if (!errors.empty()) {
    const int error_file = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(error_file, STDERR_FILENO);
  }
  if (keep_fd >= 0)
    fcntl(keep_fd, F_SETFD, 0);
  if (!display.empty())
    setenv("DISPLAY", display.c_str(), 1);
  std::vector<char*> args;
  for (const std::string& arg : argv)
    args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  execv(args[0], args.data());
  _exit(127);
}

// Waits for `pid` to end, at most kPatience; returns its exit status, or
// nothing (after killing it) when it did not end.
std::optional<int> WaitForExit(pid_t pid) {
  const auto deadline = std::chrono::steady_clock::now() + kPatience;
  while (std::chrono::steady_clock::now() < deadline) {
    int status = 0;
    const pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) {
      if (WIFSIGNALED(status))
        ADD_FAILURE() << "ended by signal " << WTERMSIG(status);
      return WIFEXITED(status) ? std::optional<int>(WEXITSTATUS(status)) : std::nullopt;
    }
    std::this_thread::sleep_for(20ms);
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  return std::nullopt;
}

int IgnoreXErrors(Display*, XErrorEvent*) {
  return 0;
}

class MultiviewWindowTest : public testing::Test {
 protected:
  void SetUp() override {
    if (!ViewerWindowBuilt())
      GTEST_SKIP() << "built without the window";
    const auto xvfb = FindOnPath("Xvfb");
    if (!xvfb)
      GTEST_SKIP() << "Xvfb is not installed";
    int fds[2];
    ASSERT_EQ(pipe2(fds, O_CLOEXEC), 0);
    xvfb_ = Start({*xvfb, "-displayfd", std::to_string(fds[1]), "-screen", "0", "1280x1024x24",
                   "-nolisten", "tcp"},
                  "", fds[1]);
    close(fds[1]);
    std::string number;
    pollfd ready{fds[0], POLLIN, 0};
    while (number.find('\n') == std::string::npos &&
           poll(&ready, 1, static_cast<int>(std::chrono::milliseconds(kPatience).count())) > 0) {
      char c;
      if (read(fds[0], &c, 1) != 1)
        break;
      number += c;
    }
    close(fds[0]);
    ASSERT_NE(number.find('\n'), std::string::npos) << "Xvfb did not start";
    display_name_ = ":" + number.substr(0, number.find('\n'));
    XSetErrorHandler(IgnoreXErrors);
    display_ = XOpenDisplay(display_name_.c_str());
    ASSERT_NE(display_, nullptr);
  }

  void TearDown() override {
    if (viewer_ > 0) {
      kill(viewer_, SIGKILL);
      waitpid(viewer_, nullptr, 0);
    }
    if (display_ != nullptr)
      XCloseDisplay(display_);
    if (xvfb_ > 0) {
      kill(xvfb_, SIGTERM);
      waitpid(xvfb_, nullptr, 0);
    }
  }

  // Starts the viewer on `file` and waits for its window, titled with the
  // file name, to be shown.
  void StartViewer(const std::string& file) {
    viewer_ = Start(
        {std::string(ZX_BIN_DIR) + "/multiview", file, "FONTNAME", "Spectrum", "FONTSIZE", "8"},
        display_name_);
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (window_ == 0 && std::chrono::steady_clock::now() < deadline) {
      window_ = FindWindow(file);
      if (window_ == 0)
        std::this_thread::sleep_for(20ms);
    }
    ASSERT_NE(window_, 0u) << "no window titled " << file;
  }

  Window FindWindow(const std::string& title) {
    Window root, parent;
    Window* children = nullptr;
    unsigned count = 0;
    Window found = 0;
    if (XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children, &count)) {
      for (unsigned i = 0; i < count && found == 0; ++i) {
        char* name = nullptr;
        XWindowAttributes attributes;
        if (XFetchName(display_, children[i], &name) && name != nullptr) {
          if (title == name && XGetWindowAttributes(display_, children[i], &attributes) &&
              attributes.map_state == IsViewable) {
            found = children[i];
          }
          XFree(name);
        }
      }
      if (children != nullptr)
        XFree(children);
    }
    return found;
  }

  std::optional<unsigned long> Pixel(int x, int y) {
    XImage* image = XGetImage(display_, window_, x, y, 1, 1, AllPlanes, ZPixmap);
    if (image == nullptr)
      return std::nullopt;
    const unsigned long pixel = XGetPixel(image, 0, 0) & 0xFFFFFF;
    XDestroyImage(image);
    return pixel;
  }

  // Waits until the pixel at x, y has `colour` (the window drawn or
  // scrolled); false when it never does.
  bool WaitForPixel(int x, int y, unsigned long colour) {
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (std::chrono::steady_clock::now() < deadline) {
      if (Pixel(x, y) == colour)
        return true;
      std::this_thread::sleep_for(20ms);
    }
    return false;
  }

  void SendKey(KeySym key) {
    XKeyEvent event{};
    event.display = display_;
    event.window = window_;
    event.root = DefaultRootWindow(display_);
    event.time = CurrentTime;
    event.x = event.y = 10;
    event.same_screen = True;
    event.keycode = XKeysymToKeycode(display_, key);
    for (int type : {KeyPress, KeyRelease}) {
      event.type = type;
      XSendEvent(display_, window_, True, type == KeyPress ? KeyPressMask : KeyReleaseMask,
                 reinterpret_cast<XEvent*>(&event));
    }
    XFlush(display_);
  }

  void SendWheelDown() {
    XButtonEvent event{};
    event.display = display_;
    event.window = window_;
    event.root = DefaultRootWindow(display_);
    event.time = CurrentTime;
    event.x = event.y = 40;
    event.same_screen = True;
    event.button = Button5;
    for (int type : {ButtonPress, ButtonRelease}) {
      event.type = type;
      XSendEvent(display_, window_, True, type == ButtonPress ? ButtonPressMask : ButtonReleaseMask,
                 reinterpret_cast<XEvent*>(&event));
    }
    XFlush(display_);
  }

  void SendCloseBox() {
    XClientMessageEvent event{};
    event.type = ClientMessage;
    event.display = display_;
    event.window = window_;
    event.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
    event.format = 32;
    event.data.l[0] = static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
    event.data.l[1] = CurrentTime;
    XSendEvent(display_, window_, False, NoEventMask, reinterpret_cast<XEvent*>(&event));
    XFlush(display_);
  }

  int WindowHeight() {
    XWindowAttributes attributes;
    XGetWindowAttributes(display_, window_, &attributes);
    return attributes.height;
  }

  // The viewer's exit status once its window went, or -1; what it wrote to
  // its error stream goes into the test's log.
  int ViewerExit() {
    const auto status = WaitForExit(viewer_);
    viewer_ = 0;
    const std::string errors = zxtest::ReadFile(dir_.Path("viewer-errors")).value_or("");
    if (!errors.empty())
      ADD_FAILURE() << "the viewer wrote to its error stream:\n" << errors;
    return status.value_or(-1);
  }

  zxtest::TempDir dir_;
  pid_t xvfb_ = 0;
  pid_t viewer_ = 0;
  std::string display_name_;
  Display* display_ = nullptr;
  Window window_ = 0;
};

// Size 8 draws each listing pixel as 2x2 screen pixels: cells of 16.
constexpr int kCell = 16;

// Line 0: codes 1, 2, 8, 136, a blank, an inverse blank, 137, and 0xB6 (drawn
// as code 7); line 3: code 5; line 99 (the last): code 131.
std::string KnownGraphics() {
  std::string bytes = "\xB2\xB9\xA7\xE5 \x1B[7m \x1B[0m\xDE\xB6\n\n\n\xBB\n";
  for (int line = 4; line < 99; ++line)
    bytes += "\n";
  return bytes + "\xF8\n";
}

TEST_F(MultiviewWindowTest, GraphicsAsBlocksScrollingAndEscape) {
  const std::string file = dir_.Write("graphics.txt", KnownGraphics());
  StartViewer(file);
  ASSERT_TRUE(WaitForPixel(4 * kCell + 8, 8, kWhite)) << "the blank was never drawn";
  ASSERT_TRUE(WaitForPixel(5 * kCell + 8, 8, kBlack)) << "the inverse blank was never drawn";
  struct Expected {
    int x, y;
    unsigned long colour;
    const char* what;
  };
  const Expected line0[] = {
      {2, 2, kBlack, "code 1, top left"},
      {12, 2, kWhite, "code 1, top right"},
      {2, 12, kWhite, "code 1, bottom left"},
      {12, 12, kWhite, "code 1, bottom right"},
      {kCell + 12, 2, kBlack, "code 2, top right"},
      {kCell + 2, 2, kWhite, "code 2, top left"},
      // The grey chequer in listing pixels of 2x2: ink at (0,0) and (1,1).
      {2 * kCell + 0, 0, kBlack, "code 8, pixel 0,0"},
      {2 * kCell + 1, 1, kBlack, "code 8, pixel 0,0 second screen pixel"},
      {2 * kCell + 2, 0, kWhite, "code 8, pixel 1,0"},
      {2 * kCell + 2, 2, kBlack, "code 8, pixel 1,1"},
      {2 * kCell + 14, 14, kBlack, "code 8, pixel 7,7"},
      {3 * kCell + 0, 0, kWhite, "code 136, pixel 0,0"},
      {3 * kCell + 2, 0, kBlack, "code 136, pixel 1,0"},
      {4 * kCell + 8, 8, kWhite, "blank"},
      {5 * kCell + 1, 1, kBlack, "inverse blank, corner"},
      {5 * kCell + 14, 14, kBlack, "inverse blank, other corner"},
      {6 * kCell + 8, 2, kBlack, "code 137, top half"},
      {6 * kCell + 0, 8, kWhite, "code 137, pixel 0,4"},
      {6 * kCell + 2, 8, kBlack, "code 137, pixel 1,4"},
      {7 * kCell + 2, 2, kBlack, "0xB6 as code 7, top left"},
      {7 * kCell + 12, 12, kWhite, "0xB6 as code 7, bottom right"},
      {7 * kCell + 2, 12, kBlack, "0xB6 as code 7, bottom left"},
      {8 * kCell + 8, 8, kWhite, "past the line's end"},
  };
  for (const Expected& e : line0)
    EXPECT_EQ(Pixel(e.x, e.y), e.colour) << e.what;

  // One step of the wheel: line 3 at the top.
  SendWheelDown();
  ASSERT_TRUE(WaitForPixel(kCell + 12, 2, kWhite)) << "the wheel did not scroll";
  EXPECT_EQ(Pixel(2, 2), kBlack) << "code 5, left half";
  EXPECT_EQ(Pixel(12, 2), kWhite) << "code 5, right half";

  // End: the last line in the last whole row.
  const int last_row = (WindowHeight() - VIEWER_SCROLLBAR_PIXELS) / kCell - 1;
  SendKey(XK_End);
  ASSERT_TRUE(WaitForPixel(2, last_row * kCell + 12, kBlack)) << "End did not scroll";
  EXPECT_EQ(Pixel(2, last_row * kCell + 2), kWhite) << "code 131, top half";

  // Home: line 0 again.
  SendKey(XK_Home);
  ASSERT_TRUE(WaitForPixel(kCell + 12, 2, kBlack)) << "Home did not scroll";

  // A page down takes line 0 out of sight, a page up brings it back.
  SendKey(XK_Page_Down);
  ASSERT_TRUE(WaitForPixel(kCell + 12, 2, kWhite)) << "Page Down did not scroll";
  SendKey(XK_Page_Up);
  ASSERT_TRUE(WaitForPixel(kCell + 12, 2, kBlack)) << "Page Up did not scroll";

  SendKey(XK_Escape);
  EXPECT_EQ(ViewerExit(), 0);
}

TEST_F(MultiviewWindowTest, QAndTheCloseBoxCloseTheWindowAndEndTheProgram) {
  const std::string file = dir_.Write("q.txt", "\x1B[7m \x1B[0m\n");
  StartViewer(file);
  ASSERT_TRUE(WaitForPixel(kCell + 8, 8, kWhite));
  ASSERT_TRUE(WaitForPixel(8, 8, kBlack));
  SendKey(XK_q);
  EXPECT_EQ(ViewerExit(), 0);

  window_ = 0;
  StartViewer(file);
  ASSERT_TRUE(WaitForPixel(kCell + 8, 8, kWhite));
  ASSERT_TRUE(WaitForPixel(8, 8, kBlack));
  SendCloseBox();
  EXPECT_EQ(ViewerExit(), 0);
}

}  // namespace
}  // namespace multiview

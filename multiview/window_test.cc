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
#include <utility>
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
    StartViewerWith({file, "FONTNAME", "Spectrum", "FONTSIZE", "8"}, file);
  }

  // Starts the viewer with the arguments `args` and waits for its window,
  // titled `title`, to be shown.
  void StartViewerWith(const std::vector<std::string>& args, const std::string& title) {
    std::vector<std::string> argv = {std::string(ZX_BIN_DIR) + "/multiview"};
    argv.insert(argv.end(), args.begin(), args.end());
    viewer_ = Start(argv, display_name_, -1, dir_.Path("viewer-errors"));
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (window_ == 0 && std::chrono::steady_clock::now() < deadline) {
      window_ = FindWindow(title);
      if (window_ == 0)
        std::this_thread::sleep_for(20ms);
    }
    ASSERT_NE(window_, 0u) << "no window titled " << title;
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

  int WindowWidth() {
    XWindowAttributes attributes;
    XGetWindowAttributes(display_, window_, &attributes);
    return attributes.width;
  }

  // The window's class hint (WM_CLASS): its instance name and class name.
  std::pair<std::string, std::string> WindowClass() {
    XClassHint hint{};
    if (!XGetClassHint(display_, window_, &hint))
      return {};
    std::pair<std::string, std::string> names(hint.res_name ? hint.res_name : "",
                                              hint.res_class ? hint.res_class : "");
    if (hint.res_name)
      XFree(hint.res_name);
    if (hint.res_class)
      XFree(hint.res_class);
    return names;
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

// Line 0: A, an underscore, an inverse B, graphic 1 (0xB2), g; line 1: an
// underscore alone.
constexpr char kKnownGlyphs[] = "A_\x1B[7mB\x1B[0m\xB2g\n_\n";

// A glyph pixel of a known cell: its column and row in the glyph, the cell's
// column and row in the listing, the colour the whole pixel square has.
struct GlyphPixel {
  int x, y, column, row;
  unsigned long colour;
  const char* what;
};
constexpr GlyphPixel kGlyphPixels[] = {
    {0, 0, 0, 0, kWhite, "A: the blank corner"},
    {2, 1, 0, 0, kBlack, "A: the top bar"},
    {1, 1, 0, 0, kWhite, "A: the cut corner"},
    {1, 2, 0, 0, kBlack, "A: the left stroke"},
    {3, 3, 0, 0, kWhite, "A: inside"},
    {3, 4, 0, 0, kBlack, "A: the bar"},
    {1, 7, 1, 0, kBlack, "_: its left end, in the cell's last row"},
    {6, 7, 1, 0, kBlack, "_: its right end"},
    {0, 7, 1, 0, kWhite, "_: the blank column before it"},
    {7, 7, 1, 0, kWhite, "_: the blank column after it"},
    {3, 6, 1, 0, kWhite, "_: the row above it"},
    {0, 0, 2, 0, kBlack, "inverse B: the edge is ink"},
    {7, 7, 2, 0, kBlack, "inverse B: the other edge"},
    {1, 1, 2, 0, kWhite, "inverse B: its stroke is paper"},
    {3, 2, 2, 0, kBlack, "inverse B: inside the bowl is ink"},
    {0, 0, 3, 0, kBlack, "graphic 1: the top left quarter"},
    {3, 3, 3, 0, kBlack, "graphic 1: the top left quarter's last pixel"},
    {4, 0, 3, 0, kWhite, "graphic 1: the top right quarter"},
    {0, 4, 3, 0, kWhite, "graphic 1: the bottom left quarter"},
    {3, 7, 4, 0, kBlack, "g: the descender in the cell's last row"},
    {6, 6, 4, 0, kBlack, "g: the stem"},
    {3, 0, 0, 1, kWhite, "line 1: nothing of line 0 above the underscore"},
    {3, 7, 0, 1, kBlack, "line 1: the underscore"},
};

TEST_F(MultiviewWindowTest, GlyphsPixelExactAtSizes8And16) {
  const std::string file = dir_.Write("glyphs.txt", kKnownGlyphs);
  struct Size {
    const char* font_size;
    int pixel;  // screen pixels per glyph pixel
    int width;  // the window's width: 20 cells at least, and the scroll bar
  };
  // FONTSIZE 16 cells (32 pixels) are twice FONTSIZE 8 cells (16 pixels).
  for (const Size& size : {Size{"8", 2, 20 * 16 + 16}, Size{"16", 4, 20 * 32 + 16}}) {
    SCOPED_TRACE(std::string("FONTSIZE ") + size.font_size);
    window_ = 0;
    StartViewerWith({file, "FONTNAME", "Spectrum", "FONTSIZE", size.font_size}, file);
    const int cell = 8 * size.pixel;
    // Paper first: the window is black until it is drawn.
    ASSERT_TRUE(WaitForPixel(0, 0, kWhite)) << "the window was never drawn";
    ASSERT_TRUE(WaitForPixel(2 * cell, 0, kBlack)) << "the inverse cell was never drawn";
    EXPECT_EQ(WindowWidth(), size.width);
    for (const GlyphPixel& p : kGlyphPixels) {
      const int left = p.column * cell + p.x * size.pixel;
      const int top = p.row * cell + p.y * size.pixel;
      EXPECT_EQ(Pixel(left, top), p.colour) << p.what;
      EXPECT_EQ(Pixel(left + size.pixel - 1, top + size.pixel - 1), p.colour) << p.what;
    }
    SendKey(XK_Escape);
    EXPECT_EQ(ViewerExit(), 0);
  }
}

// With a font other than Spectrum, the byte 0xB2 is the superscript two of
// the same character set, not graphic 1 (which would ink the corner and
// leave 4,2 paper).
TEST_F(MultiviewWindowTest, AnotherFontShowsGraphicsBytesAsCharacters) {
  const std::string file = dir_.Write("plain.txt", "\xB2\n");
  StartViewerWith({file, "FONTNAME", "Topaz", "FONTSIZE", "8"}, file);
  ASSERT_TRUE(WaitForPixel(0, 0, kWhite)) << "the window was never drawn";
  ASSERT_TRUE(WaitForPixel(2 * 2, 1 * 2, kBlack)) << "the superscript two was never drawn";
  EXPECT_EQ(Pixel(4 * 2, 2 * 2), kBlack) << "its stroke at 4,2";
  EXPECT_EQ(Pixel(1 * 2, 4 * 2 + 1), kBlack) << "its foot at 1,4";
  EXPECT_EQ(Pixel(6 * 2, 6 * 2), kWhite) << "nothing at 6,6";
  SendKey(XK_Escape);
  EXPECT_EQ(ViewerExit(), 0);
}

// zxbasic's UTF-8 text: the pound sign and graphic 1, each one cell (read
// as ISO 8859-1 they would be five cells of other characters).
TEST_F(MultiviewWindowTest, Utf8TextIsOneCellPerCharacter) {
  const std::string file = dir_.Write("frog.bas", "\xC2\xA3\xE2\x96\x98\n");
  StartViewerWith({file, "FONTNAME", "Spectrum", "FONTSIZE", "8"}, file);
  ASSERT_TRUE(WaitForPixel(0, 0, kWhite)) << "the window was never drawn";
  ASSERT_TRUE(WaitForPixel(kCell, 0, kBlack)) << "graphic 1 was never drawn in cell 1";
  EXPECT_EQ(Pixel(1 * 2, 3 * 2), kBlack) << "the pound sign's bar at 1,3";
  EXPECT_EQ(Pixel(3 * 2, 1 * 2), kBlack) << "the pound sign's top at 3,1";
  EXPECT_EQ(Pixel(kCell + 3 * 2, 3 * 2), kBlack) << "graphic 1: its quarter";
  EXPECT_EQ(Pixel(kCell + 4 * 2, 0), kWhite) << "graphic 1: the top right quarter";
  EXPECT_EQ(Pixel(2 * kCell + 2 * 2, 3 * 2), kWhite) << "no third cell";
  SendKey(XK_Escape);
  EXPECT_EQ(ViewerExit(), 0);
}

TEST_F(MultiviewWindowTest, TheTitleKeywordAndTheWindowClass) {
  const std::string file = dir_.Write("frog.txt", kKnownGlyphs);
  StartViewerWith({file, "TITLE", "frog.p", "FONTNAME", "Spectrum"}, "frog.p");
  EXPECT_EQ(WindowClass(), (std::pair<std::string, std::string>("multiview", "Multiview")));
  SendKey(XK_Escape);
  EXPECT_EQ(ViewerExit(), 0);

  // Without TITLE the file name, with the same class.
  window_ = 0;
  StartViewer(file);
  EXPECT_EQ(WindowClass(), (std::pair<std::string, std::string>("multiview", "Multiview")));
  SendKey(XK_Escape);
  EXPECT_EQ(ViewerExit(), 0);
}

}  // namespace
}  // namespace multiview

/*
 * Shows a listing in an FLTK window whose cells are painted pixel by pixel into an image.
 * ShowInWindow opens the display, derives the window's size from the listing and the cell size,
 * and runs the event loop until the window is hidden. ViewerWindow turns keys, the wheel and
 * scroll bar moves into calls on ListingView. There they all end in ScrollTo, which limits the
 * position, brings the bars into line and asks for a redraw.
 */
#include "multiview/window.h"

#include <FL/Fl.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Scrollbar.H>
#include <FL/Fl_Widget.H>
#include <FL/fl_draw.H>
#include <FL/x.H>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace multiview {
namespace {

constexpr int kScrollbarWidth = VIEWER_SCROLLBAR_PIXELS;
// The window opens at most this many cells wide and high, and at least the
// minimum, within the screen.
constexpr int kMaxStartColumns = 100;
constexpr int kMaxStartRows = 40;
constexpr int kMinColumns = 20;
constexpr int kMinRows = 5;
constexpr int kWheelStep = VIEWER_WHEEL_STEP;

// The listing's cells, drawn from the first visible row and column on.
class ListingView : public Fl_Widget {
 public:
  ListingView(int x, int y, int w, int h, const ViewerListing& listing, ViewerCellGeometry geometry)
      : Fl_Widget(x, y, w, h), listing_(listing), geometry_(geometry) {}

  // Called once the bars exist, which is after the view is built; until then both pointers are
  // null and UpdateScrollbars skips them.
  void SetScrollbars(Fl_Scrollbar* vertical, Fl_Scrollbar* horizontal) {
    vertical_ = vertical;
    horizontal_ = horizontal;
    UpdateScrollbars();
  }

  // Counts whole cells only: 100 pixels of height with cells of 16 give 6. At least 1, so that a
  // view smaller than a cell can still scroll.
  int VisibleRows() const { return std::max(1, h() / geometry_.pixels()); }
  int VisibleColumns() const { return std::max(1, w() / geometry_.pixels()); }
  int Rows() const { return static_cast<int>(listing_.lines.size()); }
  int Columns() const { return static_cast<int>(listing_.width); }

  // Takes any position and limits it so that the last page stays filled: with 100 rows and 40
  // visible, row 100 becomes 60. The inner max keeps the upper limit at 0 when the listing is
  // shorter than the view.
  void ScrollTo(int row, int column) {
    top_row_ = std::clamp(row, 0, std::max(0, Rows() - VisibleRows()));
    left_column_ = std::clamp(column, 0, std::max(0, Columns() - VisibleColumns()));
    UpdateScrollbars();
    redraw();
  }
  void ScrollBy(int rows, int columns) { ScrollTo(top_row_ + rows, left_column_ + columns); }
  int top_row() const { return top_row_; }
  int left_column() const { return left_column_; }

  void resize(int x, int y, int w, int h) override {
    Fl_Widget::resize(x, y, w, h);
    // A larger view lowers the furthest position: at row 60 of 100, growing from 40 to 50 visible
    // rows moves the top to 50.
    ScrollTo(top_row_, left_column_);
  }

  // The visible cells are painted into an image of the view, glyph pixel
  // by glyph pixel, and the image drawn at once: every cell exactly its
  // glyph, with no font of the system involved.
  void draw() override {
    const int width = w();
    const int height = h();
    if (width <= 0 || height <= 0)
      return;
    image_.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3);
    // PaintCell sets ink pixels only, so the paper must be laid first, or the last drawing would
    // show through.
    for (std::size_t i = 0; i < image_.size(); i += 3)
      SetPixel(i, VIEWER_PAPER_RGB);
    const int cell = geometry_.pixels();
    // One row more than fits whole, for the part of a cell at the bottom edge; PaintCell cuts it.
    const int last_row = std::min(Rows(), top_row_ + VisibleRows() + 1);
    for (int row = top_row_; row < last_row; ++row) {
      const auto& line = listing_.lines[static_cast<std::size_t>(row)];
      const int last_column =
          std::min(static_cast<int>(line.size()), left_column_ + VisibleColumns() + 1);
      // Does nothing for a line that ends left of the first visible column.
      for (int column = left_column_; column < last_column; ++column) {
        PaintCell(line[static_cast<std::size_t>(column)], (column - left_column_) * cell,
                  (row - top_row_) * cell);
      }
    }
    fl_draw_image(image_.data(), x(), y(), width, height, 3);
  }

 private:
  // The total is never less than the visible part, so the slider fills its bar when everything
  // fits. Setting the value from here does not run the bar's callback, so ScrollTo is not entered
  // again.
  void UpdateScrollbars() {
    if (vertical_ != nullptr)
      vertical_->value(top_row_, VisibleRows(), 0, std::max(Rows(), VisibleRows()));
    if (horizontal_ != nullptr) {
      horizontal_->value(left_column_, VisibleColumns(), 0, std::max(Columns(), VisibleColumns()));
    }
  }

  // `offset` is the index of the pixel's red byte; the casts keep the low eight bits, so 0x123456
  // is stored as 0x12, 0x34, 0x56.
  void SetPixel(std::size_t offset, unsigned rgb) {
    image_[offset] = static_cast<uchar>(rgb >> 16);
    image_[offset + 1] = static_cast<uchar>(rgb >> 8);
    image_[offset + 2] = static_cast<uchar>(rgb);
  }

  // Paints the cell whose top left corner lies at `left`, `top` of the
  // image, cut at the image's edges.
  void PaintCell(const ViewerCell& cell, int left, int top) {
    const zxfont::Glyph glyph = CellGlyph(cell);
    const int scale = geometry_.scale;
    const int width = w();
    const int height = h();
    for (int gy = 0; gy < zxfont::kGlyphSize; ++gy) {
      for (int gx = 0; gx < zxfont::kGlyphSize; ++gx) {
        if (!zxfont::IsInk(glyph, gx, gy))
          continue;
        // Each glyph pixel becomes a square of `scale` screen pixels: with left 32, scale 2 and gx
        // 3 it covers columns 38 and 39.
        const int x0 = left + gx * scale;
        const int y0 = top + gy * scale;
        // Only the bottom and right edges need a cut, since draw starts at the first visible cell.
        // Past the right edge a pixel would land in the next image row, past the bottom outside
        // the buffer.
        for (int py = y0; py < std::min(y0 + scale, height); ++py) {
          for (int px = x0; px < std::min(x0 + scale, width); ++px) {
            SetPixel((static_cast<std::size_t>(py) * static_cast<std::size_t>(width) +
                      static_cast<std::size_t>(px)) *
                         3,
                     VIEWER_INK_RGB);
          }
        }
      }
    }
  }

  // Not a copy: the listing must outlive the view. ShowInWindow ensures this by destroying its
  // window before it returns.
  const ViewerListing& listing_;
  ViewerCellGeometry geometry_;
  Fl_Scrollbar* vertical_ = nullptr;
  Fl_Scrollbar* horizontal_ = nullptr;
  int top_row_ = 0;
  int left_column_ = 0;
  std::vector<uchar> image_;  // the view's pixels, three bytes (RGB) each
};

// The viewer's window: the view, its scroll bars, and the keys and the wheel.
class ViewerWindow : public Fl_Double_Window {
 public:
  ViewerWindow(int w, int h, const ViewerListing& listing, ViewerCellGeometry geometry)
      : Fl_Double_Window(w, h) {
    // Widgets made between the base constructor and end() become children of the window, which
    // deletes them with itself.
    view_ = new ListingView(0, 0, w - kScrollbarWidth, h - kScrollbarWidth, listing, geometry);
    vertical_ = new Fl_Scrollbar(w - kScrollbarWidth, 0, kScrollbarWidth, h - kScrollbarWidth);
    horizontal_ = new Fl_Scrollbar(0, h - kScrollbarWidth, w - kScrollbarWidth, kScrollbarWidth);
    horizontal_->type(FL_HORIZONTAL);
    for (Fl_Scrollbar* bar : {vertical_, horizontal_}) {
      // Keeps the bars from taking the keyboard focus, so the keys stay with the window.
      bar->clear_visible_focus();
      // The bars count in rows and columns, not pixels, so an arrow click moves by one cell.
      bar->linesize(1);
      bar->callback(ScrollbarMoved, this);
    }
    end();
    // The view takes up any change in size, while the bars keep their thickness.
    resizable(view_);
    view_->SetScrollbars(vertical_, horizontal_);
  }

  int handle(int event) override {
    switch (event) {
      case FL_KEYBOARD:
      // FLTK offers a key again as a shortcut when nothing took it as a keyboard event.
      case FL_SHORTCUT:
        if (HandleKey())
          return 1;
        break;
      case FL_MOUSEWHEEL:
        view_->ScrollBy(Fl::event_dy() * kWheelStep, Fl::event_dx() * kWheelStep);
        return 1;
      default:
        break;
    }
    return Fl_Double_Window::handle(event);
  }

 private:
  // Serves both bars: the one that did not move still holds its present position, so reading both
  // is harmless.
  static void ScrollbarMoved(Fl_Widget*, void* data) {
    auto* window = static_cast<ViewerWindow*>(data);
    window->view_->ScrollTo(window->vertical_->value(), window->horizontal_->value());
  }

  bool HandleKey() {
    // One row stays in sight from page to page: 40 visible rows scroll by 39.
    const int page = std::max(1, view_->VisibleRows() - 1);
    const bool plain = (Fl::event_state() & (FL_CTRL | FL_ALT | FL_META)) == 0;
    switch (Fl::event_key()) {
      case FL_Escape:
        hide();
        return true;
      case 'q':
        // With Ctrl, Alt or Meta held, q is left to the base class.
        if (!plain)
          return false;
        hide();
        return true;
      case FL_Page_Up:
        view_->ScrollBy(-page, 0);
        return true;
      case FL_Page_Down:
      case ' ':
        view_->ScrollBy(page, 0);
        return true;
      case FL_Home:
        view_->ScrollTo(0, 0);
        return true;
      case FL_End:
        // Deliberately past the end; ScrollTo brings it back to the last full page.
        view_->ScrollTo(view_->Rows(), 0);
        return true;
      case FL_Up:
        view_->ScrollBy(-1, 0);
        return true;
      case FL_Down:
        view_->ScrollBy(1, 0);
        return true;
      case FL_Left:
        view_->ScrollBy(0, -1);
        return true;
      case FL_Right:
        view_->ScrollBy(0, 1);
        return true;
      default:
        return false;
    }
  }

  ListingView* view_;
  Fl_Scrollbar* vertical_;
  Fl_Scrollbar* horizontal_;
};

}  // namespace

bool ViewerWindowBuilt() {
  return true;
}

bool OpenViewerDisplay() {
  static bool opened = false;
  if (opened)
    return true;
  const char* display_name = std::getenv("DISPLAY");
  if (display_name == nullptr || *display_name == '\0')
    return false;
  // FLTK ends the program when it cannot open the display itself, so the
  // display is opened here and handed over.
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr)
    return false;
  fl_open_display(display);
  // Set only on success, so a later call tries again after a failure.
  opened = true;
  return true;
}

WindowOutcome ShowInWindow(const ViewerListing& listing, const std::string& title, int font_size) {
  if (!OpenViewerDisplay())
    return WindowOutcome::kNoDisplay;

  const ViewerCellGeometry geometry = ViewerCellGeometryFor(font_size);
  const int cell = geometry.pixels();
  int screen_x, screen_y, screen_w, screen_h;
  Fl::screen_work_area(screen_x, screen_y, screen_w, screen_h);
  const int columns = std::clamp(static_cast<int>(listing.width), kMinColumns, kMaxStartColumns);
  const int rows = std::clamp(static_cast<int>(listing.lines.size()), kMinRows, kMaxStartRows);
  // A listing 32 columns wide with cells of 16 asks for 32 * 16 + 16 = 528 pixels, cut to the work
  // area's width.
  const int w = std::min(columns * cell + kScrollbarWidth, std::max(screen_w, 200));
  const int h = std::min(rows * cell + kScrollbarWidth, std::max(screen_h, 150));

  ViewerWindow window(w, h, listing, geometry);
  window.copy_label(title.c_str());
  window.xclass("multiview");
  // The smallest size the user can drag to is 5 columns by 2 rows: with cells of 16, 96 by 48
  // pixels.
  window.size_range(kMinColumns / 4 * cell + kScrollbarWidth, 2 * cell + kScrollbarWidth);
  window.show();
  // Returns when no window is shown any more, which hide() in HandleKey or the close box brings
  // about.
  Fl::run();
  return WindowOutcome::kClosed;
}

}  // namespace multiview

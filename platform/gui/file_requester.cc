#include "platform/gui/file_requester.h"

#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Hold_Browser.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Return_Button.H>
#include <FL/filename.H>
#include <FL/fl_utf8.h>
#include <unistd.h>

#include <climits>
#include <optional>

#include "platform/gui/file_patterns.h"
#include "platform/gui/requester_listing.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define REQUESTER_ADDRESS_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(REQUESTER_ADDRESS_SANITIZER)
// The toolkit's font cache holds fontconfig patterns for the life of the
// program and never frees them; LeakSanitizer is told so. (Here, because
// every program on the desktop platform links this file.)
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n";
}
#endif

namespace platform::gui {
namespace {

// The layout, in pixels.
constexpr int WIDTH = 400;
constexpr int HEIGHT = 380;
constexpr int MARGIN = 8;
constexpr int LABEL_WIDTH = 64;
constexpr int ROW_HEIGHT = 26;
constexpr int ROW_GAP = 4;
constexpr int BUTTON_WIDTH = 88;
constexpr int BUTTON_HEIGHT = 28;
// The second column of the list, where a drawer says so.
constexpr int KIND_COLUMN_WIDTH = 70;
constexpr char DRAWER_MARK[] = "Drawer";

std::string CurrentFolder() {
  char buffer[PATH_MAX];
  return getcwd(buffer, sizeof buffer) != nullptr ? buffer : "";
}

// Return (or the keypad's Enter) ended the event being handled.
bool ReturnPressed() {
  return Fl::event() == FL_KEYBOARD &&
         (Fl::event_key() == FL_Enter || Fl::event_key() == FL_KP_Enter);
}

bool MouseEvent() {
  return Fl::event() == FL_PUSH || Fl::event() == FL_RELEASE || Fl::event() == FL_DRAG;
}

// The callback of a field: hands its text to the requester's `action`.
template <void (FileRequesterWindow::*action)(const std::string&)>
void Entered(Fl_Widget* widget, void* requester) {
  (static_cast<FileRequesterWindow*>(requester)->*action)(static_cast<Fl_Input*>(widget)->value());
}

}  // namespace

std::string ShownName(std::string_view name) {
  std::string shown;
  const char* at = name.data();
  const char* const end = name.data() + name.size();
  while (at < end) {
    int length = 1;
    const unsigned code = fl_utf8decode(at, end, &length);
    // The toolkit reads a byte that starts no valid sequence as one
    // character of its own; such a byte is shown as "?".
    const bool valid = length > 1 || static_cast<unsigned char>(*at) < 0x80;
    if (!valid || code < 0x20 || (code >= 0x7F && code <= 0x9F))
      shown += '?';
    else
      shown.append(at, static_cast<std::size_t>(length));
    at += length;
  }
  return shown;
}

struct FileRequesterWindow::Widgets {
  std::unique_ptr<Fl_Double_Window> window;
  Fl_Hold_Browser* list = nullptr;
  Fl_Input* pattern = nullptr;
  Fl_Input* drawer = nullptr;
  Fl_Input* file = nullptr;
  // The entries the list shows, line by line.
  std::vector<RequesterEntry> entries;
  int columns[3] = {0, 0, 0};
};

FileRequesterWindow::FileRequesterWindow(const FileRequesterSettings& settings,
                                         const std::string& drawer, const std::string& file)
    : settings_(settings),
      drawer_(drawer.empty() ? CurrentFolder() : drawer),
      file_(file),
      pattern_(settings.pattern.empty() ? "#?" : settings.pattern),
      widgets_(std::make_unique<Widgets>()) {
  Widgets& w = *widgets_;
  w.window = std::make_unique<Fl_Double_Window>(WIDTH, HEIGHT);
  w.window->copy_label(settings_.title.c_str());
  const int fieldsTop = HEIGHT - MARGIN - BUTTON_HEIGHT - MARGIN - 3 * ROW_HEIGHT - 2 * ROW_GAP;
  w.list = new Fl_Hold_Browser(MARGIN, MARGIN, WIDTH - 2 * MARGIN, fieldsTop - 2 * MARGIN);
  // Names are shown as they are: no "@" formatting, columns split at tabs
  // (which ShownName keeps out of every name).
  w.list->format_char(0);
  w.list->column_char('\t');
  w.columns[0] = WIDTH - 2 * MARGIN - KIND_COLUMN_WIDTH - 20;
  w.columns[1] = KIND_COLUMN_WIDTH;
  w.list->column_widths(w.columns);
  w.list->callback(
      [](Fl_Widget* widget, void* self) {
        auto list = static_cast<Fl_Hold_Browser*>(widget);
        if (list->value() <= 0)
          return;
        const bool chosen = ReturnPressed() || (MouseEvent() && Fl::event_clicks() > 0);
        static_cast<FileRequesterWindow*>(self)->PickEntry(list->value() - 1, chosen);
      },
      this);
  w.list->when(FL_WHEN_RELEASE_ALWAYS | FL_WHEN_ENTER_KEY_ALWAYS);

  // The three fields, each with the action of Return in it.
  auto field = [&](int row, const char* label, Fl_Callback* entered) {
    auto input = new Fl_Input(MARGIN + LABEL_WIDTH, fieldsTop + row * (ROW_HEIGHT + ROW_GAP),
                              WIDTH - 2 * MARGIN - LABEL_WIDTH, ROW_HEIGHT, label);
    input->when(FL_WHEN_ENTER_KEY_ALWAYS);
    input->callback(entered, this);
    return input;
  };
  w.pattern = field(0, "Pattern", Entered<&FileRequesterWindow::EnterPattern>);
  w.drawer = field(1, "Drawer", Entered<&FileRequesterWindow::EnterDrawer>);
  w.file = field(2, "File", Entered<&FileRequesterWindow::EnterFile>);

  const int buttonsTop = HEIGHT - MARGIN - BUTTON_HEIGHT;
  auto ok = new Fl_Return_Button(MARGIN, buttonsTop, BUTTON_WIDTH, BUTTON_HEIGHT, "OK");
  ok->callback(
      [](Fl_Widget*, void* self) {
        auto requester = static_cast<FileRequesterWindow*>(self);
        requester->EnterFile(requester->widgets_->file->value());
      },
      this);
  auto parent =
      new Fl_Button((WIDTH - BUTTON_WIDTH) / 2, buttonsTop, BUTTON_WIDTH, BUTTON_HEIGHT, "Parent");
  parent->callback(
      [](Fl_Widget*, void* self) { static_cast<FileRequesterWindow*>(self)->Parent(); }, this);
  auto cancel = new Fl_Button(WIDTH - MARGIN - BUTTON_WIDTH, buttonsTop, BUTTON_WIDTH,
                              BUTTON_HEIGHT, "Cancel");
  cancel->callback(
      [](Fl_Widget*, void* self) { static_cast<FileRequesterWindow*>(self)->Cancel(); }, this);
  w.window->end();
  // Escape and the close box cancel.
  w.window->callback(
      [](Fl_Widget*, void* self) { static_cast<FileRequesterWindow*>(self)->Cancel(); }, this);
  w.window->set_modal();
  ShowDrawer();
}

FileRequesterWindow::~FileRequesterWindow() = default;

bool FileRequesterWindow::Run() {
  Fl_Window& window = *widgets_->window;
  window.position((Fl::w() - window.w()) / 2, (Fl::h() - window.h()) / 3);
  window.show();
  // The File field has the keyboard, its name selected: what the user
  // types or pastes replaces it.
  widgets_->file->take_focus();
  widgets_->file->position(widgets_->file->size(), 0);
  while (!done_ && window.shown())
    Fl::wait();
  if (!done_)
    Finish(false);
  return confirmed_;
}

void FileRequesterWindow::EnterFile(const std::string& typed) {
  // The Drawer field counts as it stands, also when Return was not pressed
  // in it.
  drawer_ = widgets_->drawer->value();
  if (!typed.empty()) {
    const RequesterChoice choice = ChoiceFromTypedName(drawer_, typed);
    const std::string named = JoinDrawer(choice.drawer, choice.file);
    if (IsDrawer(named)) {
      drawer_ = named;
      file_.clear();
      ShowDrawer();
      return;
    }
    drawer_ = choice.drawer;
    file_ = choice.file;
  } else {
    file_.clear();
  }
  Finish(true);
}

void FileRequesterWindow::EnterDrawer(const std::string& typed) {
  drawer_ = typed.empty() ? CurrentFolder() : typed;
  file_ = widgets_->file->value();
  ShowDrawer();
}

void FileRequesterWindow::EnterPattern(const std::string& typed) {
  pattern_ = typed.empty() ? "#?" : typed;
  drawer_ = widgets_->drawer->value();
  file_ = widgets_->file->value();
  ShowDrawer();
}

void FileRequesterWindow::PickEntry(int line, bool chosen) {
  const std::vector<RequesterEntry>& entries = widgets_->entries;
  if (line < 0 || line >= static_cast<int>(entries.size()))
    return;
  const RequesterEntry entry = entries[static_cast<std::size_t>(line)];
  drawer_ = widgets_->drawer->value();
  if (entry.drawer) {
    if (!chosen)
      return;
    drawer_ = JoinDrawer(drawer_, entry.name);
    file_ = widgets_->file->value();
    ShowDrawer();
    // The click that entered the drawer does not make a double click with
    // the next one, on an entry of the new list.
    Fl::event_is_click(0);
    return;
  }
  file_ = entry.name;
  widgets_->file->value(file_.c_str());
  if (chosen)
    Finish(true);
}

void FileRequesterWindow::Parent() {
  drawer_ = ParentDrawer(widgets_->drawer->value());
  file_ = widgets_->file->value();
  ShowDrawer();
}

void FileRequesterWindow::Cancel() {
  Finish(false);
}

void FileRequesterWindow::Finish(bool confirmed) {
  done_ = true;
  confirmed_ = confirmed;
  widgets_->window->hide();
}

void FileRequesterWindow::ShowDrawer() {
  Widgets& w = *widgets_;
  w.pattern->value(pattern_.c_str());
  w.drawer->value(drawer_.c_str());
  w.file->value(file_.c_str());
  const std::string glob = GlobFromPlatformPattern(pattern_);
  auto matches = [&glob](const std::string& name) {
    return fl_filename_match(name.c_str(), glob.c_str()) != 0;
  };
  w.entries =
      ListDrawer(drawer_, matches, settings_.rejectIcons).value_or(std::vector<RequesterEntry>());
  w.list->clear();
  for (const std::string& text : ShownList())
    w.list->add(text.c_str());
  w.list->redraw();
}

std::vector<std::string> FileRequesterWindow::ShownList() const {
  std::vector<std::string> lines;
  for (const RequesterEntry& entry : widgets_->entries)
    lines.push_back(ShownName(entry.name) + (entry.drawer ? std::string("\t") + DRAWER_MARK : ""));
  return lines;
}

Fl_Window* FileRequesterWindow::window() {
  return widgets_->window.get();
}
Fl_Input* FileRequesterWindow::fileField() {
  return widgets_->file;
}
Fl_Input* FileRequesterWindow::drawerField() {
  return widgets_->drawer;
}
Fl_Input* FileRequesterWindow::patternField() {
  return widgets_->pattern;
}

}  // namespace platform::gui

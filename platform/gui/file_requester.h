// The desktop's file requester on FLTK, laid out as the platform's: the
// list of a drawer's entries, the Pattern, Drawer and File fields, and the
// buttons OK, Parent and Cancel.
//
// What the user can do:
//   - double-click a drawer in the list (or press Return on it) to enter
//     it; click a file to put its name in the File field, double-click it
//     (or press Return on it) to choose it;
//   - type a name into the File field and press Return (or OK): a plain
//     name is taken in the drawer shown; a full path ("/tmp/frog.p",
//     "T:frog.p") or a relative one ("games/frog.p") chooses that file
//     wherever it lies; a path that names a drawer enters the drawer;
//   - type a drawer or a pattern (the platform's wildcards, "#?.p") and
//     press Return: the list is read again;
//   - Parent goes one drawer up; Cancel, Escape or the close box leave
//     everything as it was.
// Names starting with "." are not listed (they can still be typed); with
// RejectIcons neither are the platform's ".info" icon files.
#ifndef PLATFORM_GUI_FILE_REQUESTER_H_
#define PLATFORM_GUI_FILE_REQUESTER_H_

#include <memory>
#include <string>
#include <string_view>
#include <vector>

class Fl_Input;
class Fl_Window;

namespace platform::gui {

// How a requester was asked for (AllocAslRequest's tags).
struct FileRequesterSettings {
  std::string title;
  // The pattern files are shown by; empty: every file.
  std::string pattern;
  bool rejectIcons = false;
  // A requester for a file to write: its name need not exist.
  bool saveMode = false;
};

// A name as the list shows it: every control character (C0, DEL, C1) and
// every byte that is not part of valid UTF-8 as "?", so that no name can
// upset the list's columns; valid UTF-8 stays as it is.
std::string ShownName(std::string_view name);

class FileRequesterWindow {
 public:
  // A requester that opens in `drawer` (the current directory, shown as its
  // full path, when empty) with `file` in the File field.
  FileRequesterWindow(const FileRequesterSettings& settings, const std::string& drawer,
                      const std::string& file);
  ~FileRequesterWindow();
  FileRequesterWindow(const FileRequesterWindow&) = delete;
  FileRequesterWindow& operator=(const FileRequesterWindow&) = delete;

  // Shows the requester modally and waits until the user has chosen (true)
  // or cancelled (false).
  bool Run();

  // The drawer, file and pattern as they stand (after a choice: the
  // choice).
  const std::string& drawer() const { return drawer_; }
  const std::string& file() const { return file_; }
  const std::string& pattern() const { return pattern_; }
  bool done() const { return done_; }
  bool confirmed() const { return confirmed_; }

  // The user's actions, as the widgets report them.
  // Return in the File field, or OK: `typed` is the File field's text.
  void EnterFile(const std::string& typed);
  // Return in the Drawer field and in the Pattern field.
  void EnterDrawer(const std::string& typed);
  void EnterPattern(const std::string& typed);
  // A click on line `line` of the list (from 0), or a move onto it with
  // the keys; `chosen`: a double click or Return.
  void PickEntry(int line, bool chosen);
  void Parent();
  void Cancel();

  // What the list shows, one text per line ("name" for a file, "name\tDrawer"
  // for a drawer).
  std::vector<std::string> ShownList() const;
  // The widgets, for tests.
  Fl_Window* window();
  Fl_Input* fileField();
  Fl_Input* drawerField();
  Fl_Input* patternField();

 private:
  struct Widgets;
  void ShowDrawer();
  void Finish(bool confirmed);

  FileRequesterSettings settings_;
  std::string drawer_;
  std::string file_;
  std::string pattern_;
  bool done_ = false;
  bool confirmed_ = false;
  std::unique_ptr<Widgets> widgets_;
};

}  // namespace platform::gui

#endif  // PLATFORM_GUI_FILE_REQUESTER_H_

// A scripted platform for tests: every library the program opens records
// what it is asked to do, and the user's side (the window's messages, the
// answers of the file requesters) comes from a script. The screen has a
// chosen font height; libraries can be made missing and allocations can be
// made to fail. The DOS library works on the host (locks, paths, deleting,
// variables); its shell records the command lines and runs them only when
// asked to.
#ifndef PLATFORM_GUI_SCRIPTED_H_
#define PLATFORM_GUI_SCRIPTED_H_

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/gui/asl.h"
#include "platform/gui/dos.h"
#include "platform/gui/exec.h"
#include "platform/gui/gadtools.h"
#include "platform/gui/intuition.h"

namespace platform::gui {

// One message the script sends to the window.
struct ScriptedMessage {
  std::uint32_t messageClass = 0;
  std::uint16_t gadgetId = 0;
  std::uint16_t code = 0;

  static ScriptedMessage GadgetUp(std::uint16_t id, std::uint16_t code = 0) {
    return {IDCMP_GADGETUP, id, code};
  }
  static ScriptedMessage CloseWindow() { return {IDCMP_CLOSEWINDOW, 0, 0}; }
  static ScriptedMessage RefreshWindow() { return {IDCMP_REFRESHWINDOW, 0, 0}; }
};

// What the user does in the next file requester: the drawer and file fields
// it leaves, and whether the user confirmed (a cancel leaves the fields as
// they were and ignores drawer and file).
struct RequesterAnswer {
  std::string drawer;
  std::string file;
  bool confirmed = true;
};

// A gadget as CreateGadgetA was asked to make it.
struct RecordedGadget {
  std::uint32_t kind = 0;
  std::uint16_t id = 0;
  std::string label;
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  const TextAttr* textAttr = nullptr;
  void* visualInfo = nullptr;
  std::uint32_t flags = 0;
  void* userData = nullptr;
  // The extra tags, without the end marker.
  std::vector<TagItem> tags;
};

// An easy requester that was shown.
struct RecordedRequest {
  std::string title;
  std::string text;
  std::string buttons;
  bool hadWindow = false;
  bool busyPointer = false;  // the window's pointer was busy meanwhile
};

class ScriptedPlatform {
 public:
  struct Options {
    // The screen font's height and the window border sizes of the screen.
    int fontHeight = 8;
    int wBorTop = 2;
    int wBorLeft = 4;
    // The version each library has; a library not named here has version 50,
    // a version of 0 makes it missing.
    std::map<std::string, int> libraryVersions;
    // The number (counted from 1) of the AllocVec call that fails; 0: none.
    int failAllocation = 0;
    // Objects that cannot be had.
    bool failScreen = false;
    bool failWindow = false;
    bool failRequester = false;
    // Which command lines are also run with the platform's shell (besides
    // being recorded); none when not set.
    std::function<bool(const std::string&)> runCommand;
    // The return code of each command line that is not run; 0 when not set.
    std::function<int(const std::string&)> commandReturnCode;
  };

  explicit ScriptedPlatform(Options options);
  ~ScriptedPlatform();
  ScriptedPlatform(const ScriptedPlatform&) = delete;
  ScriptedPlatform& operator=(const ScriptedPlatform&) = delete;

  ExecIFace* exec();

  // The script: each Wait that finds no signal delivers the next batch of
  // messages, all at once. When the script has run out, a close message is
  // sent (and scriptRanOut() says so), so a test never hangs.
  void Queue(std::vector<ScriptedMessage> batch);
  void QueueAnswer(RequesterAnswer answer);
  // The button the user presses in the next easy requester that has more
  // than one button: its number (1, 2, ... from the left, 0 for the
  // rightmost). Without one queued, and in a requester of one button, the
  // answer is 0.
  void QueueChoice(std::int32_t button);
  // Sends a message to the window now (e.g. from onCommand: a click while a
  // command runs).
  void Post(ScriptedMessage message);
  // `action` is called with every command line, before it is run (if at
  // all): a stand-in for what the command does.
  void OnCommand(std::function<void(const std::string&)> action);

  // What was done, in order: one entry per call, e.g. "OpenLibrary
  // dos.library 39", "CloseWindow", "SystemTagList Quenby >NIL: ...".
  const std::vector<std::string>& calls() const;
  const std::vector<RecordedGadget>& gadgets() const;
  // The window's tags, without the end marker.
  const std::vector<TagItem>& windowTags() const;
  const std::vector<RecordedRequest>& requests() const;
  // "busy" (with the delay) or "normal", one per SetWindowPointerA.
  const std::vector<std::string>& pointer() const;
  const std::vector<std::string>& commands() const;
  // The titles of the file requesters shown, in order.
  const std::vector<std::string>& fileRequests() const;
  // The drawer field of each file requester shown, as it opened. A
  // requester starts with the drawer and file of ASLFR_InitialDrawer and
  // ASLFR_InitialFile (empty without them) and keeps what a confirmed use
  // leaves.
  const std::vector<std::string>& requestedDrawers() const;
  // The file field of each file requester shown, as it opened.
  const std::vector<std::string>& requestedFiles() const;
  // Every title SetWindowTitles gave the window, as it was then ("(none)"
  // for null).
  const std::vector<std::string>& windowTitles() const;
  // What the text gadget `id` showed when the window closed, read through
  // the reference it was given (empty when it had none).
  std::string TextAtClose(std::uint16_t id) const;
  // "ID:text" for every GT_SetGadgetAttrsA, the text as it was then, or
  // "ID:active N" for one that set a cycle gadget's active entry.
  const std::vector<std::string>& shownTexts() const;
  // The tags a file requester was allocated with, by title.
  std::vector<TagItem> RequesterTags(const std::string& title) const;
  bool scriptRanOut() const;
  // Objects obtained and not yet given back (libraries, interfaces, memory,
  // screen locks, visual information, gadget lists, windows, requesters).
  int outstanding() const;

  class Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform::gui

#endif  // PLATFORM_GUI_SCRIPTED_H_

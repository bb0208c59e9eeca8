// The Intuition calls Caddywick makes: the default public screen, the window
// with its messages, the pointer and the easy requesters.
#ifndef PLATFORM_GUI_INTUITION_H_
#define PLATFORM_GUI_INTUITION_H_

#include <cstdint>

#include "platform/gui/exec.h"

namespace platform::gui {

struct Gadget;

// A font request: the font's name and its height in pixels.
struct TextAttr {
  const char* ta_Name;
  std::uint16_t ta_YSize;
};

// A screen as far as programs read it: its font and the sizes of the
// borders of the windows opened on it.
struct Screen {
  TextAttr* Font = nullptr;
  std::int8_t WBorTop = 0;
  std::int8_t WBorLeft = 0;
  std::int8_t WBorRight = 0;
  std::int8_t WBorBottom = 0;
  std::int16_t Width = 0;
  std::int16_t Height = 0;
};

// An open window: its outer size, the borders around its inner area (the
// gadgets' window coordinates include them) and the port its messages
// arrive at.
struct Window {
  std::int16_t Width = 0;
  std::int16_t Height = 0;
  std::int8_t BorderLeft = 0;
  std::int8_t BorderTop = 0;
  std::int8_t BorderRight = 0;
  std::int8_t BorderBottom = 0;
  const char* Title = nullptr;
  MsgPort* UserPort = nullptr;
  virtual ~Window() = default;
};

// Message classes (IDCMP flags) a window reports.
inline constexpr std::uint32_t IDCMP_REFRESHWINDOW = 0x00000004;
inline constexpr std::uint32_t IDCMP_GADGETUP = 0x00000040;
inline constexpr std::uint32_t IDCMP_MENUPICK = 0x00000100;
inline constexpr std::uint32_t IDCMP_CLOSEWINDOW = 0x00000200;

// A message from a window: its class, the code (for a cycle gadget the newly
// active entry) and the object it concerns (for gadget messages the gadget).
struct IntuiMessage : Message {
  std::uint32_t Class = 0;
  std::uint16_t Code = 0;
  void* IAddress = nullptr;
  Window* IDCMPWindow = nullptr;
};

// Tags of OpenWindowTagList and SetWindowPointerA.
inline constexpr std::uint32_t WA_Dummy = TAG_USER + 99;
inline constexpr std::uint32_t WA_IDCMP = WA_Dummy + 7;
inline constexpr std::uint32_t WA_Gadgets = WA_Dummy + 9;
inline constexpr std::uint32_t WA_Title = WA_Dummy + 11;
inline constexpr std::uint32_t WA_InnerWidth = WA_Dummy + 19;
inline constexpr std::uint32_t WA_InnerHeight = WA_Dummy + 20;
inline constexpr std::uint32_t WA_DragBar = WA_Dummy + 31;
inline constexpr std::uint32_t WA_DepthGadget = WA_Dummy + 32;
inline constexpr std::uint32_t WA_CloseGadget = WA_Dummy + 33;
inline constexpr std::uint32_t WA_Activate = WA_Dummy + 38;
inline constexpr std::uint32_t WA_AutoAdjust = WA_Dummy + 45;
inline constexpr std::uint32_t WA_NewLookMenus = WA_Dummy + 48;
inline constexpr std::uint32_t WA_BusyPointer = WA_Dummy + 53;
inline constexpr std::uint32_t WA_PointerDelay = WA_Dummy + 54;

// The description of an easy requester: title, text (a format without
// arguments here) and the buttons, separated by "|".
struct EasyStruct {
  std::uint32_t es_StructSize = sizeof(EasyStruct);
  std::uint32_t es_Flags = 0;
  const char* es_Title = nullptr;
  const char* es_TextFormat = nullptr;
  const char* es_GadgetFormat = nullptr;
};

class IntuitionIFace : public Interface {
 public:
  // Locks the public screen `name` (null: the default one); null when it
  // cannot be had.
  virtual Screen* LockPubScreen(const char* name) = 0;
  virtual void UnlockPubScreen(const char* name, Screen* screen) = 0;
  // Opens a window described by `tags` (no NewWindow structure is used
  // here); null when it cannot be opened.
  virtual Window* OpenWindowTagList(const void* newWindow, const TagItem* tags) = 0;
  virtual void CloseWindow(Window* window) = 0;
  // Sets the window's pointer: busy with WA_BusyPointer TRUE (shown after
  // the platform's delay with WA_PointerDelay TRUE), normal with an empty
  // list.
  virtual void SetWindowPointerA(Window* window, const TagItem* tags) = 0;
  // Sets the window's title to `windowTitle` (the window keeps the
  // reference, not a copy; null: no title). `screenTitle` is the title the
  // screen shows while the window is active; (const char*)-1 leaves it.
  virtual void SetWindowTitles(Window* window, const char* windowTitle,
                               const char* screenTitle) = 0;
  // Shows a modal requester and returns once the user has pressed one of
  // its buttons: the number of that button (0 for the rightmost).
  virtual std::int32_t EasyRequestArgs(Window* window, const EasyStruct* easyStruct,
                                       std::uint32_t* idcmpPointer, const void* args) = 0;
};

}  // namespace platform::gui

#endif  // PLATFORM_GUI_INTUITION_H_

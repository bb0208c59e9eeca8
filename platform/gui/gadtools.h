// The GadTools calls Caddywick makes: visual information, the gadget list,
// the window's messages and refresh, and the gadgets' attributes.
#ifndef PLATFORM_GUI_GADTOOLS_H_
#define PLATFORM_GUI_GADTOOLS_H_

#include <cstdint>

#include "platform/gui/exec.h"
#include "platform/gui/intuition.h"

namespace platform::gui {

// A gadget of a window's gadget list. Coordinates are window coordinates,
// measured from the window's outer top-left corner.
struct Gadget {
  Gadget* NextGadget = nullptr;
  std::int16_t LeftEdge = 0;
  std::int16_t TopEdge = 0;
  std::int16_t Width = 0;
  std::int16_t Height = 0;
  std::uint16_t GadgetID = 0;
  void* UserData = nullptr;
  virtual ~Gadget() = default;
};

// What CreateGadgetA needs besides the kind and the tags.
struct NewGadget {
  std::int16_t ng_LeftEdge = 0;
  std::int16_t ng_TopEdge = 0;
  std::int16_t ng_Width = 0;
  std::int16_t ng_Height = 0;
  const char* ng_GadgetText = nullptr;
  TextAttr* ng_TextAttr = nullptr;
  std::uint16_t ng_GadgetID = 0;
  std::uint32_t ng_Flags = 0;
  void* ng_VisualInfo = nullptr;
  void* ng_UserData = nullptr;
};

// Gadget kinds.
inline constexpr std::uint32_t GENERIC_KIND = 0;
inline constexpr std::uint32_t BUTTON_KIND = 1;
inline constexpr std::uint32_t TEXT_KIND = 13;
inline constexpr std::uint32_t CYCLE_KIND = 7;

// Tags of CreateGadgetA and GT_SetGadgetAttrsA.
inline constexpr std::uint32_t GT_TagBase = TAG_USER + 0x80000;
// TEXT_KIND: the text shown (a reference: the gadget keeps the pointer).
inline constexpr std::uint32_t GTTX_Text = GT_TagBase + 11;
// TEXT_KIND: a recessed border around the text.
inline constexpr std::uint32_t GTTX_Border = GT_TagBase + 57;
// CYCLE_KIND: the entries, a null-terminated array of texts.
inline constexpr std::uint32_t GTCY_Labels = GT_TagBase + 14;
// CYCLE_KIND: the active entry.
inline constexpr std::uint32_t GTCY_Active = GT_TagBase + 15;

class GadToolsIFace : public Interface {
 public:
  // Visual information for laying out gadgets on `screen`; null on failure.
  virtual void* GetVisualInfoA(Screen* screen, const TagItem* tags) = 0;
  virtual void FreeVisualInfo(void* visualInfo) = 0;
  // Starts a gadget list in `*glist` with its context gadget, which it
  // returns (null on failure).
  virtual Gadget* CreateContext(Gadget** glist) = 0;
  // Creates a gadget of `kind` and links it after `previous`; null when
  // `previous` is null or the gadget cannot be made.
  virtual Gadget* CreateGadgetA(std::uint32_t kind, Gadget* previous, const NewGadget* newGadget,
                                const TagItem* tags) = 0;
  // Frees a whole gadget list (null is allowed).
  virtual void FreeGadgets(Gadget* glist) = 0;
  // The next message at a window's port, or null when it holds none.
  virtual IntuiMessage* GT_GetIMsg(MsgPort* port) = 0;
  virtual void GT_ReplyIMsg(IntuiMessage* message) = 0;
  virtual void GT_BeginRefresh(Window* window) = 0;
  virtual void GT_EndRefresh(Window* window, bool complete) = 0;
  virtual void GT_SetGadgetAttrsA(Gadget* gadget, Window* window, void* requester,
                                  const TagItem* tags) = 0;
};

}  // namespace platform::gui

#endif  // PLATFORM_GUI_GADTOOLS_H_

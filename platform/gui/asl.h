// The ASL calls Caddywick makes: file requesters that keep their drawer and
// file between uses.
#ifndef PLATFORM_GUI_ASL_H_
#define PLATFORM_GUI_ASL_H_

#include <cstdint>

#include "platform/gui/exec.h"

namespace platform::gui {

// A file requester: after a use its drawer and file fields hold the
// selection (both empty texts at first, never null).
struct FileRequester {
  char* fr_File = nullptr;
  char* fr_Drawer = nullptr;
  virtual ~FileRequester() = default;
};

// Requester types for AllocAslRequest.
inline constexpr std::uint32_t ASL_FileRequest = 0;

// Tags of AllocAslRequest and AslRequest.
inline constexpr std::uint32_t ASL_TB = TAG_USER + 0x80000;
inline constexpr std::uint32_t ASLFR_TitleText = ASL_TB + 1;
inline constexpr std::uint32_t ASLFR_InitialDrawer = ASL_TB + 9;
inline constexpr std::uint32_t ASLFR_InitialFile = ASL_TB + 8;
inline constexpr std::uint32_t ASLFR_InitialPattern = ASL_TB + 10;
inline constexpr std::uint32_t ASLFR_DoSaveMode = ASL_TB + 44;
inline constexpr std::uint32_t ASLFR_RejectIcons = ASL_TB + 60;

class AslIFace : public Interface {
 public:
  // A requester of `type` described by `tags`; null on failure.
  virtual void* AllocAslRequest(std::uint32_t type, const TagItem* tags) = 0;
  virtual void FreeAslRequest(void* requester) = 0;
  // Shows the requester modally; true when the user confirmed a selection.
  // A cancelled requester leaves its fields as they were. ASLFR_InitialDrawer
  // and ASLFR_InitialFile among `tags` set the drawer and file it opens with
  // (and keeps, if the user cancels).
  virtual bool AslRequest(void* requester, const TagItem* tags) = 0;
};

}  // namespace platform::gui

#endif  // PLATFORM_GUI_ASL_H_

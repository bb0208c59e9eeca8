// The exec calls Caddywick makes: libraries and their interfaces, memory
// blocks, message ports and signals. A program receives one ExecIFace and
// reaches every other library through it, as on the platform:
// OpenLibrary gives the library, GetInterface its interface "main".
#ifndef PLATFORM_GUI_EXEC_H_
#define PLATFORM_GUI_EXEC_H_

#include <cstdint>
#include <deque>

namespace platform::gui {

// One entry of a tag list: a tag and its value. A list ends with TAG_DONE.
struct TagItem {
  std::uint32_t ti_Tag;
  std::intptr_t ti_Data;
};

// The end marker of a tag list.
inline constexpr std::uint32_t TAG_DONE = 0;
// Tags of the libraries lie above this value.
inline constexpr std::uint32_t TAG_USER = 0x80000000u;

// The value of `tag` in the list `tags` (which may be null), or `fallback`
// when the list does not hold it.
std::intptr_t GetTagData(std::uint32_t tag, std::intptr_t fallback, const TagItem* tags);

// An opened library: its name and the version it has.
struct Library {
  const char* lib_Name;
  std::uint16_t lib_Version;
};

// The interface of a library. The interfaces of the libraries derive from it.
class Interface {
 public:
  virtual ~Interface() = default;
};

// A message sent to a port.
struct Message {
  virtual ~Message() = default;
};

// A message port: queued messages, taken in the order they arrived, and the
// signal bit that is set in its task whenever a message arrives.
struct MsgPort {
  std::uint8_t mp_SigBit = 0;
  std::deque<Message*> mp_MsgList;
  // The signals of the task the port belongs to.
  std::uint32_t* mp_SigTask = nullptr;
};

// Queues `message` at the end of `port` and sets the port's signal.
void PutMsg(MsgPort* port, Message* message);

// Takes the first message off `port`, or null when it holds none.
Message* GetMsg(MsgPort* port);

// Flag for AllocVec: the block is cleared to zero bytes.
inline constexpr std::uint32_t MEMF_CLEAR = 1u << 16;

class ExecIFace : public Interface {
 public:
  // Opens the library `name` of at least `version`; null when there is no
  // such library (or not of that version).
  virtual Library* OpenLibrary(const char* name, std::uint32_t version) = 0;
  virtual void CloseLibrary(Library* library) = 0;
  // The interface `name` of `version` of an opened library; null when the
  // library has none.
  virtual Interface* GetInterface(Library* library, const char* name, std::uint32_t version,
                                  const TagItem* tags) = 0;
  virtual void DropInterface(Interface* iface) = 0;
  // A block of `size` bytes (cleared with MEMF_CLEAR); null when memory runs
  // out.
  virtual void* AllocVec(std::uint32_t size, std::uint32_t flags) = 0;
  virtual void FreeVec(void* block) = 0;
  // Waits until at least one of the signals in `signalSet` is set, clears
  // those and returns them.
  virtual std::uint32_t Wait(std::uint32_t signalSet) = 0;
};

}  // namespace platform::gui

#endif  // PLATFORM_GUI_EXEC_H_

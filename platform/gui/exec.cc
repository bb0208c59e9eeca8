/*
 * Finds values in tag lists and queues messages at ports; the queue holds plain pointers, so a
 * message must outlive its stay there.
 */
#include "platform/gui/exec.h"

namespace platform::gui {

std::intptr_t GetTagData(std::uint32_t tag, std::intptr_t fallback, const TagItem* tags) {
  if (tags == nullptr)
    return fallback;
  // With duplicate tags the first one wins.
  for (const TagItem* item = tags; item->ti_Tag != TAG_DONE; ++item) {
    if (item->ti_Tag == tag)
      return item->ti_Data;
  }
  return fallback;
}

void PutMsg(MsgPort* port, Message* message) {
  port->mp_MsgList.push_back(message);
  // Bit 4, say, ORs in 16, leaving other pending signals set.
  if (port->mp_SigTask != nullptr)
    *port->mp_SigTask |= 1u << port->mp_SigBit;
}

Message* GetMsg(MsgPort* port) {
  if (port->mp_MsgList.empty())
    return nullptr;
  Message* message = port->mp_MsgList.front();
  port->mp_MsgList.pop_front();
  return message;
}

}  // namespace platform::gui

/*
 * Hands pending text to the sink once, dropping it even when refused.
 */
#include "listing/console.h"

namespace listing {

bool Console::Flush() {
  const bool written = pending_.empty() || sink_.Write(pending_.data(), pending_.size());
  pending_.clear();
  return sink_.Flush() && written;
}

}  // namespace listing

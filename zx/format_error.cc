#include "zx/format_error.h"

#include <utility>

namespace zx {

FormatError::FormatError(std::string what, long address)
    : std::runtime_error(std::move(what)), address_(address) {}

long FormatError::address() const {
  return address_;
}

}  // namespace zx

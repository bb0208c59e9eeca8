// The secondary error code of the DOS calls.
#include "platform/dos/dos.h"

namespace platform {
namespace {

LONG& ErrorCode() {
  static LONG code = 0;
  return code;
}

}  // namespace

LONG IoErr() {
  return ErrorCode();
}

LONG SetIoErr(LONG code) {
  const LONG previous = ErrorCode();
  ErrorCode() = code;
  return previous;
}

}  // namespace platform

// The display file as zxinspect reads it (zx/display_file.h).
#ifndef ZXINSPECT_SCREEN_H_
#define ZXINSPECT_SCREEN_H_

#include "zx/display_file.h"
#include "zxinspect/image.h"

namespace zxinspect {

using zx::kScreenColumns;
using zx::kScreenRows;
using zx::ReadScreen;
using zx::Screen;

}  // namespace zxinspect

#endif  // ZXINSPECT_SCREEN_H_

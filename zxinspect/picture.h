// The screen as a picture: 256 x 192 pixels (32 x 24 character cells of
// 8 x 8), each pixel drawn as a square of `scale` x `scale`, black ink on
// white paper, every code in the suite's own ZX81 character set and the
// inverse codes with ink and paper swapped. The ZX80's characters are drawn
// with the glyphs of the same characters, its ten graphics as "#".
#ifndef ZXINSPECT_PICTURE_H_
#define ZXINSPECT_PICTURE_H_

#include <cstdint>
#include <vector>

#include "zxinspect/image.h"
#include "zxinspect/screen.h"

namespace zxinspect {

inline constexpr int kScreenWidth = kScreenColumns * 8;
inline constexpr int kScreenHeight = kScreenRows * 8;
inline constexpr int kMinScale = 1;
inline constexpr int kMaxScale = 16;

// The pixels of the screen drawn at `scale`, row by row, one byte each:
// 0 for ink, 255 for paper. A code that is no character is paper.
std::vector<std::uint8_t> DrawScreen(Machine machine, const Screen& screen, int scale);

}  // namespace zxinspect

#endif  // ZXINSPECT_PICTURE_H_

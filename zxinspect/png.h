// Greyscale pictures written as PNG files with libpng (8 bits a pixel).
#ifndef ZXINSPECT_PNG_H_
#define ZXINSPECT_PNG_H_

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace zxinspect {

// Writes greyscale `pixels` (`width` x `height`, one byte each) to `file`
// as a PNG. False, with the reason in `error`, when libpng or the file
// fails.
bool WritePng(std::FILE* file, int width, int height, const std::vector<std::uint8_t>& pixels,
              std::string& error);

}  // namespace zxinspect

#endif  // ZXINSPECT_PNG_H_

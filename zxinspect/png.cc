#include "zxinspect/png.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>

namespace zxinspect {
namespace {

// libpng reports a failure by calling this, which must not return.
void Fail(png_structp png, png_const_charp message) {
  // This is the string given to png_create_write_struct, so it must outlive the writer.
  std::string* error = static_cast<std::string*>(png_get_error_ptr(png));
  *error = message;
  png_longjmp(png, 1);
}

// Given to libpng so that warnings are dropped; its default handler prints them to stderr.
void Warn(png_structp, png_const_charp) {}

// libpng's writes go through here rather than its own writer, whose
// failure says only "Write Error": a short write fails with the system's
// reason ("No space left on device", "File too large").
void WriteData(png_structp png, png_bytep data, png_size_t length) {
  std::FILE* file = static_cast<std::FILE*>(png_get_io_ptr(png));
  errno = 0;
  if (std::fwrite(data, 1, length, file) != length)
    png_error(png, errno != 0 ? std::strerror(errno) : "the file could not be written");
}

// The flush is left to WritePng, which checks it.
void FlushData(png_structp) {}

// Owns libpng's write structures.
class PngWriter {
 public:
  explicit PngWriter(std::string& error)
      : png_(png_create_write_struct(PNG_LIBPNG_VER_STRING, &error, Fail, Warn)),
        info_(png_ != nullptr ? png_create_info_struct(png_) : nullptr) {}
  ~PngWriter() { png_destroy_write_struct(&png_, &info_); }
  PngWriter(const PngWriter&) = delete;
  PngWriter& operator=(const PngWriter&) = delete;
  png_structp png() const { return png_; }
  png_infop info() const { return info_; }

 private:
  // Declared before info_ because members are initialised in this order and info_ is made from
  // png_.
  png_structp png_;
  png_infop info_;
};

// The libpng calls, apart so that no object with a destructor lives in the
// frame that setjmp returns to.
bool WriteRows(png_structp png, png_infop info, std::FILE* file, int width, int height,
               const std::vector<png_bytep>& rows) {
  if (setjmp(png_jmpbuf(png)))
    return false;
  png_set_write_fn(png, file, WriteData, FlushData);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  png_write_image(png, const_cast<png_bytepp>(rows.data()));
  png_write_end(png, nullptr);
  return true;
}

}  // namespace

bool WritePng(std::FILE* file, int width, int height, const std::vector<std::uint8_t>& pixels,
              std::string& error) {
  PngWriter writer(error);
  if (writer.png() == nullptr || writer.info() == nullptr) {
    error = "libpng could not start";
    return false;
  }
  std::vector<png_bytep> rows(static_cast<std::size_t>(height));
  for (int y = 0; y < height; ++y)
    rows[static_cast<std::size_t>(y)] = const_cast<png_bytep>(
        &pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width)]);
  if (!WriteRows(writer.png(), writer.info(), file, width, height, rows))
    return false;
  errno = 0;
  if (std::fflush(file) != 0 || std::ferror(file)) {
    // The system's reason ("No space left on device") where there is one.
    error = errno != 0 ? std::strerror(errno) : "the file could not be written";
    return false;
  }
  return true;
}

}  // namespace zxinspect

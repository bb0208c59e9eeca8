// Files opened by platform name (see platform/stdio_files.h), owned: a file
// is closed when its owner goes, on every path.
#ifndef LISTING_FILES_H_
#define LISTING_FILES_H_

#include <cstdio>
#include <string_view>

namespace listing {

class OpenedFile {
 public:
  // Opens `name` with the stdio `mode` ("rb", "wb") through
  // platform::OpenFile: a folder, or a file this program already holds in a
  // conflicting way (its own input as output), is not opened. The stream is
  // unbuffered: the listers read and write it in large blocks of their own.
  OpenedFile(std::string_view name, const char* mode);
  OpenedFile(const OpenedFile&) = delete;
  OpenedFile& operator=(const OpenedFile&) = delete;
  ~OpenedFile() { Close(); }

  // True when the file is open.
  explicit operator bool() const { return stream_ != nullptr; }
  std::FILE* get() const { return stream_; }
  // Closes the file now; false when closing it failed. Closing a file that
  // is not open does nothing and succeeds.
  bool Close();

 private:
  std::FILE* stream_;
};

}  // namespace listing

#endif  // LISTING_FILES_H_

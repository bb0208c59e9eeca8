/*
 * Provides scratch folders, whole-file reads and C streams over memory, with folders and streams
 * owned by objects that release them on destruction. The constructors throw when the folder or
 * stream cannot be made. Text and byte vectors convert one element to one byte, so zero bytes
 * survive.
 */
#include "testing/test_files.h"

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace zxtest {

TempDir::TempDir() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern =
      std::string(base != nullptr && base[0] != '\0' ? base : "/tmp") + "/zxtools-test-XXXXXX";
  // mkdtemp replaces the six X in place, so it needs a writable buffer with a closing zero.
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (mkdtemp(buffer.data()) == nullptr)
    throw std::runtime_error("mkdtemp failed");
  path_ = buffer.data();
}

TempDir::~TempDir() {
  std::error_code ignored;
  // Deleting entries needs write and search permission on the folder, which a test can have taken
  // away. Errors are ignored because a destructor should not throw.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(path_, ignored);
}

std::string TempDir::Write(const std::string& name, const std::vector<std::uint8_t>& bytes) const {
  return Write(name, ToText(bytes));
}

std::string TempDir::Write(const std::string& name, const std::string& text) const {
  const std::string path = Path(name);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  if (!out)
    throw std::runtime_error("cannot write " + path);
  return path;
}

std::optional<std::string> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in)
    return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool FileExists(const std::string& path) {
  struct stat st;
  // lstat does not follow links, so a symbolic link counts as existing even when its target is
  // gone.
  return lstat(path.c_str(), &st) == 0;
}

std::vector<std::uint8_t> ToBytes(const std::string& text) {
  return std::vector<std::uint8_t>(text.begin(), text.end());
}

std::string ToText(const std::vector<std::uint8_t>& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

MemoryInput::MemoryInput(const std::vector<std::uint8_t>& bytes) : MemoryInput(ToText(bytes)) {}

MemoryInput::MemoryInput(const std::string& bytes) : bytes_(bytes) {
  // fmemopen needs a buffer even for an empty input.
  if (bytes_.empty())
    bytes_.reserve(1);
  // The stream reads directly from bytes_, which must therefore stay in place and unchanged until
  // the stream is closed.
  file_ = fmemopen(bytes_.data(), bytes_.size(), "rb");
  if (file_ == nullptr)
    throw std::runtime_error("fmemopen failed");
}

MemoryInput::~MemoryInput() {
  std::fclose(file_);
}

// Members are initialized in declaration order, so buffer_ and size_ get their null and 0 before
// open_memstream receives their addresses.
MemoryOutput::MemoryOutput() : file_(open_memstream(&buffer_, &size_)) {
  if (file_ == nullptr)
    throw std::runtime_error("open_memstream failed");
}

MemoryOutput::~MemoryOutput() {
  // The stream may still touch the buffer while closing, so the buffer is freed afterwards.
  std::fclose(file_);
  std::free(buffer_);
}

std::string MemoryOutput::Text() {
  // buffer_ and size_ are current only after a flush or close, and further writing can move the
  // buffer, hence the copy.
  std::fflush(file_);
  return std::string(buffer_, size_);
}

}  // namespace zxtest

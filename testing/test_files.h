// Test helper: scratch folders, files and in-memory streams.
#ifndef TESTING_TEST_FILES_H_
#define TESTING_TEST_FILES_H_

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace zxtest {

// A fresh folder under the system temporary folder, removed with all it
// holds when the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  // The full path of `name` inside the folder.
  std::string Path(const std::string& name) const { return path_ + "/" + name; }
  // Writes a file inside the folder and returns its full path.
  std::string Write(const std::string& name, const std::vector<std::uint8_t>& bytes) const;
  std::string Write(const std::string& name, const std::string& text) const;

 private:
  std::string path_;
};

// The bytes of a file, or nothing when it cannot be read.
std::optional<std::string> ReadFile(const std::string& path);
bool FileExists(const std::string& path);
std::vector<std::uint8_t> ToBytes(const std::string& text);
std::string ToText(const std::vector<std::uint8_t>& bytes);

// An input stream over bytes held in memory (the bytes are copied).
class MemoryInput {
 public:
  explicit MemoryInput(const std::vector<std::uint8_t>& bytes);
  explicit MemoryInput(const std::string& bytes);
  ~MemoryInput();
  MemoryInput(const MemoryInput&) = delete;
  MemoryInput& operator=(const MemoryInput&) = delete;
  std::FILE* get() const { return file_; }

 private:
  std::string bytes_;
  std::FILE* file_;
};

// An output stream that collects what is written to it in memory.
class MemoryOutput {
 public:
  MemoryOutput();
  ~MemoryOutput();
  MemoryOutput(const MemoryOutput&) = delete;
  MemoryOutput& operator=(const MemoryOutput&) = delete;
  std::FILE* get() const { return file_; }
  // Everything written so far.
  std::string Text();

 private:
  char* buffer_ = nullptr;
  std::size_t size_ = 0;
  std::FILE* file_;
};

}  // namespace zxtest

#endif  // TESTING_TEST_FILES_H_

/*
 * Turns file contents into text that the fault tests compare before and after a run, so a changed,
 * added or removed file shows as a difference.
 */
#include "fuzz/faults/fault_helpers.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <stdexcept>

#include "testing/test_files.h"

namespace zxfault {

std::string Checksum(const std::string& path) {
  const auto bytes = zxtest::ReadFile(path);
  if (!bytes)
    return "missing";
  std::uint64_t hash = 14695981039346656037ull;
  // Unsigned, because a sign-extended byte from 0x80 up would also flip the hash's upper bits.
  for (unsigned char c : *bytes) {
    hash ^= c;
    hash *= 1099511628211ull;
  }
  char text[64];
  std::snprintf(text, sizeof text, "%016llx:%zu", static_cast<unsigned long long>(hash),
                bytes->size());
  return text;
}

std::map<std::string, std::string> FolderChecksums(const std::string& folder) {
  std::map<std::string, std::string> sums;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    // is_regular_file() follows links, so a symlink to a file needs the second test to be left
    // out.
    if (entry.is_regular_file() && !entry.is_symlink())
      sums[std::filesystem::relative(entry.path(), folder).string()] =
          Checksum(entry.path().string());
  }
  return sums;
}

std::string Bytes(const std::string& path) {
  auto bytes = zxtest::ReadFile(path);
  if (!bytes)
    throw std::runtime_error("cannot read " + path);
  return *bytes;
}

}  // namespace zxfault

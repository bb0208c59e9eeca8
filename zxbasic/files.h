// Whole files in and out, for zxbasic: an input read whole, an output
// written to a temporary file beside it and renamed over it only once it
// is complete.
#ifndef ZXBASIC_FILES_H_
#define ZXBASIC_FILES_H_

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

// The largest input zxbasic reads: far above any ZX81 program or its text.
inline constexpr std::size_t ZXBASIC_MAX_INPUT = 64u << 20;

// A file as it was read, and which file it is (to refuse it as the output).
struct InputFile {
  std::vector<std::uint8_t> bytes;
  bool has_identity = false;  // false for standard input that is no file
  dev_t device = 0;
  ino_t inode = 0;
};

// Reads the whole file `path` ("-": standard input). A message (without the
// name) when it cannot be read: missing, a folder, unreadable, larger than
// ZXBASIC_MAX_INPUT.
std::variant<InputFile, std::string> ReadInputFile(const std::string& path);

// True when `path` names the file `input` was read from (by any name or
// link).
bool IsSameFile(const std::string& path, const InputFile& input);

// Writes `bytes` as the file `path`: into a new temporary file in the same
// folder, renamed over `path` once everything is written and closed, so
// that `path` is either untouched or complete. A link is followed and its
// target replaced; an existing device or pipe (such as /dev/null) is
// written in place. A new file gets the mode 0666 less the umask, a
// replaced one keeps its mode. A message (without the name) on failure;
// the temporary file is then removed.
std::optional<std::string> WriteOutputFile(const std::string& path,
                                           std::span<const std::uint8_t> bytes);

#endif  // ZXBASIC_FILES_H_

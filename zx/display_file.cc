#include "zx/display_file.h"

#include <string>

namespace zx {
namespace {

// Both machines keep characters at 0..63 and their inverse at 128..191.
bool IsCharacter(std::uint8_t code) {
  return (code & 0x40) == 0;
}

}  // namespace

std::optional<Screen> ReadScreen(const Memory& memory, long d_file, long limit,
                                 Problems& problems) {
  if (!memory.Has(d_file))
    return std::nullopt;
  if (limit > memory.end())
    limit = memory.end();
  Screen screen;
  screen.address = d_file;
  long at = d_file;
  if (memory.At(at) == kDisplayNewline) {
    ++at;
  } else {
    problems.push_back("the display file at " + std::to_string(d_file) +
                       " does not begin with NEWLINE");
  }
  for (int row = 0; row < kScreenRows; ++row) {
    std::vector<std::uint8_t>& codes = screen.rows[row];
    codes.reserve(kScreenColumns);
    long length = 0;
    int odd = 0;
    while (at < limit && memory.At(at) != kDisplayNewline) {
      const std::uint8_t code = memory.At(at);
      if (length < kScreenColumns) {
        if (!IsCharacter(code))
          ++odd;
        codes.push_back(IsCharacter(code) ? code : 0);
      }
      ++length;
      ++at;
    }
    const auto name = [row] { return "display row " + std::to_string(row + 1); };
    if (length > kScreenColumns) {
      problems.push_back(name() + " holds " + std::to_string(length) +
                         " codes; the first 32 are shown");
    }
    if (odd > 0) {
      problems.push_back(
          name() + " holds " + std::to_string(odd) +
          (odd == 1 ? " code that is no character" : " codes that are no characters") +
          ", shown blank");
    }
    if (at >= limit) {
      problems.push_back("the display file ends at " + std::to_string(limit) + " inside row " +
                         std::to_string(row + 1) + " of 24");
      break;
    }
    ++at;  // the row's NEWLINE
    ++screen.rows_read;
  }
  screen.full = screen.rows_read == kScreenRows;
  for (const std::vector<std::uint8_t>& codes : screen.rows) {
    if (codes.size() != kScreenColumns)
      screen.full = false;
  }
  return screen;
}

}  // namespace zx

// ReadArgs, the template parser of the DOS stand-in, with the template and
// the command line both taken from the fuzz bytes: the first byte picks the
// source of the words (the program's argument words, a caller's source line,
// the line read at the "?" prompt, or argument words with the text as
// written beside them), the bytes up to the first line feed are the
// template, the rest is the command line.
#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "platform/dos/dos.h"
#include "platform/dos/quoted_words.h"
#include "testing/test_files.h"

namespace {

using platform::LONG;

// The template's items as the caller sees them: one slot each, and what its
// slot holds once given.
struct Slot {
  bool is_switch = false;
  bool multiple = false;
  bool number = false;
};

std::vector<Slot> Slots(const std::string& tmpl) {
  std::vector<Slot> slots(1);
  for (std::size_t i = 0; i < tmpl.size(); ++i) {
    if (tmpl[i] == ',') {
      slots.emplace_back();
    } else if (tmpl[i] == '/' && i + 1 < tmpl.size()) {
      const char modifier =
          static_cast<char>(std::toupper(static_cast<unsigned char>(tmpl[i + 1])));
      slots.back().is_switch |= modifier == 'S';
      slots.back().multiple |= modifier == 'M';
      slots.back().number |= modifier == 'N';
    }
  }
  return slots;
}

// Reads every value a filled slot points to, so that the sanitizers see a
// pointer that is dangling or a string without its end.
std::size_t Touch(const Slot& slot, LONG value) {
  if (value == 0)
    return 0;
  if (slot.is_switch) {
    FUZZ_CHECK(value == platform::DOSTRUE);
    return 1;
  }
  if (slot.multiple) {
    std::size_t total = 0;
    void** list = reinterpret_cast<void**>(value);
    for (std::size_t k = 0; list[k] != nullptr; ++k)
      total += slot.number ? static_cast<std::size_t>(*static_cast<LONG*>(list[k]) & 1)
                           : std::strlen(static_cast<const char*>(list[k]));
    return total;
  }
  if (slot.number)
    return static_cast<std::size_t>(*reinterpret_cast<LONG*>(value) & 1);
  return std::strlen(reinterpret_cast<const char*>(value));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0)
    return 0;
  const int mode = data[0] % 4;
  const std::string rest = zxfuzz::AsString(data + 1, size - 1);
  const std::size_t line_end = rest.find('\n');
  // The template is a C string: it ends at its first NUL byte.
  std::string tmpl = rest.substr(0, line_end);
  tmpl = tmpl.substr(0, tmpl.find('\0'));
  const std::string command = line_end == std::string::npos ? "" : rest.substr(line_end + 1);

  const std::vector<Slot> slots = Slots(tmpl);
  // Exactly one slot per item, on the heap, so that a write past the last
  // one is caught.
  std::vector<LONG> array(slots.size(), 0);

  zxtest::MemoryInput prompt_in(command);
  zxtest::MemoryOutput prompt_out;
  platform::RDArgs caller;
  platform::RDArgs* given = nullptr;
  if (mode == 0 || mode == 3) {
    // Argument words as main receives them: split at NUL bytes, which no
    // argument word can hold. With mode 3 the first of them is the argument
    // text as written that the shell hands over beside the words.
    std::vector<std::string> words;
    std::size_t from = 0;
    while (from <= command.size() && !command.empty()) {
      const std::size_t to = std::min(command.find('\0', from), command.size());
      words.push_back(command.substr(from, to - from));
      from = to + 1;
    }
    if (mode == 3 && !words.empty()) {
      const std::string written = words.front();
      words.erase(words.begin());
      const std::vector<std::string> plain = words;
      words = platform::WordsAsWritten(written, std::move(words));
      // The words as written stand for the words, or are the words.
      FUZZ_CHECK(words.size() == plain.size());
      bool same_values = true;
      for (std::size_t i = 0; i < words.size(); ++i)
        same_values = same_values && platform::WordValue(words[i]) == plain[i];
      FUZZ_CHECK(words == plain || same_values);
    }
    platform::SetProgramArguments(words);
  } else if (mode == 1) {
    caller.source = command;
    given = &caller;
  } else {
    platform::SetProgramArguments({"?"}, prompt_in.get(), prompt_out.get());
  }

  platform::RDArgs* result = platform::ReadArgs(tmpl.c_str(), array.data(), given);
  if (result == nullptr) {
    FUZZ_CHECK(platform::IoErr() != 0);
    // A failed parse writes no slot.
    FUZZ_CHECK(std::all_of(array.begin(), array.end(), [](LONG v) { return v == 0; }));
  } else {
    FUZZ_CHECK(platform::IoErr() == 0);
    FUZZ_CHECK(given == nullptr || result == given);
    std::size_t touched = 0;
    for (std::size_t i = 0; i < slots.size(); ++i)
      touched += Touch(slots[i], array[i]);
    (void)touched;
  }
  platform::FreeArgs(result);
  platform::SetProgramArguments({});
  return 0;
}

// Any bytes through zxbasic both ways, with the functions its commands use:
//  - as a program's text for make: every error names a line, and a text
//    made without error lists as a text that makes the same image again;
//  - as a memory image of either machine for list: its text makes exactly
//    the same image again;
//  - as the body of one BASIC line: its exact text reads back to the same
//    body, and its typed reading ends without fault.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "zxbasic/file_text.h"
#include "zxbasic/text_form.h"

namespace {

std::optional<std::vector<std::uint8_t>> MakeFrom(std::string_view text, zx::Machine machine,
                                                  bool check_errors) {
  ImageMaker maker(machine, false, std::nullopt);
  std::size_t number = 0;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos)
      break;
    if (!maker.AddLine(++number, text.substr(start, end - start)))
      break;
    start = end + 1;
  }
  auto made = maker.Finish();
  if (check_errors) {
    for (const FileTextError& error : maker.errors())
      FUZZ_CHECK(!error.message.empty() && error.line <= number);
  }
  return made;
}

void CheckLineReadsBack(const BasicLine& line) {
  const auto parsed = ParseBasicLine(ListBasicLine(line));
  FUZZ_CHECK(std::holds_alternative<BasicLine>(parsed));
  FUZZ_CHECK(std::get<BasicLine>(parsed) == line);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::span<const std::uint8_t> bytes(data, size);
  for (const zx::Machine machine : {zx::Machine::kZx81, zx::Machine::kZx80}) {
    if (const auto made = MakeFrom(text, machine, true)) {
      const std::string listed = ListImageText(*made, machine);
      const auto again = MakeFrom(listed, machine, false);
      FUZZ_CHECK(again && *again == *made);
    }
    const std::string listed = ListImageText(bytes, machine);
    const auto again = MakeFrom(listed, machine, false);
    FUZZ_CHECK(again && std::equal(again->begin(), again->end(), bytes.begin(), bytes.end()));
  }
  CheckLineReadsBack({1, std::vector<std::uint8_t>(bytes.begin(), bytes.end())});
  const auto first_line = text.substr(0, text.find('\n'));
  (void)ReadTypedLine(first_line);
  return 0;
}

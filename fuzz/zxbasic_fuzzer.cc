// Any bytes through zxbasic both ways, with the functions its commands use:
//  - as a program's text for make: every error names a line and a column,
//    and a text read without error lists back to itself exactly, as does
//    the program file made from it;
//  - as the body of one BASIC line for list: its text reads back to the
//    same body;
//  - as a program file for list: every line of a well-formed one reads back
//    from its text.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <variant>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "zxbasic/program_image.h"
#include "zxbasic/program_text.h"
#include "zxbasic/text_form.h"

namespace {

void CheckLineReadsBack(const BasicLine& line) {
  const auto parsed = ParseBasicLine(ListBasicLine(line));
  FUZZ_CHECK(std::holds_alternative<BasicLine>(parsed));
  FUZZ_CHECK(std::get<BasicLine>(parsed) == line);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const ProgramText program = ReadProgramText(text);
  for (const ProgramTextError& error : program.errors) {
    FUZZ_CHECK(error.line >= 1 && error.column >= 1);
    FUZZ_CHECK(!error.message.empty());
  }
  if (program.errors.empty()) {
    FUZZ_CHECK(ListProgramText(program.lines) == text);
    const auto image = BuildProgramImage(program.lines, std::nullopt);
    if (const auto* bytes = std::get_if<std::vector<std::uint8_t>>(&image)) {
      const auto lines = ReadProgramLines(*bytes);
      FUZZ_CHECK(std::holds_alternative<std::vector<BasicLine>>(lines));
      FUZZ_CHECK(std::get<std::vector<BasicLine>>(lines) == program.lines);
    }
  }

  const std::span<const std::uint8_t> bytes(data, size);
  CheckLineReadsBack({1, std::vector<std::uint8_t>(bytes.begin(), bytes.end())});

  const auto lines = ReadProgramLines(bytes);
  if (const auto* read = std::get_if<std::vector<BasicLine>>(&lines)) {
    for (const BasicLine& line : *read)
      CheckLineReadsBack(line);
  }
  return 0;
}

// Any bytes as a program file through zxinspect's decoders and writers: the
// first byte picks the format (.P, .81, .p81, .o, .80), the rest is the
// file. The same Inspect, text and JSON writers and screen drawing that the
// program runs on a file it has read, and the same report from only the
// first bytes the program reads of it.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "zxinspect/json_checker.h"
#include "zxinspect/json_report.h"
#include "zxinspect/picture.h"
#include "zxinspect/report.h"
#include "zxinspect/text_report.h"

namespace {

constexpr zxinspect::FileFormat kFormats[] = {
    zxinspect::FileFormat::kZx81P, zxinspect::FileFormat::kZx81_81, zxinspect::FileFormat::kZx81P81,
    zxinspect::FileFormat::kZx80O, zxinspect::FileFormat::kZx80_80};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0)
    return 0;
  const zxinspect::FileFormat format = kFormats[data[0] % 5];
  std::vector<std::uint8_t> bytes(data + 1, data + size);
  const std::size_t file_size = bytes.size();
  // The program reads only the bytes BytesNeeded names: the same report.
  std::vector<std::uint8_t> head = bytes;
  if (const std::optional<std::size_t> needed = zxinspect::BytesNeeded(format, head))
    head.resize(std::min(head.size(), *needed));
  const zxinspect::Report report = zxinspect::Inspect("fuzz", format, std::move(bytes));

  std::string text;
  zxinspect::AppendTextReport(report, text);
  std::string from_head;
  zxinspect::AppendTextReport(zxinspect::Inspect("fuzz", format, std::move(head), file_size),
                              from_head);
  FUZZ_CHECK(from_head == text);
  FUZZ_CHECK(zxfuzz::StartsWith(text, "fuzz: ZX8"));
  FUZZ_CHECK(text.find("\nProblems: ") != std::string::npos);
  FUZZ_CHECK(text.back() == '\n');

  std::string json;
  zxinspect::AppendJsonReport(report, json);
  FUZZ_CHECK(json.back() == '\n' && json.find('\n') == json.size() - 1);
  FUZZ_CHECK(zxinspect::testing::JsonChecker::IsJson(json));

  // Every line lies inside the program area and the file.
  for (const zxinspect::BasicLine& line : report.basic.lines) {
    FUZZ_CHECK(line.address >= report.basic.start);
    FUZZ_CHECK(line.address < report.parts.memory.end());
  }
  if (report.screen) {
    for (const auto& row : report.screen->rows)
      FUZZ_CHECK(row.size() <= zxinspect::kScreenColumns);
    const std::vector<std::uint8_t> pixels =
        zxinspect::DrawScreen(report.machine, *report.screen, 1);
    FUZZ_CHECK(pixels.size() ==
               static_cast<std::size_t>(zxinspect::kScreenWidth * zxinspect::kScreenHeight));
  }
  return 0;
}

// Any bytes as a foreign BASIC text (the first byte picks the notation and,
// with its top bit, the ZX80):
//  - Detect either tells a notation or names two or more candidates;
//  - Translate gives errors with a message each, or lines whose zxbasic
//    text reads back as exactly its codes;
//  - what Write gives for those lines reads back as the same lines and
//    autorun line, in the same notation.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <variant>

#include "fuzz/fuzz_check.h"
#include "zxbasic/notations/notations.h"
#include "zxbasic/text_form.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0)
    return 0;
  const auto all = notations::AllNotations();
  // Skip zxbasic's own notation: it is read by zxbasic itself.
  const notations::Notation notation = all[1 + data[0] % (all.size() - 1)];
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);

  const notations::Detection detection = notations::Detect("input.bas", text);
  FUZZ_CHECK(detection.notation.has_value() != (detection.candidates.size() >= 2));

  // The top bit of the first byte reads the text as a ZX80 listing.
  if ((data[0] & 0x80) != 0) {
    const notations::Translated zx80 =
        notations::Translate(notation, text, notations::Machine::kZx80);
    for (const notations::Diagnostic& error : zx80.errors)
      FUZZ_CHECK(!error.message.empty());
    FUZZ_CHECK(zx80.errors.empty() || zx80.program.empty());
    return 0;
  }
  const notations::Translated translated = notations::Translate(notation, text);
  for (const notations::Diagnostic& error : translated.errors)
    FUZZ_CHECK(!error.message.empty());
  if (!translated.errors.empty()) {
    FUZZ_CHECK(translated.lines.empty() && translated.program.empty());
    return 0;
  }
  std::size_t start = 0;
  for (const notations::Line& line : translated.program) {
    const std::size_t end = translated.lines.find('\n', start);
    FUZZ_CHECK(end != std::string_view::npos);
    const auto parsed =
        ParseBasicLine(std::string_view(translated.lines).substr(start, end - start));
    FUZZ_CHECK(std::holds_alternative<BasicLine>(parsed));
    FUZZ_CHECK(std::get<BasicLine>(parsed).number == line.number);
    FUZZ_CHECK(std::get<BasicLine>(parsed).body == line.body);
    start = end + 1;
  }
  FUZZ_CHECK(start == translated.lines.size());

  const notations::Written written =
      notations::Write(notation, translated.program, translated.autorun);
  if (written.errors.empty()) {
    const notations::Translated back = notations::Translate(notation, written.text);
    FUZZ_CHECK(back.errors.empty());
    FUZZ_CHECK(back.program == translated.program);
    FUZZ_CHECK(back.autorun == translated.autorun);
  } else {
    FUZZ_CHECK(written.text.empty());
  }
  return 0;
}

// The round trip of a path from Caddywick to the started program: any byte
// string used as a path (one or two of them, split where the second byte
// says) goes into each of Caddywick's command templates through
// BuildCommandLine, the shell's ParseCommandLine takes the line apart, and
// the words must be the same paths again; the programs that parse their
// words with ReadArgs (the viewer, the converter) must read the same paths
// from them.
#include <cstddef>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "caddywick/caddywick.h"
#include "fuzz/fuzz_check.h"
#include "multiview/run.h"
#include "platform/dos/dos.h"
#include "platform/shell/command_line.h"
#include "tamsel/run.h"

namespace {

// One of Caddywick's command templates: every one takes two paths. The
// tools take them one after the other, before their fixed words, with their
// console on the null device; the viewer takes the file first and its title
// (the second path) last, behind its fixed words.
struct Template {
  const char* text;
  const char* command;
  bool viewer;
  std::vector<std::string> fixed_words;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2)
    return 0;
  static const Template templates[] = {
      {ZX80_LIST_TEMPLATE, "Varrick", false, {}},
      {ZX81_LIST_TEMPLATE, "Quenby", false, {}},
      {VIEWER_TEMPLATE,
       "SYS:Utilities/MultiView",
       true,
       {"FONTNAME", "Spectrum", "FONTSIZE", "8", "TITLE"}},
      {P_TO_81_TEMPLATE, "Tamsel", false, {"P"}},
      {FROM_81_TO_P_TEMPLATE, "Tamsel", false, {"81"}},
  };
  const Template& t = templates[data[0] % 5];
  // Paths are C strings in Caddywick's buffers: no NUL byte.
  std::string bytes(reinterpret_cast<const char*>(data + 2), size - 2);
  bytes = bytes.substr(0, bytes.find('\0'));
  const std::size_t split = bytes.empty() ? 0 : data[1] % (bytes.size() + 1);
  const std::string first = bytes.substr(0, split);
  const std::string second = bytes.substr(split);

  const auto line = BuildCommandLine(t.text, first, second);
  const std::size_t escaped =
      platform::EscapeQuotedText(first).size() + platform::EscapeQuotedText(second).size();
  const std::size_t expected = std::string_view(t.text).size() - 4 + escaped;
  // A line too long for the command buffer is never built, any other always.
  FUZZ_CHECK(line.has_value() == (expected <= CADDYWICK_BUFFER_SIZE));
  if (!line)
    return 0;
  FUZZ_CHECK(line->size() == expected);

  const platform::ParseResult parsed = platform::ParseCommandLine(*line);
  FUZZ_CHECK(parsed.ok());
  FUZZ_CHECK(parsed.command.command == t.command);
  std::vector<std::string> words = {first};
  if (!t.viewer)
    words.push_back(second);
  words.insert(words.end(), t.fixed_words.begin(), t.fixed_words.end());
  if (t.viewer)
    words.push_back(second);
  FUZZ_CHECK(parsed.command.arguments == words);
  FUZZ_CHECK(!parsed.command.input);
  if (!t.viewer) {
    // The tools' console goes to the null device, never to a path.
    FUZZ_CHECK(parsed.command.output && parsed.command.output->target == "NIL:");
  } else {
    FUZZ_CHECK(!parsed.command.output);
  }

  // The programs that read their words with ReadArgs, given the words as
  // written that main takes from the shell's text beside the argument words,
  // read the same paths: a quoted path stays a value even when it equals a
  // keyword ("P").
  const std::vector<std::string>& argv = parsed.command.arguments;
  FUZZ_CHECK(parsed.written_arguments.size() == argv.size());
  const std::vector<std::string> as_written =
      platform::WordsAsWritten(platform::WrittenArgumentText(parsed), argv);
  FUZZ_CHECK(as_written == parsed.written_arguments);
  if (t.viewer) {
    const auto viewer = multiview::ParseViewerArguments(as_written, nullptr, nullptr);
    FUZZ_CHECK(std::holds_alternative<multiview::ViewerArguments>(viewer));
    const auto& arguments = std::get<multiview::ViewerArguments>(viewer);
    FUZZ_CHECK(arguments.file == first);
    FUZZ_CHECK(arguments.has_title && arguments.title == second);
    FUZZ_CHECK(arguments.font == multiview::ViewerFont::kSpectrum && arguments.font_size == 8);
  } else if (std::string_view(t.command) == "Tamsel") {
    platform::SetProgramArguments(as_written);
    platform::LONG slots[kSlotCount] = {};
    platform::RDArgs* args = platform::ReadArgs(TAMSEL_TEMPLATE, slots, nullptr);
    FUZZ_CHECK(args != nullptr);
    FUZZ_CHECK(first == reinterpret_cast<const char*>(slots[kSlotInfile]));
    FUZZ_CHECK(second == reinterpret_cast<const char*>(slots[kSlotOutfile]));
    FUZZ_CHECK((slots[kSlotP] != 0) == (t.fixed_words[0] == "P"));
    FUZZ_CHECK((slots[kSlot81] != 0) == (t.fixed_words[0] == "81"));
    FUZZ_CHECK(slots[kSlotChecksum] == 0);
    platform::FreeArgs(args);
  }
  platform::SetProgramArguments({});
  return 0;
}

// The command-line interpreter behind SystemTagList: any bytes as a command
// line through ParseCommandLine, and any bytes as a path through the quoted
// word's escape and back; and the path calls Caddywick joins and shows a
// requester's drawer and file with (AddPart, FilePart), the bytes split into
// the two where the first line feed is.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "fuzz/fuzz_check.h"
#include "platform/dos/dos.h"
#include "platform/shell/command_line.h"
#include "platform/shell/dos_calls.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes = zxfuzz::AsString(data, size);

  const platform::ParseResult parsed = platform::ParseCommandLine(bytes);
  FUZZ_CHECK(platform::ParseErrorText(parsed.error) != nullptr);
  if (parsed.ok()) {
    const platform::ParsedCommand& command = parsed.command;
    if (command.command.empty()) {
      // Only a line without any word has no command.
      FUZZ_CHECK(command.arguments.empty() && !command.input && !command.output);
    }
    if (command.input) {
      FUZZ_CHECK(command.input->kind == platform::RedirectionKind::kInput);
      FUZZ_CHECK(!command.input->target.empty());
    }
    if (command.output) {
      FUZZ_CHECK(command.output->kind != platform::RedirectionKind::kInput);
      FUZZ_CHECK(!command.output->target.empty());
    }
    // The argument text as the shell hands it to a program, split again as
    // main splits it for ReadArgs, gives the same words as written, and each
    // stands for its argument.
    FUZZ_CHECK(parsed.written_arguments.size() == command.arguments.size());
    FUZZ_CHECK(platform::WordsAsWritten(platform::WrittenArgumentText(parsed), command.arguments) ==
               parsed.written_arguments);
    for (std::size_t i = 0; i < command.arguments.size(); ++i)
      FUZZ_CHECK(platform::WordValue(parsed.written_arguments[i]) == command.arguments[i]);
    // Taking the line apart never makes it longer.
    std::size_t words = command.command.size();
    for (const std::string& argument : command.arguments)
      words += argument.size();
    FUZZ_CHECK(words <= bytes.size());
  }

  // The same bytes as a path: escaped, quoted and parsed back they are the
  // one argument, whatever they hold.
  const std::string escaped = platform::EscapeQuotedText(bytes);
  FUZZ_CHECK(escaped.size() <= 2 * bytes.size());
  const auto unescaped = platform::UnescapeQuotedText(escaped);
  FUZZ_CHECK(unescaped && *unescaped == bytes);
  const platform::ParseResult back = platform::ParseCommandLine("Tool \"" + escaped + "\"");
  FUZZ_CHECK(back.ok());
  FUZZ_CHECK(back.command.command == "Tool");
  FUZZ_CHECK(back.command.arguments.size() == 1 && back.command.arguments[0] == bytes);
  // And as a quoted redirection target they are the file's name, whatever
  // they begin with.
  if (!bytes.empty()) {
    const platform::ParseResult to = platform::ParseCommandLine("Tool >\"" + escaped + "\"");
    FUZZ_CHECK(to.ok() && to.command.output && to.command.output->target == bytes);
  }
  // The text between a quoted word's quotes, if it decodes at all, escapes
  // back to something that decodes the same.
  if (const auto decoded = platform::UnescapeQuotedText(bytes)) {
    FUZZ_CHECK(platform::UnescapeQuotedText(platform::EscapeQuotedText(*decoded)) == decoded);
  }

  // A drawer and a file joined in a buffer of the size Caddywick gives,
  // exactly that large so that a write past it is caught.
  constexpr std::size_t kSize = 1024;
  const std::size_t cut = bytes.find('\n');
  std::string drawer = bytes.substr(0, cut);
  std::string file = cut == std::string::npos ? "" : bytes.substr(cut + 1);
  drawer = drawer.substr(0, drawer.find('\0')).substr(0, kSize - 1);
  file = file.substr(0, file.find('\0'));
  std::unique_ptr<char[]> buffer(new char[kSize]);
  std::memcpy(buffer.get(), drawer.c_str(), drawer.size() + 1);
  const bool joined = platform::AddPart(buffer.get(), file.c_str(), kSize);
  const std::string path(buffer.get());
  if (joined) {
    FUZZ_CHECK(path.size() < kSize);
    FUZZ_CHECK(path.starts_with(drawer) && path.ends_with(file));
    FUZZ_CHECK(path.size() - drawer.size() - file.size() <= 1);
  } else {
    FUZZ_CHECK(path == drawer);
  }
  const char* part = platform::FilePart(buffer.get());
  FUZZ_CHECK(part >= buffer.get() && part <= buffer.get() + path.size());
  const std::string_view last(part);
  FUZZ_CHECK(last.find('/') == std::string_view::npos && last.find(':') == std::string_view::npos);
  return 0;
}

#include "cli/cli.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace cli {
namespace {

// Writes all of `text` to standard output; false when any of it could not
// be written.
bool WriteOut(std::string_view text) {
  // The flush matters: fwrite may only fill the buffer, so a full disk can first show up here.
  return std::fwrite(text.data(), 1, text.size(), stdout) == text.size() &&
         std::fflush(stdout) == 0;
}

bool IsControl(char32_t code) {
  return code < 0x20 || (code >= 0x7F && code <= 0x9F);
}

// Which of the descriptors 0, 1 and 2 GuardStandardDescriptors found closed.
bool was_closed[3] = {false, false, false};

}  // namespace

void GuardStandardDescriptors() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) >= 0 || errno != EBADF)
      continue;
    was_closed[fd] = true;
    const int opened = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    // The lowest free descriptor is `fd` itself; anything else is closed
    // again (a process without /dev/null goes on as it would have).
    if (opened >= 0 && opened != fd)
      close(opened);
  }
}

bool StandardInputWasClosed() {
  return was_closed[0];
}

bool StandardOutputWasClosed() {
  return was_closed[1];
}

bool StandardErrorWasClosed() {
  return was_closed[2];
}

std::string VersionText(std::string_view program_version) {
  return std::string(program_version) + ", " + kSuiteVersion + "\n";
}

std::optional<int> AnswerHelpOrVersion(const std::vector<std::string>& args, std::string_view usage,
                                       std::string_view version) {
  if (args.size() != 1)
    return std::nullopt;
  std::string text;
  if (args[0] == "--help" || args[0] == "-h") {
    text = usage;
    if (text.empty() || text.back() != '\n')
      text += '\n';
  } else if (args[0] == "--version") {
    text = VersionText(version);
  } else {
    return std::nullopt;
  }
  if (!WriteOut(text)) {
    std::fputs("cannot write to standard output\n", stderr);
    return 1;
  }
  return 0;
}

// Case and hyphens are ignored: "en_US.UTF-8@euro" yields "UTF-8", which folds to "utf8".
bool IsUtf8LocaleName(std::string_view name) {
  // The character set follows the '.', up to an '@' modifier.
  const std::size_t dot = name.find('.');
  if (dot == std::string_view::npos)
    return false;
  std::string_view charset = name.substr(dot + 1);
  charset = charset.substr(0, charset.find('@'));
  std::string folded;
  for (char c : charset) {
    if (c != '-')
      folded += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  }
  return folded == "utf8";
}

Terminal::Terminal(int fd) : terminal_(isatty(fd) == 1), utf8_(false) {
  if (!terminal_)
    return;
  for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(variable);
    // An empty variable counts as unset. The first non-empty one decides alone, so LC_ALL=C
    // overrides LANG=en_US.UTF-8.
    if (value != nullptr && *value != '\0') {
      utf8_ = IsUtf8LocaleName(value);
      break;
    }
  }
}

std::string Terminal::Text(std::string_view latin1) const {
  if (terminal_ && utf8_)
    return Latin1ToUtf8(latin1);
  return std::string(latin1);
}

// Pipes and files get the exact bytes; masking with '?' is for terminals only.
std::string Terminal::Name(std::string_view name) const {
  if (!terminal_)
    return std::string(name);
  std::string shown;
  shown.reserve(name.size());
  if (!utf8_) {
    // Without the unsigned cast, a negative char would become a huge code and slip past IsControl.
    for (char c : name)
      shown += IsControl(static_cast<unsigned char>(c)) ? '?' : c;
    return shown;
  }
  while (!name.empty()) {
    char32_t code = 0;
    const std::size_t length = Utf8SequenceLength(name, code);
    if (length == 0 || IsControl(code)) {
      shown += '?';
      // A malformed sequence costs one byte, so decoding can resume at the next; a valid control
      // such as C2 85 becomes a single '?'.
      name.remove_prefix(length == 0 ? 1 : length);
    } else {
      shown.append(name.substr(0, length));
      name.remove_prefix(length);
    }
  }
  return shown;
}

std::string Terminal::Message(std::string_view before, std::string_view name,
                              std::string_view after) const {
  return Text(before) + Name(name) + Text(after);
}

// Returns 0 for empty or malformed input, when `code` may hold a partial value, so check the
// length first.
std::size_t Utf8SequenceLength(std::string_view text, char32_t& code) {
  if (text.empty())
    return 0;
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char first = byte(0);
  std::size_t length;
  char32_t minimum;
  if (first < 0x80) {
    code = first;
    return 1;
  } else if ((first & 0xE0) == 0xC0) {
    length = 2, code = first & 0x1F, minimum = 0x80;
  } else if ((first & 0xF0) == 0xE0) {
    length = 3, code = first & 0x0F, minimum = 0x800;
  } else if ((first & 0xF8) == 0xF0) {
    length = 4, code = first & 0x07, minimum = 0x10000;
  } else {
    return 0;
  }
  if (text.size() < length)
    return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80)
      return 0;
    code = (code << 6) | (byte(i) & 0x3F);
  }
  // Rejects overlong forms, surrogates and values beyond Unicode: C0 AF decodes to 0x2F, below the
  // two-byte minimum 0x80.
  if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
    return 0;
  return length;
}

std::string Latin1ToUtf8(std::string_view latin1) {
  std::string utf8;
  utf8.reserve(latin1.size() + latin1.size() / 8);
  for (char c : latin1) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80) {
      utf8 += c;
    } else {
      // Two bytes suffice for Latin-1: 0xE9 becomes C3 A9.
      utf8 += static_cast<char>(0xC0 | (byte >> 6));
      utf8 += static_cast<char>(0x80 | (byte & 0x3F));
    }
  }
  return utf8;
}

}  // namespace cli

#include "cli/console.h"

#include <unistd.h>

#include <string>

namespace cli {
namespace {

bool Put(std::FILE* stream, const std::string& text) {
  return std::fwrite(text.data(), 1, text.size(), stream) == text.size();
}

}  // namespace

Console Console::Standard() {
  return Console{stdout, stderr, Terminal(STDOUT_FILENO), Terminal(STDERR_FILENO)};
}

Console Console::Plain(std::FILE* out, std::FILE* err) {
  return Console{out, err, Terminal::NotATerminal(), Terminal::NotATerminal()};
}

bool Console::Out(std::string_view latin1) const {
  return Put(out, out_terminal.Text(latin1));
}

bool Console::Error(std::string_view before, std::string_view name, std::string_view after) const {
  return Put(err, err_terminal.Message(before, name, after));
}

}  // namespace cli

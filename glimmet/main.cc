#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "glimmet/listing.h"
#include "listing/console.h"
#include "listing/stdio_stream.h"

namespace {

// Standard output that was closed when the program started: the listing has
// nowhere to go, and every write to it fails.
class ClosedOutput : public listing::ByteSink {
 public:
  bool Write(const char*, std::size_t) override { return false; }
};

}  // namespace

int main(int argc, char** argv) {
  cli::GuardStandardDescriptors();
  // Closed at the start: the guard has put /dev/null in its place.
  const bool stdout_closed = cli::StandardOutputWasClosed();
  // Unbuffered: the listing goes out in large blocks of its own, and a
  // failed write shows at once.
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (const auto answered = cli::AnswerHelpOrVersion(args, GLIMMET_USAGE, GLIMMET_VERSION))
    return *answered;
  listing::StdioStream standard_output(stdout);
  listing::StdioStream standard_error(stderr);
  ClosedOutput closed;
  const GlimmetOutput out = {
      .sink = stdout_closed ? static_cast<listing::ByteSink&>(closed) : standard_output,
      .descriptor = STDOUT_FILENO,
      .terminal = cli::Terminal(STDOUT_FILENO),
  };
  listing::Console err(standard_error, cli::Terminal(STDERR_FILENO));
  return RunGlimmet(args, out, err);
}

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "multiview/run.h"
#include "platform/dos/dos.h"

namespace {

// A stream every write to which fails as one to a closed descriptor does
// (EBADF): standard output that was closed when the program started, so that
// the listing that has nowhere to go is reported, not taken for shown.
ssize_t RefuseWrite(void*, const char*, std::size_t) {
  errno = EBADF;
  return -1;
}

struct CloseStream {
  void operator()(std::FILE* stream) const { std::fclose(stream); }
};

}  // namespace

int main(int argc, char** argv) {
  cli::GuardStandardDescriptors();
  // Closed at the start: the guard has put /dev/null in its place.
  const bool stdout_closed = cli::StandardOutputWasClosed();
  std::vector<std::string> words(argv + 1, argv + argc);
  if (const auto answered = cli::AnswerHelpOrVersion(words, multiview::MULTIVIEW_USAGE,
                                                     multiview::MULTIVIEW_VERSION)) {
    return *answered;
  }
  std::unique_ptr<std::FILE, CloseStream> closed_output;
  if (stdout_closed) {
    cookie_io_functions_t refuse{};
    refuse.write = RefuseWrite;
    closed_output.reset(fopencookie(nullptr, "w", refuse));
  }
  // The argument words as the platform's shell wrote them, quotes kept.
  words = platform::TakeArgumentWords(argc, argv);
  return multiview::RunMultiview(words, stdin, closed_output ? closed_output.get() : stdout, stderr,
                                 multiview::ViewerMode::kAuto);
}

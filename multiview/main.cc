#include <cstdio>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "multiview/run.h"
#include "platform/dos/dos.h"

int main(int argc, char** argv) {
  cli::GuardStandardDescriptors();
  std::vector<std::string> words(argv + 1, argv + argc);
  if (const auto answered = cli::AnswerHelpOrVersion(words, multiview::MULTIVIEW_USAGE,
                                                     multiview::MULTIVIEW_VERSION)) {
    return *answered;
  }
  // The argument words as the platform's shell wrote them, quotes kept.
  words = platform::TakeArgumentWords(argc, argv);
  return multiview::RunMultiview(words, stdin, stdout, stderr, multiview::ViewerMode::kAuto);
}

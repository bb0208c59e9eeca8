#include <cstdio>
#include <string>
#include <vector>

#include "platform/dos/dos.h"
#include "platform/multiview/run.h"

int main(int argc, char** argv) {
  // The argument text as the platform's shell wrote it, quotes included.
  platform::TakeWrittenArguments();
  std::vector<std::string> words(argv + 1, argv + argc);
  return platform::RunMultiview(words, stdin, stdout, stderr, platform::ViewerMode::kAuto);
}

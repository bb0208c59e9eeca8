#include <cstdio>
#include <string>
#include <vector>

#include "multiview/run.h"
#include "platform/dos/dos.h"

int main(int argc, char** argv) {
  // The argument text as the platform's shell wrote it, quotes included.
  platform::TakeWrittenArguments();
  std::vector<std::string> words(argv + 1, argv + argc);
  return multiview::RunMultiview(words, stdin, stdout, stderr, multiview::ViewerMode::kAuto);
}

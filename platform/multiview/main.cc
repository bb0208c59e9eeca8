#include <cstdio>
#include <string>
#include <vector>

#include "platform/multiview/run.h"

int main(int argc, char** argv) {
  std::vector<std::string> words(argv + 1, argv + argc);
  return platform::RunMultiview(words, stdin, stdout, stderr, platform::ViewerMode::kAuto);
}

// The example programs bundled in examples/, built from line descriptions.
#ifndef TESTING_EXAMPLES_H_
#define TESTING_EXAMPLES_H_

#include <string>
#include <vector>

#include "testing/zx81_builder.h"

namespace zxtest {

struct ExampleFile {
  std::string name;  // file name inside examples/
  Bytes bytes;
};

// The ZX81 example, examples/frog.p: keywords, numbers with their hidden
// form, an inverse word, block graphics, a REM line and a line numbered
// 10000.
Bytes FrogProgram();

// Every bundled example.
std::vector<ExampleFile> ExampleFiles();

}  // namespace zxtest

#endif  // TESTING_EXAMPLES_H_

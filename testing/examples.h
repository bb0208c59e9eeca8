// The example programs bundled in examples/, built from line descriptions.
#ifndef TESTING_EXAMPLES_H_
#define TESTING_EXAMPLES_H_

#include <string>
#include <vector>

#include "testing/zx80_builder.h"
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

// The ZX80 example, examples/frog.o: keywords and operator tokens, numbers
// with their 3 skipped bytes (one holding an end code), an inverse word,
// block graphics, the pound sign, a REM line and a line numbered 10000.
Bytes FrogZx80Program();

// Every bundled example.
std::vector<ExampleFile> ExampleFiles();

}  // namespace zxtest

#endif  // TESTING_EXAMPLES_H_

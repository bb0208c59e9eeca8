// How the format layer tells of malformed input: an exception saying what
// was expected and at which address, where a read cannot go on, and a list
// of problems, where a walk goes on past the damage.
#ifndef ZX_FORMAT_ERROR_H_
#define ZX_FORMAT_ERROR_H_

#include <stdexcept>
#include <string>
#include <vector>

namespace zx {

// Malformed input: what was expected, and where (an address, or -1 when
// none applies).
class FormatError : public std::runtime_error {
 public:
  FormatError(std::string what, long address = -1);
  long address() const;

 private:
  long address_;
};

// What is wrong with a file, one sentence each, in the order found. A
// walker that finds damage names it here and goes on with what it can read.
using Problems = std::vector<std::string>;

}  // namespace zx

#endif  // ZX_FORMAT_ERROR_H_

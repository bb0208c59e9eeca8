// The one error of the format layer: malformed input, saying what was
// expected and at which address.
#ifndef ZX_FORMAT_ERROR_H_
#define ZX_FORMAT_ERROR_H_

#include <stdexcept>
#include <string>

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

}  // namespace zx

#endif  // ZX_FORMAT_ERROR_H_

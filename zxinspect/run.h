// zxinspect from the command line to the return code: the options, reading
// each file, the report in text or JSON, the screen as a PNG.
#ifndef ZXINSPECT_RUN_H_
#define ZXINSPECT_RUN_H_

#include <cstddef>
#include <string>
#include <vector>

#include "cli/console.h"

namespace zxinspect {

// Return codes.
inline constexpr int kExitRead = 0;        // every file was read (and the PNG written)
inline constexpr int kExitNotRead = 1;     // a file could not be read, or an output not written
inline constexpr int kExitBadOptions = 2;  // the options or arguments are wrong

// The largest file read: far more than either machine's memory holds.
inline constexpr std::size_t kMaxFileSize = 1 << 20;

// The text of --help.
extern const char kUsage[];
// The text of --version, before the suite's name.
extern const char kVersion[];

// The whole program: `args` are the arguments after the program name. The
// reports go to console.out, the messages to console.err, each shown as its
// terminal shows text. `out_closed`: the program was started with its
// standard output closed (console.out then leads nowhere), so it writes
// nothing and fails.
int RunZxinspect(const std::vector<std::string>& args, const cli::Console& console,
                 bool out_closed = false);

}  // namespace zxinspect

#endif  // ZXINSPECT_RUN_H_

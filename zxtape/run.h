// zxtape from the command line to the return code: programs to the signal
// SAVE sends (a WAV, a TZX tape image, or the sound card), and recordings
// or TZX files back to programs.
#ifndef ZXTAPE_RUN_H_
#define ZXTAPE_RUN_H_

#include <cstddef>
#include <string>
#include <vector>

#include "cli/console.h"

namespace zxtape {

// Return codes.
inline constexpr int kExitWhole = 0;     // every program whole (and written)
inline constexpr int kExitDamaged = 1;   // a program damaged, none found, or a file error
inline constexpr int kExitBadUsage = 2;  // the command, options or arguments are wrong

// The largest program file read, and the largest TZX file.
inline constexpr std::size_t kMaxProgramFileSize = 1 << 17;
inline constexpr std::size_t kMaxTzxFileSize = 1 << 24;

// The text of --help, and of --version before the suite's name.
extern const char kUsage[];
extern const char kVersion[];

// The whole program: `args` are the arguments after the program name. The
// reports go to console.out, the messages (and, on a terminal, the time
// left and the progress) to console.err.
int RunZxtape(const std::vector<std::string>& args, const cli::Console& console);

}  // namespace zxtape

#endif  // ZXTAPE_RUN_H_

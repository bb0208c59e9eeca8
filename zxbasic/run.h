// The zxbasic command line: list a ZX81 program as text, make one from
// text.
#ifndef ZXBASIC_RUN_H_
#define ZXBASIC_RUN_H_

#include <cstdio>
#include <string>
#include <vector>

#include "cli/cli.h"

inline constexpr char ZXBASIC_VERSION[] = "zxbasic 1.0";

inline constexpr char ZXBASIC_USAGE[] =
    "Usage: zxbasic list FILE.p [-o FILE.bas]\n"
    "       zxbasic make FILE.bas [-o FILE.p] [--autorun LINE]\n"
    "ZX81 BASIC as editable UTF-8 text, and back, exactly.\n"
    "\n"
    "  list  write the BASIC lines of the ZX81 program FILE.p (or .81, .p81) as\n"
    "        text: to standard output, or to FILE.bas with -o\n"
    "  make  make a loadable ZX81 program from the text FILE.bas: FILE.p, or the\n"
    "        file named with -o\n"
    "\n"
    "  -o, --output=FILE    write FILE ('-' is standard output)\n"
    "      --autorun=LINE   make: the program runs from line LINE once loaded\n"
    "  -h, --help           show this help and end\n"
    "      --version        show the version and end\n"
    "\n"
    "A FILE of '-' is standard input. Exit status: 0 done; 1 an error in the input,\n"
    "or a file that cannot be read or written; 2 bad options.\n"
    "See zxbasic(1) for the text's escapes.\n";

// Where the program writes: standard output and error, and what they are.
struct ZxbasicConsole {
  std::FILE* out = stdout;
  std::FILE* err = stderr;
  bool out_is_terminal = false;
  cli::Terminal err_terminal = cli::Terminal::NotATerminal();
};

// Runs zxbasic with `args` (without the program name); returns the exit
// status: 0 done, 1 an error in the input or a file that cannot be read or
// written (the output is then left as it was), 2 bad options.
int RunZxbasic(const std::vector<std::string>& args, const ZxbasicConsole& console);

#endif  // ZXBASIC_RUN_H_

// The zxbasic command line: list a ZX81 or ZX80 program file as text, make
// one from text.
#ifndef ZXBASIC_RUN_H_
#define ZXBASIC_RUN_H_

#include <cstdio>
#include <string>
#include <vector>

#include "cli/cli.h"

inline constexpr char ZXBASIC_VERSION[] = "zxbasic 1.0";

inline constexpr char ZXBASIC_USAGE[] =
    "Usage: zxbasic list FILE.p [-o FILE.bas]\n"
    "       zxbasic make FILE.bas [-o FILE.p] [--force] [--autorun LINE]\n"
    "       (both: [--machine zx81|zx80] [--notation NAME]; make: [--name NAME]\n"
    "       [--allow-full])\n"
    "ZX81 and ZX80 programs as editable UTF-8 text, and back, exactly.\n"
    "\n"
    "  list  write the whole program file FILE.p (or .81, .p81, .o, .80) as text:\n"
    "        to standard output, or to FILE.bas with -o\n"
    "  make  make the program file from the text FILE.bas: FILE.p (FILE.o with\n"
    "        --machine zx80) when no such file exists, or the file named with -o\n"
    "\n"
    "  -o, --output=FILE    write FILE, replacing it ('-' is standard output)\n"
    "  -f, --force          make: replace FILE.p when it exists\n"
    "      --autorun=LINE   make: the program runs from line LINE once loaded\n"
    "      --name=NAME      make: the tape name of a .p81 output\n"
    "      --allow-full     make: a program that leaves less room than it needs\n"
    "                       to load and run on a 16K ZX81 is made, with a warning\n"
    "      --machine=M      zx81 or zx80, when the file's name does not tell\n"
    "      --notation=NAME  the text's notation: zxbasic, zxtext2p, t2p, zmakebas,\n"
    "                       zx81tape, bastop, b81, magazine\n"
    "  -h, --help           show this help and end\n"
    "      --version        show the version and end\n"
    "\n"
    "A FILE of '-' is standard input. Exit status: 0 done; 1 an error in the input,\n"
    "or a file that cannot be read or written; 2 bad options.\n"
    "See zxbasic(1) for the text's sections and escapes.\n";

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

// Tamsel: the snapshot converter's run, from the command line to the return
// code.
#ifndef TAMSEL_RUN_H_
#define TAMSEL_RUN_H_

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "cli/cli.h"

// Return codes of the run: 0 after a conversion, RETURN_ERROR (10) after
// every failure (usage, a file that cannot be opened, no memory, a read or
// write error).
inline constexpr int TAMSEL_OK = 0;
inline constexpr int TAMSEL_FAILURE = 10;

// The argument template and the slots it fills, in order.
inline constexpr char TAMSEL_TEMPLATE[] = "INFILE/A,OUTFILE/A,P/S,81/S,CHECKSUM/S";
enum TamselSlot { kSlotInfile, kSlotOutfile, kSlotP, kSlot81, kSlotChecksum, kSlotCount };

// The direction of a conversion.
enum class Direction {
  kPTo81,  // the input is a .P file: drop its trailer byte
  k81ToP,  // the input is a .81 file: add a trailer byte
};

// The switches given on the command line.
struct TamselSwitches {
  bool p = false;
  bool eighty_one = false;
  bool checksum = false;
};

// A copy of the last two characters of `input_name` (the whole name when it
// is shorter), with a to z turned into A to Z and nothing else changed.
std::string InputExtension(std::string_view input_name);

// The direction, by the first rule that fits: 81 gives .81 to .P; CHECKSUM
// gives .81 to .P (with the checksum as trailer); P gives .P to .81; an
// input name ending in ".P" or ".p" gives .P to .81; anything else .81 to .P.
Direction ChooseDirection(const TamselSwitches& switches, std::string_view input_name);

// The usage text of --help, and the version text of --version.
inline constexpr char TAMSEL_HELP[] =
    "Usage: Tamsel <input file> <output file> [P|81] [CHECKSUM]\n\n"
    "Tamsel converts based on the input file extension.\n"
    "Specify the input format using the optional P or 81 switch.\n"
    "CHECKSUM converts .81 to .P with the XOR of the image as the trailer byte.\n"
    "Template: INFILE/A,OUTFILE/A,P/S,81/S,CHECKSUM/S\n";
inline constexpr char TAMSEL_VERSION[] = "Tamsel 1.0";

// The whole program (after main has answered --help and --version). `args`
// are the command-line words after the program name; `in` is read only for
// the lone "?" prompt; every message goes to `console`, as `terminal` shows
// it, and is flushed at once. Returns TAMSEL_OK after a "Created" message
// and TAMSEL_FAILURE otherwise. An output is created or replaced only by a
// complete conversion (see cli/output_file.h), and an input file is
// never changed.
int RunTamsel(const std::vector<std::string>& args, std::FILE* in, std::FILE* console,
              const cli::Terminal& terminal = cli::Terminal::NotATerminal());

#endif  // TAMSEL_RUN_H_

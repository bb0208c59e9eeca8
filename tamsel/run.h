// Tamsel: the snapshot converter's run, from the command line to the return
// code.
#ifndef TAMSEL_RUN_H_
#define TAMSEL_RUN_H_

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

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

// The whole program. `args` are the command-line words after the program
// name; `in` is read only for the lone "?" prompt; every message goes to
// `console` and is flushed at once. Returns TAMSEL_OK after a "Created"
// message and TAMSEL_FAILURE otherwise. An output file exists afterwards only
// when the conversion was complete (a partial regular output file is
// deleted), and an input file is never changed.
int RunTamsel(const std::vector<std::string>& args, std::FILE* in, std::FILE* console);

#endif  // TAMSEL_RUN_H_

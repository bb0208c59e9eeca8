// Varrick: the ZX80 listing run, from the command line to the return code.
#ifndef VARRICK_LISTING_H_
#define VARRICK_LISTING_H_

#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "zx80/program.h"

// Return codes of the run.
inline constexpr int VARRICK_OK = 0;
inline constexpr int VARRICK_FAILURE = 1;

// The version string the platform's version command finds in the program.
extern const char VARRICK_VERSION_STRING[];

// Walks the program area of a ZX80 program whose system-variable block has
// already been read from `in`, writing one listing line per program line
// into `out`: the line start "\n%4d " and the display text of every code.
// The address counter starts at 16424; a line number is written (and counts
// 2 bytes) only while the counter is below D_FILE, and the walk stops when
// the counter is no longer below VARS - 1, so the last line's end code is
// never read. The mark 126 drops the 3 bytes behind it unseen. The walk also
// ends as soon as a line number, a code or the skipped bytes cannot be read
// whole; a line number cut short writes no line start.
void WalkZx80Program(std::FILE* in, std::FILE* out, const Zx80SystemVariables& vars);

// Writes the whole listing file for the input `in` named `input_name`:
// banners, file line, the seven variable lines, then the walk and the end
// marker, or the invalid-in-file text and the end marker when the validity
// test fails. Returns whether the program passed the validity test.
bool WriteZx80Listing(std::FILE* in, std::FILE* out, const std::string& input_name);

// The whole program: `args` are the command-line arguments after the program
// name; console texts go to `console`. Returns VARRICK_OK after a complete
// listing and VARRICK_FAILURE after a usage error, a file that cannot be
// opened (a folder counts as one, and so does an output that is the input
// file itself), an invalid program or an output that could not be written.
int RunVarrick(const std::vector<std::string>& args, std::ostream& console);

#endif  // VARRICK_LISTING_H_

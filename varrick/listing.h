// Varrick: the ZX80 listing run, from the command line to the return code.
#ifndef VARRICK_LISTING_H_
#define VARRICK_LISTING_H_

#include <string>
#include <string_view>
#include <vector>

#include "listing/console.h"
#include "listing/file_lister.h"
#include "listing/streams.h"
#include "zx80/program.h"

// Return codes of the run.
inline constexpr int VARRICK_OK = listing::kListerOk;
inline constexpr int VARRICK_FAILURE = listing::kListerFailure;

// The version string the platform's version command finds in the program.
extern const char VARRICK_VERSION_STRING[];

// Walks the program area of a ZX80 program whose system-variable block has
// already been read from `in`, writing one listing line per program line
// into `out`: the line start "\n%4d " and the display text of every code.
// The address counter starts at 16424; a line number is written (and counts
// 2 bytes) only while the counter is below D_FILE, and the walk stops
// (kDone) when the counter is no longer below VARS - 1, so the last line's
// end code is never read. The mark 126 drops the 3 bytes behind it unseen.
// The walk also stops as soon as a line number, a code or the skipped bytes
// cannot be read whole (kInputEnded, or kReadFailed after a read error; a
// line number cut short writes no line start), and at the end of the line
// in which `out` refused a write (kWriteFailed).
listing::WalkResult WalkZx80Program(listing::ByteReader& in, listing::ListingOutput& out,
                                    const zx80::Zx80SystemVariables& vars);

// Writes the whole listing file for the input `in` named `input_name`:
// banners, file line, the seven variable lines, then the walk and the end
// marker, or the invalid-in-file text and the end marker when the validity
// test fails. A read error stops it where it happens, with no end marker.
listing::ListingOutcome WriteZx80Listing(listing::ByteReader& in, listing::ListingOutput& out,
                                         std::string_view input_name);

// The whole program: `args` are the command-line arguments after the program
// name; console texts go to `console`. Returns VARRICK_OK after a complete
// listing and VARRICK_FAILURE after a usage error, a file that cannot be
// opened (a folder counts as one, and so does an output that is the input
// file itself), an invalid program, an input that could not be read
// ("Cannot read") or an output that could not be written.
int RunVarrick(const std::vector<std::string>& args, listing::Console& console);

// Varrick as a file lister: its texts, its listing, its --help and
// --version.
const listing::FileLister& VarrickLister();

#endif  // VARRICK_LISTING_H_

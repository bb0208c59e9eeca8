// Quenby: the ZX81 listing run, from the command line to the return code.
#ifndef QUENBY_LISTING_H_
#define QUENBY_LISTING_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "listing/console.h"
#include "listing/file_lister.h"
#include "listing/streams.h"

// Return codes of the run.
inline constexpr int QUENBY_OK = listing::kListerOk;
inline constexpr int QUENBY_FAILURE = listing::kListerFailure;

// The version string the platform's version command finds in the program.
extern const char QUENBY_VERSION_STRING[];

// Walks the program area of a ZX81 program whose system-variable block has
// already been read from `in`, writing one listing line per BASIC line into
// `out`: the line start "\n%4d " and the display text of every code. The
// address counter starts at 16509 and the walk stops (kDone) when it is no
// longer below `d_file`. The end code 118 brings the counter in line with
// the header's length field (skipping surplus bytes, or moving the counter
// back); the mark 126 skips the 5 bytes of a hidden number. The walk also
// stops as soon as a header, a code, a hidden number or the skipped bytes
// cannot be read whole (kInputEnded, or kReadFailed after a read error; a
// header cut short writes no line start), and at the end of the line in
// which `out` refused a write (kWriteFailed).
listing::WalkResult WalkZx81Program(listing::ByteReader& in, listing::ListingOutput& out,
                                    std::uint16_t d_file);

// Writes the whole listing file for the input `in` named `input_name`:
// banners, font hint, file line, system variables, then the walk and the end
// marker, or the invalid-in-file text and the end marker when the validity
// test fails. A read error stops it where it happens, with no end marker.
listing::ListingOutcome WriteZx81Listing(listing::ByteReader& in, listing::ListingOutput& out,
                                         std::string_view input_name);

// The whole program: `args` are the command-line arguments after the program
// name; console texts go to `console`. Returns QUENBY_OK after a complete
// listing and QUENBY_FAILURE after a usage error, a file that cannot be
// opened (a folder counts as one, and so does an output that is the input
// file itself), an invalid program, an input that could not be read
// ("Cannot read") or an output that could not be written.
int RunQuenby(const std::vector<std::string>& args, listing::Console& console);

// Quenby as a file lister: its texts, its listing, its --help and --version.
const listing::FileLister& QuenbyLister();

#endif  // QUENBY_LISTING_H_

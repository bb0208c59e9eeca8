// Glimmet: the plain ZX81 listing on standard output, from the command line
// to the return code.
#ifndef GLIMMET_LISTING_H_
#define GLIMMET_LISTING_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "cli/cli.h"
#include "glimmet/glimmet_text.h"
#include "listing/console.h"
#include "listing/streams.h"

// Return codes of the run.
inline constexpr int GLIMMET_OK = 0;
inline constexpr int GLIMMET_FAILURE = 1;

// Size of the line buffer, which holds the body of one line (the bytes after
// the 4-byte header, end code included). A line whose length field is larger
// ends the listing unprinted; the buffer is never written beyond its end.
inline constexpr std::size_t GLIMMET_LINE_BUFFER_SIZE = 32768;

// The usage text, written to standard output for any number of arguments
// but one, and for --help.
extern const std::string_view GLIMMET_USAGE;
// The version --version shows.
inline constexpr std::string_view GLIMMET_VERSION = "Glimmet 1.0";

// Writes the text line of one BASIC line: the line number right aligned in
// four columns ("%4d", never cut), the text of each body byte below index
// length - 1 (the last byte, the end code, is never printed), and a line
// feed. `body` holds at least length - 1 bytes. In a line whose first body
// byte is REM every byte prints, 126 included; in any other line the number
// mark 126 and the 5 bytes after it print nothing.
void PutGlimmetLine(unsigned number, const std::uint8_t* body, std::size_t length,
                    const listing::TextTable& texts, listing::ListingOutput& out);

// Lists the program read from `in`, positioned at the start of the file,
// into `out`. D_FILE comes from the system-variable block (bytes the file
// does not supply count as 0); the remaining count starts at D_FILE - 16509
// and goes down by 4 for each header and by the length of each body, and a
// line is printed only while it is 0 or more after the line was read
// (kDone at the first line past it). The listing also ends, the line
// unprinted, at a header or body cut short by the end of the input
// (kInputEnded) or by a read error (kReadFailed), at a length field above
// GLIMMET_LINE_BUFFER_SIZE (kDone), and as soon as `out` refuses a write
// (kWriteFailed).
listing::WalkResult ListGlimmetProgram(listing::ByteReader& in, listing::ListingOutput& out,
                                       const listing::TextTable& texts = GlimmetPlainTexts());

// Standard output as glimmet writes to it.
struct GlimmetOutput {
  // Where the listing and the usage text go.
  listing::ByteSink& sink;
  // Its descriptor, claimed for writing before the input is opened, so that
  // the input can never be the file standard output writes to; -1 for none.
  int descriptor = -1;
  // A UTF-8 terminal gets the listing in UTF-8 (GlimmetUtf8Texts).
  cli::Terminal terminal = cli::Terminal::NotATerminal();
};

// The whole program: `args` are the command-line arguments after the program
// name. The listing or the usage text goes to `out`, the failure texts to
// `err`. Returns GLIMMET_OK after the listing, and GLIMMET_FAILURE after the
// usage text, when the file cannot be opened (a folder counts as one, and so
// does the file that `out` itself writes to, as with "glimmet a.p >>a.p"),
// when it could not be read (what was listed stays on `out`) or when `out`
// could not be written.
int RunGlimmet(const std::vector<std::string>& args, const GlimmetOutput& out,
               listing::Console& err);

#endif  // GLIMMET_LISTING_H_

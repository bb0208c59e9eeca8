// Glimmet: the plain ZX81 listing on standard output, from the command line
// to the return code.
#ifndef GLIMMET_LISTING_H_
#define GLIMMET_LISTING_H_

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// Return codes of the run.
inline constexpr int GLIMMET_OK = 0;
inline constexpr int GLIMMET_FAILURE = 1;

// Size of the line buffer, which holds the body of one line (the bytes after
// the 4-byte header, end code included). A line whose length field is larger
// ends the listing unprinted; the buffer is never written beyond its end.
inline constexpr std::size_t GLIMMET_LINE_BUFFER_SIZE = 32768;

// Appends the text line of one BASIC line to `text`: the line number right
// aligned in four columns ("%4d", never cut), the text of each body byte
// below index length - 1 (the last byte, the end code, is never printed),
// and a line feed. `body` holds at least length - 1 bytes. In a line whose
// first body byte is REM every byte prints, 126 included; in any other line
// the number mark 126 and the 5 bytes after it print nothing.
void AppendGlimmetLine(unsigned number, const std::uint8_t* body, std::size_t length,
                       std::string& text);

// Lists the program read from `in`, positioned at the start of the file,
// into `out`. D_FILE comes from the system-variable block (bytes the file
// does not supply count as 0); the remaining count starts at D_FILE - 16509
// and goes down by 4 for each header and by the length of each body, and a
// line is printed only while it is 0 or more after the line was read. The
// listing also ends, the line unprinted, at a header or body cut short by the
// end of the input, at a length field above GLIMMET_LINE_BUFFER_SIZE, and as
// soon as `out` reports a write error.
void ListGlimmetProgram(std::FILE* in, std::FILE* out);

// The whole program: `args` are the command-line arguments after the program
// name. The listing or the usage text goes to `out`, the open-failure and
// write-failure texts to `err`. Returns GLIMMET_OK after the listing, and
// GLIMMET_FAILURE after the usage text, when the file cannot be opened (a
// folder counts as one, and so does the file that `out` itself writes to, as
// with "glimmet a.p >>a.p") or when `out` could not be written.
int RunGlimmet(const std::vector<std::string>& args, std::FILE* out, std::FILE* err);

#endif  // GLIMMET_LISTING_H_

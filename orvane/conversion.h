// Orvane: converts the listing file of the Orvane2 assembler (ZX81 character
// codes with the ZX81 end-of-line code) into ASCII text.
#ifndef ORVANE_CONVERSION_H_
#define ORVANE_CONVERSION_H_

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

// Exit codes of the run.
inline constexpr int ORVANE_OK = 0;
inline constexpr int ORVANE_USAGE = 1;
inline constexpr int ORVANE_INPUT_FAILURE = 2;
inline constexpr int ORVANE_OUTPUT_FAILURE = 3;
inline constexpr int ORVANE_TOO_SHORT = 4;
inline constexpr int ORVANE_WRITE_FAILURE = 5;

// Length of the input's header, skipped unread; the body follows it up to the
// end of the file.
inline constexpr std::size_t ORVANE_HEADER_SIZE = 7;
// Code that ends a line; written as the single byte 0x0A.
inline constexpr std::uint8_t ORVANE_NEWLINE = 118;
// Code that writes nothing; as the first byte of a line it keeps the line
// from being indented.
inline constexpr std::uint8_t ORVANE_NO_INDENT = 130;
// The indentation written before every line but the first, unless the line
// is empty, holds only ORVANE_NO_INDENT codes or begins with one.
inline constexpr std::string_view ORVANE_INDENT = "      ";

// Number of codes that have a text; codes from 64 up (but for the two above)
// write nothing.
inline constexpr std::size_t ORVANE_CHAR_COUNT = 64;

// The text of codes 0 to 63, in the order of the ZX81 character set: blank,
// the block graphics as one character between braces, the double quote, "#"
// for the pound sign, the signs, the digits and the capital letters. Each is
// written unchanged, 1 to 3 characters.
extern const std::string_view OrvaneCharText[ORVANE_CHAR_COUNT];

// Drops from the `size` body bytes at `in` the codes that write nothing and
// change nothing: the codes from 64 up other than 118 and 130 that do not
// directly follow a 118 (`after_line_end`: the byte before `in` was one).
// The bytes kept convert to the same text as the whole. Writes them to `out`,
// which has room for size + kDropSlack bytes, and returns their number.
inline constexpr std::size_t kDropSlack = 16;
std::size_t DropSilentOrvaneCodes(const std::uint8_t* in, std::size_t size, bool after_line_end,
                                  std::uint8_t* out);

// The ways the converter can run: byte by byte (two bytes a step from a
// table), or with runs of one-byte texts done 16 (SSSE3) or 32 (AVX2) codes
// a step; kBest picks the widest the processor has. All give the same text.
enum class OrvanePath { kBest, kPortable, kSsse3, kAvx2 };

// Whether this processor (and build) can run `path`.
bool OrvanePathSupported(OrvanePath path);

// The body conversion, one piece of the body after the other. The state is
// the indent-pending flag: set by an end of line, cleared by the next byte,
// clear at the start (the first line is never indented). It is the same as
// "the last byte converted was 118".
class OrvaneConverter {
 public:
  // Most bytes one body byte can produce: the indentation and a 3-byte text.
  static constexpr std::size_t kMaxOutputPerByte = 9;
  // Room the conversion may scribble on behind what it writes.
  static constexpr std::size_t kOutputSlack = 8;

  // `drop_silent`: first drop the codes that write nothing (see
  // DropSilentOrvaneCodes), which makes bodies full of them fast; the text is
  // the same either way.
  // `path`: how to convert (see OrvanePath); a path the processor does not
  // have falls back to the portable one.
  explicit OrvaneConverter(bool drop_silent = true, OrvanePath path = OrvanePath::kBest)
      : drop_silent_(drop_silent),
        path_(OrvanePathSupported(path) ? path : OrvanePath::kPortable) {}

  // Converts `size` body bytes from `in` into `out`, which has room for
  // size * kMaxOutputPerByte + kOutputSlack bytes; returns the number of bytes
  // written.
  std::size_t Convert(const std::uint8_t* in, std::size_t size, char* out);

  // The same, appending to a string.
  void Convert(std::string_view in, std::string& out);

 private:
  std::size_t ConvertAll(const std::uint8_t* in, std::size_t size, char* out);

  bool drop_silent_;
  OrvanePath path_;
  bool indent_pending_ = false;
  std::vector<std::uint8_t> kept_;
};

// Converts the body read from `in` (positioned behind the header) into
// `out` until the end of the input. Returns false as soon as a write to
// `out` fails.
bool ConvertOrvaneBody(std::FILE* in, std::FILE* out);

// The whole program: `args` are the command-line arguments after the program
// name; console texts go to `console`. Returns ORVANE_OK after converting
// the whole body; ORVANE_USAGE when there are not exactly two arguments;
// ORVANE_INPUT_FAILURE when the input cannot be opened (a folder counts as
// one); ORVANE_OUTPUT_FAILURE when the output cannot be opened (the input
// file itself, under any name, counts as one, and is never truncated);
// ORVANE_TOO_SHORT when the input is shorter than the header (the output is
// left empty); ORVANE_WRITE_FAILURE when writing or closing the output fails.
int RunOrvane(const std::vector<std::string>& args, std::ostream& console);

#endif  // ORVANE_CONVERSION_H_

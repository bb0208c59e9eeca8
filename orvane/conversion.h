// Orvane: converts the listing file of the Orvane2 assembler (ZX81 character
// codes with the ZX81 end-of-line code) into ASCII text.
//
// A listing file is a header of ORVANE_HEADER_SIZE bytes, skipped unread, and
// a body up to the end of the file. Every body code goes through a 64-entry
// text table; code 118 ends a line; every line but the first is indented by
// ORVANE_INDENT unless it is empty or begins with code 130.
#ifndef ORVANE_CONVERSION_H_
#define ORVANE_CONVERSION_H_

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cli/cli.h"
#include "listing/streams.h"

// Exit codes of the run.
inline constexpr int ORVANE_OK = 0;
inline constexpr int ORVANE_USAGE = 1;
inline constexpr int ORVANE_INPUT_FAILURE = 2;
inline constexpr int ORVANE_OUTPUT_FAILURE = 3;
inline constexpr int ORVANE_TOO_SHORT = 4;
inline constexpr int ORVANE_WRITE_FAILURE = 5;
inline constexpr int ORVANE_READ_FAILURE = 6;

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
// clang-format off
inline constexpr std::string_view OrvaneCharText[ORVANE_CHAR_COUNT] = {
    " ", "{1}", "{2}", "{7}", "{4}", "{5}", "{T}", "{E}",
    "{A}", "{D}", "{S}", "\"", "#", "$", ":", "?",
    "(", ")", ">", "<", "=", "+", "-", "*",
    "/", ";", ",", ".", "0", "1", "2", "3",
    "4", "5", "6", "7", "8", "9", "A", "B",
    "C", "D", "E", "F", "G", "H", "I", "J",
    "K", "L", "M", "N", "O", "P", "Q", "R",
    "S", "T", "U", "V", "W", "X", "Y", "Z",
};
// clang-format on

// The body conversion, one piece of the body after the other. The state is
// the indent-pending flag: set by an end of line, cleared by the next byte,
// clear at the start (the first line is never indented). It is the same as
// "the last byte converted was 118", so a piece can also be converted on its
// own when the byte before it is known.
class OrvaneConverter {
 public:
  // Most bytes one body byte can produce: the indentation and a 3-byte text.
  static constexpr std::size_t kMaxOutputPerByte = 9;
  // Room the conversion may scribble on behind what it writes.
  static constexpr std::size_t kOutputSlack = 8;

  // `after_line_end`: the byte before the first piece was a 118 (false for
  // the start of a body).
  explicit OrvaneConverter(bool after_line_end = false) : indent_pending_(after_line_end) {}

  // Converts `size` body bytes from `in` into `out`, which has room for
  // size * kMaxOutputPerByte + kOutputSlack bytes; returns the number of bytes
  // written.
  std::size_t Convert(const std::uint8_t* in, std::size_t size, char* out);

  // The same, appending to a string.
  void Convert(std::string_view in, std::string& out);

 private:
  bool indent_pending_;
  // Room for a piece with its silent codes dropped (see
  // orvane/conversion_internal.h).
  std::vector<std::uint8_t> scratch_;
};

// What a read from a body source gave.
struct OrvaneRead {
  std::size_t got = 0;  // bytes read into the buffer
  bool failed = false;  // reading failed behind them (not the end of input)
};

// Where the input comes from: a listing::ByteSource (listing/streams.h), the
// source of every walk of the suite, that can also be read at positions.
// Its Read gives all `size` bytes unless the input ends first or reading
// fails (failed(); the bytes before the failure are in the buffer); after an
// end or a failure every further read gives nothing. Read is called from
// one thread at a time.
class OrvaneSource : public listing::ByteSource {
 public:
  // The same as Read for the bytes from `offset` bytes past where Read has got to,
  // without moving it; called from several threads at once (see
  // OrvaneOverlap::kThreads). An input that cannot be read at a position
  // (a pipe, a terminal) fails.
  virtual OrvaneRead ReadAt(std::uint64_t offset, std::uint8_t* buffer, std::size_t size) = 0;
};

// The text goes to a listing::ByteSink (listing/streams.h), the sink of
// every listing of the suite; a run writes to it from one thread at a time,
// not always the same one.

// A source over bytes in memory (which must outlive it).
class OrvaneMemorySource final : public OrvaneSource {
 public:
  explicit OrvaneMemorySource(std::span<const std::uint8_t> bytes) : rest_(bytes) {}
  std::size_t Read(std::uint8_t* buffer, std::size_t size) override;
  bool failed() const override { return false; }
  OrvaneRead ReadAt(std::uint64_t offset, std::uint8_t* buffer, std::size_t size) override;

 private:
  std::span<const std::uint8_t> rest_;
};

// How a body conversion ended.
enum class OrvaneBodyResult {
  kDone,         // the input ended and all its text was written
  kReadFailed,   // reading failed; the text of what was read before is written
  kWriteFailed,  // a write failed; nothing more was written
};

// How the body conversion uses the machine. The text is the same either way.
enum class OrvaneOverlap {
  // Read, convert and write one piece after the other, in the calling thread.
  kNone,
  // Read, convert and write at the same time: a few threads each take every
  // few pieces, read one with ReadAt and convert it on its own (knowing the
  // byte before it), while the calling thread writes the texts in order.
  // For an input that can be read at a position: a file. On a machine with
  // one processor, or when the system starts no thread, as kNone.
  kThreads,
};

// Converts the body read from `in` (positioned behind the header) into
// `out` until the end of the input. Stops at the first failure, in the order
// of the body: the text of the bytes read before a read failure is written
// first.
OrvaneBodyResult ConvertOrvaneBody(OrvaneSource& in, listing::ByteSink& out,
                                   OrvaneOverlap overlap = OrvaneOverlap::kNone);

// The whole program: `args` are the command-line arguments after the program
// name; console texts go to `console`, as `terminal` shows them (on a
// terminal, names made harmless and the text converted for its character
// set; anywhere else the exact bytes). Returns ORVANE_OK after converting the whole
// body; ORVANE_USAGE when there are not exactly two arguments;
// ORVANE_INPUT_FAILURE when the input cannot be opened (a folder counts as
// one); ORVANE_OUTPUT_FAILURE when the output cannot be opened (the input
// file itself, under any name, counts as one, and is never truncated);
// ORVANE_TOO_SHORT when the input ends inside the header (the output is left
// empty); ORVANE_WRITE_FAILURE when writing or closing the output fails;
// ORVANE_READ_FAILURE when reading the input fails, in the header or the
// body (the output then holds the text of what was read before). The first
// of these failures is the one reported.
int RunOrvane(const std::vector<std::string>& args, std::ostream& console,
              const cli::Terminal& terminal = cli::Terminal::NotATerminal());

// The text of `orvane --help`, and the version `orvane --version` shows.
extern const std::string_view kOrvaneHelp;
extern const std::string_view kOrvaneVersion;

#endif  // ORVANE_CONVERSION_H_

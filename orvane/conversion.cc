// Orvane's conversion, from the text of one code up to the whole run: the
// text table, the plain conversion (two codes a step from a table of packed
// texts), the choice of a faster way where the processor has one
// (orvane/vector_steps.h), and RunOrvane. The body is streamed through the
// conversion by orvane/body.cc.
#include "orvane/conversion.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#include "cli/files.h"
#include "orvane/conversion_internal.h"
#include "orvane/vector_steps.h"
#include "platform/stdio_files.h"

namespace {

constexpr bool IsLineRuleCode(unsigned code) {
  return code == ORVANE_NEWLINE || code == ORVANE_NO_INDENT;
}

constexpr std::string_view TextOf(unsigned code) {
  return code < ORVANE_CHAR_COUNT ? OrvaneCharText[code] : std::string_view();
}

// --- Packed texts ------------------------------------------------------------

// A packed text: up to 7 text bytes in memory order, then one byte holding
// the text's length and the line flag. One 8-byte store writes the text; the
// bytes behind it are scratch that the next text overwrites.
using Packed = std::uint64_t;
constexpr unsigned kLineFlag = 0x80;  // the codes include a 118 or a 130
constexpr unsigned kLengthMask = 0x7F;

// The text `first` followed by `second` (together at most 7 bytes).
constexpr Packed Pack(std::string_view first, std::string_view second, bool line_code) {
  unsigned char bytes[sizeof(Packed)] = {};
  std::size_t n = 0;
  for (char c : first)
    bytes[n++] = static_cast<unsigned char>(c);
  for (char c : second)
    bytes[n++] = static_cast<unsigned char>(c);
  bytes[sizeof(Packed) - 1] = static_cast<unsigned char>(n | (line_code ? kLineFlag : 0));
  Packed packed = 0;
  for (std::size_t k = 0; k < sizeof(Packed); ++k) {
    const std::size_t shift = std::endian::native == std::endian::little ? 8 * k : 56 - 8 * k;
    packed |= Packed{bytes[k]} << shift;
  }
  return packed;
}

// The byte behind the text bytes.
inline unsigned Tail(Packed packed) {
  if constexpr (std::endian::native == std::endian::little)
    return static_cast<unsigned>(packed >> 56);
  else
    return static_cast<unsigned>(packed & 0xFF);
}

inline bool IsLineCode(Packed packed) {
  return (Tail(packed) & kLineFlag) != 0;
}

// Writes a packed text at `out`; returns the new end.
inline char* Put(char* out, Packed packed) {
  std::memcpy(out, &packed, sizeof packed);
  return out + (Tail(packed) & kLengthMask);
}

// The text of every code.
constexpr std::array<Packed, 256> kSingles = [] {
  std::array<Packed, 256> t{};
  for (unsigned code = 0; code < 256; ++code)
    t[code] = Pack(TextOf(code), {}, IsLineRuleCode(code));
  return t;
}();

// The text of every pair of codes that holds no 118 and no 130, indexed by
// the two bytes as they lie in memory, read as one 16-bit number: two body
// bytes per step. Pairs with a line code carry only the line flag. Made
// when the program is compiled: a run touches only the pages of the pairs
// it meets.
constexpr std::array<Packed, 1 << 16> kPairs = [] {
  std::array<Packed, 1 << 16> t{};
  for (unsigned first = 0; first < 256; ++first) {
    for (unsigned second = 0; second < 256; ++second) {
      const unsigned index =
          std::endian::native == std::endian::little ? first | second << 8 : first << 8 | second;
      if (IsLineRuleCode(first) || IsLineRuleCode(second)) {
        t[index] = Pack({}, {}, true);
      } else {
        t[index] = Pack(TextOf(first), TextOf(second), false);
      }
    }
  }
  return t;
}();

// --- The plain conversion ----------------------------------------------------

// Two bytes at a time from the table of pairs while neither is 118 or 130 and
// both lie before `end`.
inline void PairSteps(const Packed* pairs, const std::uint8_t* in, std::size_t end, std::size_t& i,
                      char*& out) {
  while (i + 1 < end) {
    std::uint16_t index;
    std::memcpy(&index, in + i, sizeof index);
    const Packed pair = pairs[index];
    if (IsLineCode(pair))
      return;
    out = Put(out, pair);
    i += 2;
  }
}

// The first byte of a line after a line end, from in[i] on: 118 keeps the
// blanks pending, 130 drops them, any other byte brings them (it is left for
// the caller). Returns whether the blanks are still pending at the end of the
// input.
inline bool LineStart(const std::uint8_t* in, std::size_t size, std::size_t& i, char*& out) {
  while (i < size && in[i] == ORVANE_NEWLINE) {
    *out++ = '\n';
    ++i;
  }
  if (i == size)
    return true;
  if (in[i] == ORVANE_NO_INDENT) {
    ++i;
  } else {
    std::memcpy(out, "        ", 8);  // the blanks and two bytes of scratch
    out += ORVANE_INDENT.size();
  }
  return false;
}

// Converts `size` codes from `in` into `out`, pairs of codes from the table
// while they hold no line code, every other code on its own; `pending` is
// the indent-pending flag, in and out.
std::size_t ConvertByPairs(const std::uint8_t* in, std::size_t size, char* out, bool& pending) {
  const Packed* const pairs = kPairs.data();
  char* const start = out;
  std::size_t i = 0;
  for (;;) {
    if (pending) {
      pending = LineStart(in, size, i, out);
      if (pending)
        break;
    }
    PairSteps(pairs, in, size, i, out);
    if (i == size)
      break;
    // One byte: a text, or a line code.
    const std::uint8_t code = in[i++];
    const Packed single = kSingles[code];
    if (!IsLineCode(single)) {
      out = Put(out, single);
    } else if (code == ORVANE_NEWLINE) {
      *out++ = '\n';
      pending = true;
    }
  }
  return static_cast<std::size_t>(out - start);
}

// --- The conversion with a vector step ---------------------------------------

// Codes the pair table takes after a three-byte text before the vector step
// is tried again. Block graphics come in clusters (a frame, a bar of a
// chart), and every one of them would end a vector step; 32 codes are one
// AVX2 step.
constexpr std::size_t kPairStretch = 32;

// The code at in[i], one without a one-byte text, and what it starts: a line
// end and the next line's start, or a stretch of codes from the pair table
// after a three-byte text. Returns whether the blanks are pending at the end
// of the input.
inline bool OtherCode(const Packed* pairs, const std::uint8_t* in, std::size_t size, std::size_t& i,
                      char*& out) {
  const std::uint8_t code = in[i++];
  if (code == ORVANE_NEWLINE) {
    *out++ = '\n';
    return LineStart(in, size, i, out);
  }
  if (code < ORVANE_CHAR_COUNT) {
    out = Put(out, kSingles[code]);
    PairSteps(pairs, in, std::min(size, i + kPairStretch), i, out);
  }
  return false;  // 130 and the codes from 64 up write nothing
}

// Converts `size` codes from `in` into `out`: runs of one-byte texts by the
// vector step of `steps`, each code that ends a run by OtherCode, the last
// codes (less than the widest step) by the pairs; `pending` as for
// ConvertByPairs.
std::size_t ConvertByRuns(const OrvaneVectorSteps& steps, const std::uint8_t* in, std::size_t size,
                          char* out, bool& pending) {
  const Packed* const pairs = kPairs.data();
  char* const start = out;
  std::size_t i = 0;
  if (pending && LineStart(in, size, i, out))
    return static_cast<std::size_t>(out - start);
  pending = false;
  while (size - i >= kWidestVectorStep) {
    const std::size_t n = steps.one_byte_texts(in + i, size - i, out);
    i += n;
    out += n;
    if (size - i < kWidestVectorStep)
      break;
    if (OtherCode(pairs, in, size, i, out)) {
      pending = true;
      return static_cast<std::size_t>(out - start);
    }
  }
  out += ConvertByPairs(in + i, size - i, out, pending);
  return static_cast<std::size_t>(out - start);
}

// --- Dropping the silent codes -----------------------------------------------

// Whether a code is kept by the drop; `after_line_end`: it follows a 118.
inline bool Kept(std::uint8_t code, bool after_line_end) {
  return code < ORVANE_CHAR_COUNT || IsLineRuleCode(code) || after_line_end;
}

std::size_t DropSilentPortable(const std::uint8_t* in, std::size_t size, bool after_line_end,
                               std::uint8_t* out) {
  std::size_t kept = 0;
  for (std::size_t i = 0; i < size; ++i) {
    const std::uint8_t code = in[i];
    out[kept] = code;
    kept += Kept(code, after_line_end) ? 1 : 0;
    after_line_end = code == ORVANE_NEWLINE;
  }
  return kept;
}

// --- Choosing the way --------------------------------------------------------
// Only the speed depends on these choices, never the text.

// The codes at the front of a piece that the two choices below look at:
// about a hundred lines of a listing, enough to tell a listing from other
// bytes, and little beside the piece they decide for.
constexpr std::size_t kDropSample = 4096;
constexpr std::size_t kRunsSample = 2048;

// Dropping costs one more pass over the piece, so it is done only where it
// takes out a good share of the codes: at least one in eight. A real
// listing has one silent code in many lines and never comes near it; bytes
// of every value have three in four.
constexpr std::size_t kSilentShare = 8;

bool MostlySilent(const std::uint8_t* in, std::size_t size) {
  const std::size_t sample = std::min(size, kDropSample);
  std::size_t silent = 0;
  for (std::size_t i = 0; i < sample; ++i)
    silent += in[i] >= ORVANE_CHAR_COUNT && !IsLineRuleCode(in[i]) ? 1 : 0;
  return silent * kSilentShare >= sample;
}

// A vector step ends at every code that breaks a run of one-byte texts (a
// block graphic, 130, a silent code), and the code that broke it is then
// converted on its own. The steps pay while the runs are at least as long
// as an SSSE3 step, 16 codes: at most one breaker in 16. Line ends are not
// counted: they come once a line whichever way the codes are converted.
constexpr std::size_t kRunBreakShare = 16;

bool RunsPay(const std::uint8_t* in, std::size_t size) {
  const std::size_t sample = std::min(size, kRunsSample);
  std::size_t breaks = 0;
  for (std::size_t i = 0; i < sample; ++i) {
    const std::uint8_t code = in[i];
    breaks += code != ORVANE_NEWLINE && TextOf(code).size() != 1;
  }
  return breaks * kRunBreakShare <= sample;
}

}  // namespace

bool OrvanePathSupported(OrvanePath path) {
  return path == OrvanePath::kBest || path == OrvanePath::kPortable ||
         OrvaneVectorStepsFor(path) != nullptr;
}

std::size_t DropSilentOrvaneCodes(OrvanePath path, const std::uint8_t* in, std::size_t size,
                                  bool after_line_end, std::uint8_t* out) {
  const OrvaneVectorSteps* const steps = OrvaneVectorStepsFor(path);
  std::size_t done = 0;
  std::size_t kept = 0;
  if (steps != nullptr) {
    done = size / kVectorDropStep * kVectorDropStep;
    kept = steps->drop_silent(in, done, after_line_end, out);
    if (done > 0)
      after_line_end = in[done - 1] == ORVANE_NEWLINE;
  }
  return kept + DropSilentPortable(in + done, size - done, after_line_end, out + kept);
}

std::size_t ConvertOrvaneCodes(OrvanePath path, bool drop_silent, const std::uint8_t* in,
                               std::size_t size, char* out, bool& pending,
                               std::vector<std::uint8_t>& scratch) {
  if (drop_silent && MostlySilent(in, size)) {
    if (scratch.size() < size)
      scratch.resize(size);
    size = DropSilentOrvaneCodes(path, in, size, pending, scratch.data());
    in = scratch.data();
  }
  const OrvaneVectorSteps* const steps = OrvaneVectorStepsFor(path);
  if (steps != nullptr && (path != OrvanePath::kBest || RunsPay(in, size)))
    return ConvertByRuns(*steps, in, size, out, pending);
  return ConvertByPairs(in, size, out, pending);
}

std::size_t OrvaneConverter::Convert(const std::uint8_t* in, std::size_t size, char* out) {
  return ConvertOrvaneCodes(OrvanePath::kBest, true, in, size, out, indent_pending_, scratch_);
}

void OrvaneConverter::Convert(std::string_view in, std::string& out) {
  const std::size_t old_size = out.size();
  out.resize(old_size + in.size() * kMaxOutputPerByte + kOutputSlack);
  const std::size_t written =
      Convert(reinterpret_cast<const std::uint8_t*>(in.data()), in.size(), out.data() + old_size);
  out.resize(old_size + written);
}

// --- The run -----------------------------------------------------------------

namespace {

constexpr std::string_view kBanner1 = "\nOrvane convert Orvane2 assembler output to ASCII";
constexpr std::string_view kBanner2 = "\nWritten by Ardley";
constexpr std::string_view kBanner3 = "\nEmail:    ardley@example.org";
constexpr std::string_view kUsage1 = "\nUSAGE:";
constexpr std::string_view kUsage2 = "\nA:>Orvane filename.L filename.TXT\n";
constexpr std::string_view kReady = "\nOrvane ready\n";

// The console: its texts as the terminal it goes to shows them.
class Console {
 public:
  Console(std::ostream& out, const cli::Terminal& terminal) : out_(out), terminal_(terminal) {}
  void Text(std::string_view text) { out_ << terminal_.Text(text); }
  // puts: the text and one newline.
  void Puts(std::string_view text) { out_ << terminal_.Text(text) << '\n'; }
  // A message that names a file, and the blank line behind it.
  void Failure(std::string_view before, const std::string& name, std::string_view after) {
    out_ << terminal_.Message(before, name, after) << "\n\n";
    out_.flush();
  }
  void Flush() { out_.flush(); }

 private:
  std::ostream& out_;
  const cli::Terminal& terminal_;
};

// A file opened by platform::OpenFile, closed when the owner goes.
class OpenedFile {
 public:
  OpenedFile(const std::string& name, const char* mode) : file_(platform::OpenFile(name, mode)) {}
  ~OpenedFile() { Close(); }
  OpenedFile(const OpenedFile&) = delete;
  OpenedFile& operator=(const OpenedFile&) = delete;

  explicit operator bool() const { return file_ != nullptr; }
  int fd() const { return fileno(file_); }
  // Closes the file now; false when closing failed (a write still held back
  // by the system failed).
  bool Close() {
    std::FILE* const file = std::exchange(file_, nullptr);
    return file == nullptr || platform::CloseFile(file) == 0;
  }

 private:
  std::FILE* file_;
};

// The input and the output file, read and written straight through their
// descriptors: the conversion moves whole pieces, so no stream buffer helps.
class FileSource final : public OrvaneSource {
 public:
  explicit FileSource(int fd) : fd_(fd) {}
  std::size_t Read(std::uint8_t* buffer, std::size_t size) override {
    std::size_t got = 0;
    while (got < size && !ended_) {
      const ssize_t n = ::read(fd_, buffer + got, size - got);
      if (n > 0) {
        got += static_cast<std::size_t>(n);
      } else if (n == 0 || errno != EINTR) {
        ended_ = true;
        failed_ = n < 0;
      }
    }
    position_ += got;
    return got;
  }
  bool failed() const override { return failed_; }
  OrvaneRead ReadAt(std::uint64_t offset, std::uint8_t* buffer, std::size_t size) override {
    OrvaneRead read;
    while (read.got < size) {
      const ssize_t n = ::pread(fd_, buffer + read.got, size - read.got,
                                static_cast<off_t>(position_ + offset + read.got));
      if (n > 0) {
        read.got += static_cast<std::size_t>(n);
      } else if (n == 0 || errno != EINTR) {
        read.failed = n < 0;
        break;
      }
    }
    return read;
  }

 private:
  int fd_;
  std::uint64_t position_ = 0;  // bytes Read has given
  bool ended_ = false;
  bool failed_ = false;
};

class FileSink final : public listing::ByteSink {
 public:
  explicit FileSink(int fd) : fd_(fd) {}
  bool Write(const char* bytes, std::size_t size) override {
    return cli::WriteAll(fd_, std::string_view(bytes, size));
  }

 private:
  int fd_;
};

// Inputs from this size up are read, converted and written at the same
// time. Starting the threads and taking their buffers costs a run some
// milliseconds of system time, about as long as converting a few MiB takes;
// a smaller input is converted sooner one piece after the other.
constexpr off_t kOverlapFrom = 4 << 20;

// How to convert the body of the input open on `fd`: with the stages
// overlapped when it is a regular file large enough to gain from it, whose
// reads never wait for more input.
OrvaneOverlap OverlapFor(int fd) {
  struct stat st;
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= kOverlapFrom)
    return OrvaneOverlap::kThreads;
  return OrvaneOverlap::kNone;
}

}  // namespace

extern const std::string_view kOrvaneHelp =
    "Usage: orvane filename.L filename.TXT\n"
    "Converts the listing file filename.L written by the ZX81 assembler Orvane2\n"
    "into the ASCII text file filename.TXT.\n";
extern const std::string_view kOrvaneVersion = "Orvane 1.0";

int RunOrvane(const std::vector<std::string>& args, std::ostream& console_stream,
              const cli::Terminal& terminal) {
  Console console(console_stream, terminal);
  console.Text(kBanner1);
  console.Text(kBanner2);
  console.Puts(kBanner3);
  if (args.size() != 2) {
    console.Text(kUsage1);
    console.Puts(kUsage2);
    console.Flush();
    return ORVANE_USAGE;
  }
  // On a terminal the banner shows before the input is read (a device may
  // keep it waiting).
  if (terminal.is_terminal())
    console.Flush();
  const std::string& input_name = args[0];
  const std::string& output_name = args[1];

  OpenedFile input(input_name, "rb");
  if (!input) {
    console.Failure("\nERROR: cannot open ", input_name, "");
    return ORVANE_INPUT_FAILURE;
  }
  OpenedFile output(output_name, "wb");
  if (!output) {
    console.Failure("\nERROR: cannot open ", output_name, "");
    return ORVANE_OUTPUT_FAILURE;
  }
  FileSource in(input.fd());
  FileSink out(output.fd());

  std::uint8_t header[ORVANE_HEADER_SIZE];
  const std::size_t header_got = in.Read(header, sizeof header);
  if (in.failed()) {
    console.Failure("\nERROR: cannot read ", input_name, "");
    return ORVANE_READ_FAILURE;
  }
  if (header_got != sizeof header) {
    console.Failure("\nERROR: ", input_name, " is too short!");
    return ORVANE_TOO_SHORT;
  }
  const OrvaneBodyResult body = ConvertOrvaneBody(in, out, OverlapFor(input.fd()));
  input.Close();
  const bool closed = output.Close();
  if (body == OrvaneBodyResult::kReadFailed) {
    console.Failure("\nERROR: cannot read ", input_name, "");
    return ORVANE_READ_FAILURE;
  }
  if (body == OrvaneBodyResult::kWriteFailed || !closed) {
    console.Failure("\nERROR: cannot write ", output_name, "");
    return ORVANE_WRITE_FAILURE;
  }
  console.Puts(kReady);
  console.Flush();
  return ORVANE_OK;
}

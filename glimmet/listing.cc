#include "glimmet/listing.h"

#include <sys/stat.h>

#include <array>
#include <cstring>
#include <string_view>

#include "glimmet/glimmet_text.h"
#include "platform/stdio_files.h"
#include "zx81/program.h"

namespace {

// The usage text: five lines, each written with its line feed.
constexpr std::string_view kUsage =
    "Glimmet by Brisbeck for Yarrowmint\n"
    "Lists ZX81 .P files to stdout.\n"
    "Usage:  glimmet infile.p >outfile.txt\n"
    "Lowercase is used for inverse video. Graphics and unused chars\n"
    "give a hash (#) character.\n";
constexpr std::string_view kOpenFailure1 = "Error: couldn't open file '";
constexpr std::string_view kOpenFailure2 = "'\n";
constexpr std::string_view kWriteFailure = "Error: couldn't write to standard output\n";

// Size of the input stream's buffer.
constexpr std::size_t kInputBufferSize = 1 << 16;

// Lengths of the entries of the text table.
const std::array<std::uint8_t, 256>& TextLengths() {
  static const std::array<std::uint8_t, 256> lengths = [] {
    std::array<std::uint8_t, 256> l{};
    for (int code = 0; code < 256; ++code)
      l[code] = static_cast<std::uint8_t>(std::strlen(GlimmetText[code]));
    return l;
  }();
  return lengths;
}

void Write(std::FILE* stream, std::string_view text) {
  fwrite_unlocked(text.data(), 1, text.size(), stream);
}

// The "%4d" form of a line number: right aligned in four columns, wider
// numbers in full.
void AppendLineNumber(unsigned number, std::string& text) {
  char digits[10];
  int n = 0;
  do {
    digits[n++] = static_cast<char>('0' + number % 10);
    number /= 10;
  } while (number != 0);
  for (int pad = n; pad < 4; ++pad)
    text.push_back(' ');
  while (n > 0)
    text.push_back(digits[--n]);
}

// True when `in` and `out` are the same regular file (a stream in memory
// has no file and is never the same).
bool IsSameFile(std::FILE* in, std::FILE* out) {
  const int in_fd = fileno(in);
  const int out_fd = fileno(out);
  struct stat in_st;
  struct stat out_st;
  // One descriptor for both: standard output was closed and the input took
  // its number; writes to it fail, and are reported as write failures.
  if (in_fd < 0 || out_fd < 0 || in_fd == out_fd || fstat(in_fd, &in_st) != 0 ||
      fstat(out_fd, &out_st) != 0)
    return false;
  return S_ISREG(in_st.st_mode) && in_st.st_dev == out_st.st_dev && in_st.st_ino == out_st.st_ino;
}

// Flushes `out`; a failed write turns the return code into a failure with its
// text on `err`.
int Finish(std::FILE* out, std::FILE* err, int code) {
  const bool flush_failed = std::fflush(out) != 0;
  if (flush_failed || std::ferror(out) != 0) {
    Write(err, kWriteFailure);
    std::fflush(err);
    return GLIMMET_FAILURE;
  }
  return code;
}

}  // namespace

void AppendGlimmetLine(unsigned number, const std::uint8_t* body, std::size_t length,
                       std::string& text) {
  AppendLineNumber(number, text);
  if (length >= 2) {
    const std::array<std::uint8_t, 256>& lengths = TextLengths();
    const std::size_t end = length - 1;
    const bool rem_line = body[0] == ZX81_REM;
    std::size_t i = 0;
    while (i < end) {
      const std::uint8_t code = body[i];
      if (code == ZX81_NUMBER_MARK && !rem_line) {
        i += 1 + ZX81_NUMBER_LENGTH;
        continue;
      }
      text.append(GlimmetText[code], lengths[code]);
      ++i;
    }
  }
  text.push_back('\n');
}

void ListGlimmetProgram(std::FILE* in, std::FILE* out) {
  std::uint8_t block[ZX81_SYSVARS_SIZE] = {};
  const std::size_t got = fread_unlocked(block, 1, sizeof block, in);
  const Zx81SystemVariables vars = ReadZx81SystemVariables(block, got);
  long remaining = static_cast<long>(vars.D_FILE) - ZX81_PROG_START;

  std::vector<std::uint8_t> buffer(GLIMMET_LINE_BUFFER_SIZE);
  std::string text;
  for (;;) {
    std::uint8_t header_bytes[ZX81_LINE_HEADER_SIZE];
    if (fread_unlocked(header_bytes, 1, sizeof header_bytes, in) != sizeof header_bytes)
      return;
    const Zx81LineHeader header = ReadZx81LineHeader(header_bytes);
    remaining -= static_cast<long>(ZX81_LINE_HEADER_SIZE);
    if (header.length > GLIMMET_LINE_BUFFER_SIZE)
      return;
    if (header.length > 0) {
      if (fread_unlocked(buffer.data(), 1, header.length, in) != header.length)
        return;
      remaining -= header.length;
    }
    if (remaining < 0)
      return;
    text.clear();
    AppendGlimmetLine(header.number, buffer.data(), header.length, text);
    Write(out, text);
    if (ferror_unlocked(out) != 0)
      return;
  }
}

int RunGlimmet(const std::vector<std::string>& args, std::FILE* out, std::FILE* err) {
  if (args.size() != 1) {
    Write(out, kUsage);
    return Finish(out, err, GLIMMET_FAILURE);
  }
  const std::string& name = args[0];
  std::FILE* in = platform::OpenFile(name, "rb");
  if (in != nullptr && IsSameFile(in, out)) {
    // Standard output appends to the input itself ("glimmet a.p >>a.p"):
    // listing it would change the input, so it counts as not opened.
    platform::CloseFile(in);
    in = nullptr;
  }
  if (in == nullptr) {
    Write(err, kOpenFailure1);
    Write(err, name);
    Write(err, kOpenFailure2);
    std::fflush(err);
    return GLIMMET_FAILURE;
  }
  std::setvbuf(in, nullptr, _IOFBF, kInputBufferSize);
  ListGlimmetProgram(in, out);
  platform::CloseFile(in);
  return Finish(out, err, GLIMMET_OK);
}

#include "quenby/listing.h"

#include <cstdint>
#include <cstring>
#include <string_view>

#include "platform/stdio_files.h"
#include "quenby/display_table.h"
#include "zx81/program.h"

extern const char QUENBY_VERSION_STRING[] = "$VER: Quenby 2.2 (11.03.99)";

namespace {

// Console texts.
constexpr std::string_view kConsoleBanner1 = "\n   Quenby 2.2 by Ardley";
constexpr std::string_view kConsoleBanner2 = "\n   \xA9 1999 Ardley";
constexpr std::string_view kConsoleBanner3 = "\n   Heavily based on the original";
constexpr std::string_view kConsoleBanner4 = "\n   program by Velloran 1992";
constexpr std::string_view kUsage1 = "\n\n   USAGE:";
constexpr std::string_view kUsage2 = "\n\n   Quenby filename.P filename.OUT";
constexpr std::string_view kOpenFailure = "\n\n   Cannot open ";
constexpr std::string_view kWriteFailure = "\n\n   Cannot write ";
constexpr std::string_view kInvalidOnConsole = "\n\n   Not a valid ZX81 program file!";
constexpr std::string_view kReady1 = "\n\n   READY...\n\n   View with:\n   Multiview ";
constexpr std::string_view kReady2 = " FONTNAME Spectrum FONTSIZE 8\n\n";

// Texts of the listing file.
constexpr std::string_view kFileBanners =
    "\nQuenby 2.2 by Ardley"
    "\n\xA9 1999 Ardley"
    "\nemail: ardley@example.org"
    "\nHeavily based on the original"
    "\nprogram by Velloran 1992";
constexpr std::string_view kFontHint = "\n\nView this output with Spectrum.font if possible!";
constexpr std::string_view kVariablesMarker = "\n\n----- SYSTEM VARIABLES -----\n";
constexpr std::string_view kListingMarker = "\n\n----- START OF LISTING -----\n";
constexpr std::string_view kInvalidInFile = "\nThis is not a valid ZX81 program file!";
constexpr std::string_view kEndMarker = "\n\n----- END OF LISTING -----\n";

void Write(std::FILE* out, std::string_view text) {
  fwrite_unlocked(text.data(), 1, text.size(), out);
}

// Reads exactly `n` bytes into `buffer`; false when the input ends first.
bool ReadWhole(std::FILE* in, std::uint8_t* buffer, std::size_t n) {
  return fread_unlocked(buffer, 1, n, in) == n;
}

// Reads and drops `n` bytes; false when the input ends first.
bool SkipWhole(std::FILE* in, long n) {
  for (; n > 0; --n) {
    if (getc_unlocked(in) == EOF)
      return false;
  }
  return true;
}

// Collects the walk's small texts and hands them to the output stream in
// blocks, so that each code costs a copy of a few bytes, not a stream call.
class WalkOutput {
 public:
  explicit WalkOutput(std::FILE* out) : out_(out) {}
  ~WalkOutput() { Flush(); }
  WalkOutput(const WalkOutput&) = delete;
  WalkOutput& operator=(const WalkOutput&) = delete;

  void Put(std::string_view text) {
    if (size_ + text.size() > sizeof buffer_)
      Flush();
    std::memcpy(buffer_ + size_, text.data(), text.size());
    size_ += text.size();
  }
  void Flush() {
    if (size_ > 0)
      fwrite_unlocked(buffer_, 1, size_, out_);
    size_ = 0;
  }

 private:
  std::FILE* out_;
  char buffer_[8192];
  std::size_t size_ = 0;
};

// The line start "\n%4d ": a newline, the number right-aligned in four
// columns (five for 10000 and above), one blank; formatted by hand, since it
// is written for every line.
void WriteLineStart(WalkOutput& out, unsigned number) {
  char text[8];
  char* end = text + sizeof text;
  char* p = end;
  *--p = ' ';
  do {
    *--p = static_cast<char>('0' + number % 10);
    number /= 10;
  } while (number != 0);
  while (end - p < 5)
    *--p = ' ';
  *--p = '\n';
  out.Put(std::string_view(p, static_cast<std::size_t>(end - p)));
}

// The failure ending: puts("\n") gives two newlines; then flush; return 1.
int FailureEnding(std::ostream& console) {
  console << "\n\n";
  console.flush();
  return QUENBY_FAILURE;
}

}  // namespace

void WalkZx81Program(std::FILE* in, std::FILE* stream, std::uint16_t d_file) {
  WalkOutput out(stream);
  // Signed and wide: a line whose end code comes later than its length field
  // says moves the counter back.
  long long address = ZX81_PROG_START;
  long long position = 0;
  std::uint8_t header_bytes[ZX81_LINE_HEADER_SIZE];
  std::uint8_t number[ZX81_NUMBER_LENGTH];

  if (!ReadWhole(in, header_bytes, sizeof header_bytes))
    return;
  Zx81LineHeader header = ReadZx81LineHeader(header_bytes);
  if (address < d_file) {
    WriteLineStart(out, header.number);
    position = 0;
    address += ZX81_LINE_HEADER_SIZE;
  }
  while (address < d_file) {
    const int code = getc_unlocked(in);
    if (code == EOF)
      return;
    ++address;
    ++position;
    if (code == ZX81_NEWLINE) {
      if (position != header.length) {
        const long long d = header.length - position;
        if (d > 0 && !SkipWhole(in, static_cast<long>(d)))
          return;
        address += d;
      }
      if (!ReadWhole(in, header_bytes, sizeof header_bytes))
        return;
      header = ReadZx81LineHeader(header_bytes);
      if (address < d_file) {
        WriteLineStart(out, header.number);
        position = 0;
        address += ZX81_LINE_HEADER_SIZE;
      }
    } else if (code == ZX81_NUMBER_MARK) {
      if (!ReadWhole(in, number, sizeof number))
        return;
      address += ZX81_NUMBER_LENGTH;
      position += ZX81_NUMBER_LENGTH;
    } else {
      out.Put(Zx81DisplayText(static_cast<std::uint8_t>(code)));
    }
  }
}

bool WriteZx81Listing(std::FILE* in, std::FILE* out, const std::string& input_name) {
  Write(out, kFileBanners);
  Write(out, kFontHint);

  std::uint8_t block[ZX81_SYSVARS_SIZE] = {};
  const std::size_t got = fread_unlocked(block, 1, sizeof block, in);
  const Zx81SystemVariables vars = ReadZx81SystemVariables(block, got);

  Write(out, "\n\nFILE: ");
  Write(out, input_name);
  Write(out, kVariablesMarker);
  std::fprintf(out, "\nPROG  : %5d", ZX81_PROG_START);
  std::fprintf(out, "\nD_FILE: %5u", unsigned{vars.D_FILE});
  std::fprintf(out, "\nVARS  : %5u", unsigned{vars.VARS});
  std::fprintf(out, "\nE_LINE: %5u", unsigned{vars.E_LINE});
  std::fprintf(out, "\nSTKBOT: %5u", unsigned{vars.STKBOT});
  std::fprintf(out, "\nSTKEND: %5u", unsigned{vars.STKEND});
  Write(out, kListingMarker);

  if (!IsValidZx81Program(vars)) {
    Write(out, kInvalidInFile);
    Write(out, kEndMarker);
    return false;
  }
  WalkZx81Program(in, out, vars.D_FILE);
  Write(out, kEndMarker);
  return true;
}

int RunQuenby(const std::vector<std::string>& args, std::ostream& console) {
  console << kConsoleBanner1 << kConsoleBanner2 << kConsoleBanner3 << kConsoleBanner4;
  if (args.size() != 2) {
    console << kUsage1 << kUsage2;
    return FailureEnding(console);
  }
  const std::string& input_name = args[0];
  const std::string& output_name = args[1];

  std::FILE* in = platform::OpenFile(input_name, "rb");
  if (in == nullptr) {
    console << kOpenFailure << input_name;
    return FailureEnding(console);
  }
  std::FILE* out = platform::OpenFile(output_name, "wb");
  if (out == nullptr) {
    console << kOpenFailure << output_name;
    platform::CloseFile(in);
    return FailureEnding(console);
  }
  static char in_buffer[1 << 16];
  static char out_buffer[1 << 16];
  std::setvbuf(in, in_buffer, _IOFBF, sizeof in_buffer);
  std::setvbuf(out, out_buffer, _IOFBF, sizeof out_buffer);

  const bool valid = WriteZx81Listing(in, out, input_name);
  if (!valid)
    console << kInvalidOnConsole;
  platform::CloseFile(in);
  const bool write_failed = std::ferror(out) != 0;
  const bool close_failed = platform::CloseFile(out) != 0;
  if (write_failed || close_failed) {
    console << kWriteFailure << output_name;
    return FailureEnding(console);
  }
  if (!valid)
    return FailureEnding(console);
  console << kReady1 << output_name << kReady2;
  console.flush();
  return QUENBY_OK;
}

#include "varrick/listing.h"

#include <cstdint>
#include <cstring>
#include <string_view>

#include "platform/stdio_files.h"
#include "varrick/display_table.h"

extern const char VARRICK_VERSION_STRING[] = "$VER: Varrick 1.3 (23.08.2001)";

namespace {

// The banners, on the console and at the head of the listing file alike.
constexpr std::string_view kBanner1 = "Varrick 1.3 by Ardley";
constexpr std::string_view kBanner2 = "\nEmail: ardley@example.org";
constexpr std::string_view kBanner3 = "\nBased on Quenby by Velloran";

// Console texts.
constexpr std::string_view kUsage1 = "\n\nUSAGE:";
constexpr std::string_view kUsage2 = "\n\nVarrick filename.p filename.txt";
constexpr std::string_view kOpenFailure = "\n\n   Cannot open ";
constexpr std::string_view kWriteFailure = "\n\n   Cannot write ";
constexpr std::string_view kInvalidOnConsole = "\n\nNot a valid ZX80 program file!";
// puts("\n\nREADY...\n"): the text and the newline puts adds.
constexpr std::string_view kReady = "\n\nREADY...\n\n";
// puts("\n"): two newlines.
constexpr std::string_view kFailureEnding = "\n\n";

// Texts of the listing file.
constexpr std::string_view kFileLine = "\n\nFILE: ";
constexpr std::string_view kVariablesMarker = "\n\n----- SYSTEM VARIABLES -----\n";
constexpr std::string_view kListingMarker = "\n\n----- START OF LISTING -----\n";
constexpr std::string_view kInvalidInFile = "\nThis is not a valid ZX80 program file!";
constexpr std::string_view kEndMarker = "\n\n----- END OF LISTING -----\n";
static_assert(kVariablesMarker.size() == 31 && kListingMarker.size() == 31);
static_assert(kInvalidInFile.size() == 39 && kEndMarker.size() == 29);

void Write(std::FILE* out, std::string_view text) {
  fwrite_unlocked(text.data(), 1, text.size(), out);
}

// Reads exactly `n` bytes into `buffer`; false when the input ends first.
bool ReadWhole(std::FILE* in, std::uint8_t* buffer, std::size_t n) {
  return fread_unlocked(buffer, 1, n, in) == n;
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
// columns (five digits when it needs them), one blank; formatted by hand,
// since it is written for every line.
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

// One variable line such as "\nVARS  : %5d".
void WriteVariable(std::FILE* out, const char* label, unsigned value) {
  std::fprintf(out, "\n%s: %5u", label, value);
}

int FailureEnding(std::ostream& console) {
  console << kFailureEnding;
  console.flush();
  return VARRICK_FAILURE;
}

}  // namespace

void WalkZx80Program(std::FILE* in, std::FILE* stream, const Zx80SystemVariables& vars) {
  WalkOutput out(stream);
  const int d_file = vars.D_FILE;
  // Signed: a VARS of 0 makes the bound -1, and the walk does not run.
  const int program_end = static_cast<int>(vars.VARS) - 1;
  int address = ZX80_PROG_START;
  // Receives a line number or the skipped bytes.
  std::uint8_t bytes[ZX80_SKIP_LENGTH];
  static_assert(ZX80_SKIP_LENGTH >= ZX80_LINE_NUMBER_SIZE);

  if (!ReadWhole(in, bytes, ZX80_LINE_NUMBER_SIZE))
    return;
  if (address < d_file) {
    WriteLineStart(out, ReadZx80LineNumber(bytes));
    address += ZX80_LINE_NUMBER_SIZE;
  }
  while (address < program_end) {
    const int code = getc_unlocked(in);
    if (code == EOF)
      return;
    ++address;
    if (code == ZX80_NEWLINE) {
      if (!ReadWhole(in, bytes, ZX80_LINE_NUMBER_SIZE))
        return;
      if (address < d_file) {
        WriteLineStart(out, ReadZx80LineNumber(bytes));
        address += ZX80_LINE_NUMBER_SIZE;
      }
    } else if (code == ZX80_SKIP_MARK) {
      if (!ReadWhole(in, bytes, ZX80_SKIP_LENGTH))
        return;
      address += ZX80_SKIP_LENGTH;
    } else {
      out.Put(Zx80DisplayText(static_cast<std::uint8_t>(code)));
    }
  }
}

bool WriteZx80Listing(std::FILE* in, std::FILE* out, const std::string& input_name) {
  Write(out, kBanner1);
  Write(out, kBanner2);
  Write(out, kBanner3);

  std::uint8_t block[ZX80_SYSVARS_SIZE] = {};
  const std::size_t got = fread_unlocked(block, 1, sizeof block, in);
  const Zx80SystemVariables vars = ReadZx80SystemVariables(block, got);

  Write(out, kFileLine);
  Write(out, input_name);
  Write(out, kVariablesMarker);
  WriteVariable(out, "FRAMES", ZX80_FRAMES_ADDRESS);
  WriteVariable(out, "PROG  ", ZX80_PROG_START);
  WriteVariable(out, "VARS  ", vars.VARS);
  WriteVariable(out, "E_LINE", vars.E_LINE);
  WriteVariable(out, "D_FILE", vars.D_FILE);
  WriteVariable(out, "DF_EA ", vars.DF_EA);
  WriteVariable(out, "DF_END", vars.DF_END);
  Write(out, kListingMarker);

  if (!IsValidZx80Program(vars)) {
    Write(out, kInvalidInFile);
    Write(out, kEndMarker);
    return false;
  }
  WalkZx80Program(in, out, vars);
  Write(out, kEndMarker);
  return true;
}

int RunVarrick(const std::vector<std::string>& args, std::ostream& console) {
  console << kBanner1 << kBanner2 << kBanner3;
  if (args.size() != 2) {
    console << kUsage1 << kUsage2;
    return FailureEnding(console);
  }
  const std::string& input_name = args[0];
  const std::string& output_name = args[1];

  // A folder cannot be opened as a file, and an output that is the input
  // itself (by any name or link) is refused before it is truncated.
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

  const bool valid = WriteZx80Listing(in, out, input_name);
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
  console << kReady;
  console.flush();
  return VARRICK_OK;
}

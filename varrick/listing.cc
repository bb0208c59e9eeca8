#include "varrick/listing.h"

#include <cstdint>

#include "varrick/display_table.h"

extern constexpr char VARRICK_VERSION_STRING[] = "$VER: Varrick 1.3 (23.08.2001)";

namespace {

using listing::ListingOutcome;
using listing::WalkResult;

// The banners, on the console and at the head of the listing file alike.
constexpr std::string_view kBanners =
    "Varrick 1.3 by Ardley"
    "\nEmail: ardley@example.org"
    "\nBased on Quenby by Velloran";

// The texts of the listing file.
constexpr listing::ListingFileTexts kFileTexts = {
    .head = kBanners,
    .invalid = "\nThis is not a valid ZX80 program file!",
};

// The variable lines: two fixed addresses, then the five values read from
// the block.
void PutVariables(listing::ListingOutput& out, const zx80::Zx80SystemVariables& vars) {
  listing::PutVariable(out, "FRAMES", zx80::ZX80_FRAMES_ADDRESS);
  listing::PutVariable(out, "PROG  ", zx80::ZX80_PROG_START);
  listing::PutVariable(out, "VARS  ", vars.VARS);
  listing::PutVariable(out, "E_LINE", vars.E_LINE);
  listing::PutVariable(out, "D_FILE", vars.D_FILE);
  listing::PutVariable(out, "DF_EA ", vars.DF_EA);
  listing::PutVariable(out, "DF_END", vars.DF_END);
}

// The console texts, the listing, --help and --version.
constexpr listing::FileLister kLister = {
    .texts =
        {
            .banner = kBanners,
            .usage = "\n\nUSAGE:\n\nVarrick filename.p filename.txt",
            .invalid = "\n\nNot a valid ZX80 program file!",
            // puts("\n\nREADY...\n"): the text and the newline puts adds.
            .ready = "\n\nREADY...\n\n",
        },
    .list = WriteZx80Listing,
    .help =
        "Usage: varrick filename.o filename.txt\n"
        "Lists the ZX80 program file filename.o into the text file filename.txt:\n"
        "FRAMES, PROG and five system variables, then every BASIC line with its\n"
        "keywords and operators spelled out.\n",
    // The version string without its "$VER: ".
    .version = std::string_view(VARRICK_VERSION_STRING).substr(6),
};

}  // namespace

WalkResult WalkZx80Program(listing::ByteReader& in, listing::ListingOutput& out,
                           const zx80::Zx80SystemVariables& vars) {
  const int d_file = vars.D_FILE;
  // Signed: a VARS of 0 makes the bound -1, and the walk does not run.
  const int program_end = static_cast<int>(vars.VARS) - 1;
  int address = zx80::ZX80_PROG_START;
  const listing::TextTable& table = Zx80DisplayTable();
  std::uint8_t number[zx80::ZX80_LINE_NUMBER_SIZE];

  if (!in.ReadWhole(number, sizeof number))
    return in.Stopped();
  if (address < d_file) {
    out.PutLineStart(zx80::ReadZx80LineNumber(number));
    address += zx80::ZX80_LINE_NUMBER_SIZE;
  }
  while (address < program_end) {
    address += static_cast<int>(
        listing::PutPlainCodes(in, out, table, static_cast<std::size_t>(program_end - address),
                               zx80::ZX80_NEWLINE, zx80::ZX80_SKIP_MARK));
    if (address >= program_end)
      break;
    const int code = in.Get();
    if (code < 0)
      return in.Stopped();
    ++address;
    if (code == zx80::ZX80_NEWLINE) {
      if (!in.ReadWhole(number, sizeof number))
        return in.Stopped();
      if (address < d_file) {
        out.PutLineStart(zx80::ReadZx80LineNumber(number));
        address += zx80::ZX80_LINE_NUMBER_SIZE;
      }
      // A refused write is seen once a line.
      if (out.failed())
        return WalkResult::kWriteFailed;
    } else if (code == zx80::ZX80_SKIP_MARK) {
      if (!in.Skip(zx80::ZX80_SKIP_LENGTH))
        return in.Stopped();
      address += zx80::ZX80_SKIP_LENGTH;
    } else {
      out.Put(table, static_cast<std::uint8_t>(code));
    }
  }
  return out.failed() ? WalkResult::kWriteFailed : WalkResult::kDone;
}

ListingOutcome WriteZx80Listing(listing::ByteReader& in, listing::ListingOutput& out,
                                std::string_view input_name) {
  // The ZX80 program file as the listing file shows it.
  static constexpr listing::ListedMachine<zx80::Zx80SystemVariables> kZx80 = {
      zx80::ReadZx80SystemVariables, PutVariables, zx80::IsValidZx80Program, WalkZx80Program};
  return listing::WriteListingFile<zx80::ZX80_SYSVARS_SIZE>(in, out, input_name, kFileTexts, kZx80);
}

const listing::FileLister& VarrickLister() {
  return kLister;
}

int RunVarrick(const std::vector<std::string>& args, listing::Console& console) {
  return listing::RunFileLister(args, console, VarrickLister());
}

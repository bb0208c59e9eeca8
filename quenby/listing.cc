#include "quenby/listing.h"

#include "quenby/display_table.h"
#include "zx81/program.h"

// A constexpr at namespace scope has internal linkage by default; extern makes this one visible to
// other translation units.
extern constexpr char QUENBY_VERSION_STRING[] = "$VER: Quenby 2.2 (11.03.99)";

namespace {

using listing::ListingOutcome;
using listing::WalkResult;

// The texts of the listing file.
constexpr listing::ListingFileTexts kFileTexts = {
    .head =
        "\nQuenby 2.2 by Ardley"
        "\n\xA9 1999 Ardley"
        "\nemail: ardley@example.org"
        "\nHeavily based on the original"
        "\nprogram by Velloran 1992"
        "\n\nView this output with Spectrum.font if possible!",
    .invalid = "\nThis is not a valid ZX81 program file!",
};

void PutVariables(listing::ListingOutput& out, const zx81::Zx81SystemVariables& vars) {
  listing::PutVariable(out, "PROG  ", zx81::ZX81_PROG_START);
  listing::PutVariable(out, "D_FILE", vars.D_FILE);
  listing::PutVariable(out, "VARS  ", vars.VARS);
  listing::PutVariable(out, "E_LINE", vars.E_LINE);
  listing::PutVariable(out, "STKBOT", vars.STKBOT);
  listing::PutVariable(out, "STKEND", vars.STKEND);
}

WalkResult Walk(listing::ByteReader& in, listing::ListingOutput& out,
                const zx81::Zx81SystemVariables& vars) {
  return WalkZx81Program(in, out, vars.D_FILE);
}

// The ZX81 program file as the listing file shows it.
constexpr listing::ListedMachine<zx81::Zx81SystemVariables> kZx81 = {
    zx81::ReadZx81SystemVariables, PutVariables, zx81::IsValidZx81Program, Walk};

// The console texts, the listing, --help and --version.
constexpr listing::FileLister kLister = {
    .texts =
        {
            .banner = "\n   Quenby 2.2 by Ardley"
                      "\n   \xA9 1999 Ardley"
                      "\n   Heavily based on the original"
                      "\n   program by Velloran 1992",
            .usage = "\n\n   USAGE:\n\n   Quenby filename.P filename.OUT",
            .invalid = "\n\n   Not a valid ZX81 program file!",
            .ready = "\n\n   READY...\n\n   View with:\n   Multiview ",
            .ready_names_output = true,
            .ready_after_name = " FONTNAME Spectrum FONTSIZE 8\n\n",
        },
    .list = WriteZx81Listing,
    .help =
        "Usage: quenby filename.P filename.OUT\n"
        "Lists the ZX81 program file filename.P into the text file filename.OUT:\n"
        "its system variables and every BASIC line, keywords spelled out.\n"
        "View the listing with: multiview filename.OUT FONTNAME Spectrum FONTSIZE 8\n",
    // The version string without its "$VER: ".
    .version = std::string_view(QUENBY_VERSION_STRING).substr(6),
};

}  // namespace

WalkResult WalkZx81Program(listing::ByteReader& in, listing::ListingOutput& out,
                           std::uint16_t d_file) {
  // Signed and wide: a line whose end code comes later than its length field
  // says moves the counter back.
  long long address = zx81::ZX81_PROG_START;
  long long position = 0;
  const listing::TextTable& table = Zx81DisplayTable();
  std::uint8_t header_bytes[zx81::ZX81_LINE_HEADER_SIZE];

  if (!in.ReadWhole(header_bytes, sizeof header_bytes))
    return in.Stopped();
  zx81::Zx81LineHeader header = zx81::ReadZx81LineHeader(header_bytes);
  if (address < d_file) {
    out.PutLineStart(header.number);
    position = 0;
    address += zx81::ZX81_LINE_HEADER_SIZE;
  }
  while (address < d_file) {
    const std::size_t plain =
        listing::PutPlainCodes(in, out, table, static_cast<std::size_t>(d_file - address),
                               zx81::ZX81_NEWLINE, zx81::ZX81_NUMBER_MARK);
    address += static_cast<long long>(plain);
    position += static_cast<long long>(plain);
    if (address >= d_file)
      break;
    const int code = in.Get();
    if (code < 0)
      return in.Stopped();
    ++address;
    ++position;
    if (code == zx81::ZX81_NEWLINE) {
      if (position != header.length) {
        const long long d = header.length - position;
        if (d > 0 && !in.Skip(static_cast<std::size_t>(d)))
          return in.Stopped();
        address += d;
      }
      if (!in.ReadWhole(header_bytes, sizeof header_bytes))
        return in.Stopped();
      header = zx81::ReadZx81LineHeader(header_bytes);
      if (address < d_file) {
        out.PutLineStart(header.number);
        position = 0;
        address += zx81::ZX81_LINE_HEADER_SIZE;
      }
      // A refused write is seen once a line: the rest of a line stays in
      // memory, at most the program area's size.
      if (out.failed())
        return WalkResult::kWriteFailed;
    } else if (code == zx81::ZX81_NUMBER_MARK) {
      if (!in.Skip(zx81::ZX81_NUMBER_LENGTH))
        return in.Stopped();
      address += zx81::ZX81_NUMBER_LENGTH;
      position += zx81::ZX81_NUMBER_LENGTH;
    } else {
      out.Put(table, static_cast<std::uint8_t>(code));
    }
  }
  return out.failed() ? WalkResult::kWriteFailed : WalkResult::kDone;
}

ListingOutcome WriteZx81Listing(listing::ByteReader& in, listing::ListingOutput& out,
                                std::string_view input_name) {
  return listing::WriteListingFile<zx81::ZX81_SYSVARS_SIZE>(in, out, input_name, kFileTexts, kZx81);
}

const listing::FileLister& QuenbyLister() {
  return kLister;
}

int RunQuenby(const std::vector<std::string>& args, listing::Console& console) {
  return listing::RunFileLister(args, console, QuenbyLister());
}

#include "glimmet/listing.h"

#include <algorithm>
#include <array>
#include <optional>

#include "listing/files.h"
#include "listing/stdio_stream.h"
#include "platform/file_claims.h"
#include "zx81/program.h"

extern const std::string_view GLIMMET_USAGE =
    "Glimmet by Brisbeck for Yarrowmint\n"
    "Lists ZX81 .P files to stdout.\n"
    "Usage:  glimmet infile.p >outfile.txt\n"
    "Lowercase is used for inverse video. Graphics and unused chars\n"
    "give a hash (#) character.\n";

namespace {

using listing::WalkResult;

constexpr std::string_view kFileFailureEnd = "'\n";
constexpr std::string_view kOpenFailure = "Error: couldn't open file '";
constexpr std::string_view kReadFailure = "Error: couldn't read file '";
constexpr std::string_view kWriteFailure = "Error: couldn't write to standard output\n";

// How many codes of a line are copied into the output in one go.
constexpr std::size_t kCodesAtATime = 1024;
static_assert(kCodesAtATime * listing::TextTable::kTextSlotSize <= listing::ListingOutput::kRoom);

// Hands the listing to standard output; a failed write turns the return
// code into a failure with its text on `err`.
int Finish(listing::ListingOutput& out, listing::Console& err, int code) {
  if (!out.Flush()) {
    err.Text(kWriteFailure);
    err.Flush();
    return GLIMMET_FAILURE;
  }
  return code;
}

// A failure text that names the input.
int FileFailure(listing::Console& err, std::string_view text, std::string_view name) {
  err.Text(text);
  err.Name(name);
  err.Text(kFileFailureEnd);
  err.Flush();
  return GLIMMET_FAILURE;
}

}  // namespace

namespace {

// Copies the texts of body[i] .. body[end - 1] into the output, a run of
// codes at a time; a line that is no REM line drops every number mark and
// the 5 bytes after it.
template <bool kRemLine>
void PutCodes(const std::uint8_t* body, std::size_t end, const listing::TextTable& texts,
              listing::ListingOutput& out) {
  std::size_t i = 0;
  while (i < end) {
    const std::size_t stop = std::min(end, i + kCodesAtATime);
    char* to = out.Reserve(kCodesAtATime * listing::TextTable::kTextSlotSize);
    while (i < stop) {
      const std::uint8_t code = body[i];
      if (!kRemLine && code == zx81::ZX81_NUMBER_MARK) {
        i += 1 + zx81::ZX81_NUMBER_LENGTH;
        continue;
      }
      to = texts.CopyTo(to, code);
      ++i;
    }
    out.Commit(to);
  }
}

}  // namespace

void PutGlimmetLine(unsigned number, const std::uint8_t* body, std::size_t length,
                    const listing::TextTable& texts, listing::ListingOutput& out) {
  out.PutDecimal(number, 4);
  if (length >= 2) {
    if (body[0] == zx81::ZX81_REM)
      PutCodes<true>(body, length - 1, texts, out);
    else
      PutCodes<false>(body, length - 1, texts, out);
  }
  out.Put('\n');
}

WalkResult ListGlimmetProgram(listing::ByteReader& in, listing::ListingOutput& out,
                              const listing::TextTable& texts) {
  std::uint8_t block[zx81::ZX81_SYSVARS_SIZE] = {};
  const std::size_t got = in.Read(block, sizeof block);
  if (got < sizeof block && in.failed())
    return WalkResult::kReadFailed;
  const zx81::Zx81SystemVariables vars = zx81::ReadZx81SystemVariables(block, got);
  long remaining = static_cast<long>(vars.D_FILE) - zx81::ZX81_PROG_START;

  std::array<std::uint8_t, GLIMMET_LINE_BUFFER_SIZE> body;
  for (;;) {
    std::uint8_t header_bytes[zx81::ZX81_LINE_HEADER_SIZE];
    if (!in.ReadWhole(header_bytes, sizeof header_bytes))
      return in.Stopped();
    const zx81::Zx81LineHeader header = zx81::ReadZx81LineHeader(header_bytes);
    remaining -= static_cast<long>(zx81::ZX81_LINE_HEADER_SIZE);
    if (header.length > body.size())
      return WalkResult::kDone;
    // A body the reader holds already is listed where it lies.
    const std::uint8_t* line = in.Buffered(header.length);
    if (line == nullptr) {
      if (!in.ReadWhole(body.data(), header.length))
        return in.Stopped();
      line = body.data();
    }
    remaining -= header.length;
    if (remaining < 0)
      return WalkResult::kDone;
    PutGlimmetLine(header.number, line, header.length, texts, out);
    if (line != body.data())
      in.Skip(header.length);
    if (out.failed())
      return WalkResult::kWriteFailed;
  }
}

int RunGlimmet(const std::vector<std::string>& args, const GlimmetOutput& out,
               listing::Console& err) {
  listing::ListingOutput listing(out.sink);
  if (args.size() != 1) {
    listing.Put(GLIMMET_USAGE);
    return Finish(listing, err, GLIMMET_FAILURE);
  }
  const std::string& name = args[0];
  // Standard output is claimed for writing before the input is opened: an
  // input that is the very file it writes to ("glimmet a.p >>a.p") then
  // conflicts with that claim and is not opened, so it is never changed.
  std::optional<platform::FileClaim> out_claim;
  if (out.descriptor >= 0)
    out_claim = platform::ClaimDescriptor(out.descriptor, platform::ClaimAccess::kWrite);
  listing::OpenedFile input(name, "rb");
  if (!input)
    return FileFailure(err, kOpenFailure, name);

  listing::StdioStream stream(input.get());
  listing::ByteReader in(stream);
  const listing::TextTable& texts = out.terminal.utf8() ? GlimmetUtf8Texts() : GlimmetPlainTexts();
  const WalkResult result = ListGlimmetProgram(in, listing, texts);
  input.Close();
  if (result == WalkResult::kReadFailed) {
    const int code = Finish(listing, err, GLIMMET_FAILURE);
    FileFailure(err, kReadFailure, name);
    return code;
  }
  return Finish(listing, err, GLIMMET_OK);
}

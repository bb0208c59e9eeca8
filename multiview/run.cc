/*
 * Runs the viewer from its argument words to a return code. The words are parsed first, then the
 * file is read whole, and only then is a window tried; the terminal is used when the mode asks for
 * it or the window does not work out. The window gets rendered cells, while the terminal path gets
 * the raw bytes. Each failure writes one message to the error stream and ends the run.
 */
#include "multiview/run.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string_view>

#include "cli/cli.h"
#include "multiview/terminal.h"
#include "multiview/window.h"
#include "platform/dos/dos.h"
#include "platform/stdio_files.h"

namespace multiview {

// The first line repeats MULTIVIEW_TEMPLATE by hand, so a change to the template has to be made
// here too. The extern declaration in run.h is what makes this constant visible to other sources,
// as a const is otherwise local to its own.
const std::string_view MULTIVIEW_USAGE =
    "Usage: multiview FILE/A,FONTNAME/K,FONTSIZE/K/N,GLYPHS/K,TITLE/K\n"
    "Shows a listing of the ZX81 and ZX80 listers: in a window when a display\n"
    "answers, else on standard output as UTF-8 (through $PAGER on a terminal).\n"
    "  FONTNAME Spectrum   show the bytes of the Spectrum font's block graphics\n"
    "                      as the ZX81 graphics\n"
    "  FONTSIZE n          the window's cells are 8 pixels times n/4 (4 to 64,\n"
    "                      default 8)\n"
    "  GLYPHS SIMPLE       in the terminal, the grey half blocks drawn with\n"
    "                      characters every font has (default EXACT)\n"
    "  TITLE text          the window's title (default the file name)\n";

namespace {

// The slots of MULTIVIEW_TEMPLATE, in template order.
enum ViewerSlot { kFileSlot, kFontNameSlot, kFontSizeSlot, kGlyphsSlot, kTitleSlot, kSlotCount };

// The platform's text for a ReadArgs fault.
std::string ArgumentFault(platform::LONG code) {
  switch (code) {
    case platform::ERROR_NO_FREE_STORE:
      return "not enough memory available";
    case platform::ERROR_BAD_TEMPLATE:
      return "bad template";
    case platform::ERROR_BAD_NUMBER:
      return "bad number";
    case platform::ERROR_REQUIRED_ARG_MISSING:
      return "required argument missing";
    case platform::ERROR_KEY_NEEDS_ARG:
      return "value after keyword missing";
    case platform::ERROR_TOO_MANY_ARGS:
      return "wrong number of arguments";
    case platform::ERROR_UNMATCHED_QUOTES:
      return "unmatched quotes";
    default:
      return "error " + std::to_string(code);
  }
}

// A read that stops on a fault can leave the bytes before it in `bytes`, so `error` has to be
// checked first.
struct FileBytes {
  std::string bytes;
  std::string error;  // empty when the file was read whole
};

// Frees what ReadArgs returned.
struct FreeReadArgs {
  void operator()(platform::RDArgs* rdargs) const { platform::FreeArgs(rdargs); }
};

// Closes a file opened with platform::OpenFile.
struct CloseListingFile {
  void operator()(std::FILE* file) const { platform::CloseFile(file); }
};

// The GLYPHS value: EXACT or SIMPLE, in any case.
std::optional<ViewerGlyphs> GlyphsFor(std::string_view value) {
  std::string upper(value);
  // The cast to unsigned char matters: toupper is undefined for a negative char, which a byte
  // above 0x7F can be.
  for (char& c : upper)
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (upper == "EXACT")
    return ViewerGlyphs::kExact;
  if (upper == "SIMPLE")
    return ViewerGlyphs::kSimple;
  return std::nullopt;
}

// Reads the whole file `name` (a platform name: "T:..." and "NIL:" work).
FileBytes ReadListingFile(const std::string& name) {
  FileBytes result;
  // Opened in binary, as the graphics bytes, carriage returns and escapes must arrive unchanged.
  const std::unique_ptr<std::FILE, CloseListingFile> file(platform::OpenFile(name, "rb"));
  std::FILE* in = file.get();
  if (in == nullptr) {
    result.error = std::strerror(errno);
    return result;
  }
  char buffer[1 << 16];
  while (true) {
    const std::size_t n = std::fread(buffer, 1, sizeof buffer, in);
    // A short read is no end; only a count of zero is, and it can mean the end of the file or a
    // fault. The ferror check after the loop tells them apart.
    if (n == 0)
      break;
    // Tested before appending, so no more than the limit is ever held. A file of exactly 8388608
    // bytes passes and one byte more is refused.
    if (result.bytes.size() + n > MULTIVIEW_MAX_FILE_BYTES) {
      result.error = "too large to view (more than " +
                     std::to_string(MULTIVIEW_MAX_FILE_BYTES >> 20) + " MiB)";
      break;
    }
    result.bytes.append(buffer, n);
  }
  if (result.error.empty() && std::ferror(in))
    result.error = std::strerror(errno);
  return result;
}

}  // namespace

std::variant<ViewerArguments, std::string> ParseViewerArguments(
    const std::vector<std::string>& words, std::FILE* in, std::FILE* out) {
  // Has to come before ReadArgs, which is not handed the words itself.
  platform::SetProgramArguments(words, in, out);
  // A slot still zero after ReadArgs means the argument was not given, and the default in
  // ViewerArguments stands.
  platform::LONG slots[kSlotCount] = {};
  const std::unique_ptr<platform::RDArgs, FreeReadArgs> rdargs(
      platform::ReadArgs(MULTIVIEW_TEMPLATE, slots, nullptr));
  if (rdargs == nullptr)
    return ArgumentFault(platform::IoErr());
  ViewerArguments arguments;
  // FILE/A makes this slot certain to be set once ReadArgs succeeds. The text is copied into a
  // std::string, since `rdargs` is freed on return.
  arguments.file = reinterpret_cast<const char*>(slots[kFileSlot]);
  if (slots[kFontNameSlot] != 0)
    arguments.font = ViewerFontFor(reinterpret_cast<const char*>(slots[kFontNameSlot]));
  std::string fault;
  if (slots[kFontSizeSlot] != 0) {
    // A /N slot holds the address of the number, not the number, so a given 0 still differs from
    // no FONTSIZE and is refused by the range check.
    const platform::LONG size = *reinterpret_cast<const platform::LONG*>(slots[kFontSizeSlot]);
    if (size < VIEWER_MIN_FONT_SIZE || size > VIEWER_MAX_FONT_SIZE) {
      fault = "FONTSIZE must be from " + std::to_string(VIEWER_MIN_FONT_SIZE) + " to " +
              std::to_string(VIEWER_MAX_FONT_SIZE);
    } else {
      arguments.font_size = static_cast<int>(size);
    }
  }
  // Skipped after a FONTSIZE fault, so the first fault is the one reported.
  if (fault.empty() && slots[kGlyphsSlot] != 0) {
    const auto glyphs = GlyphsFor(reinterpret_cast<const char*>(slots[kGlyphsSlot]));
    if (glyphs)
      arguments.glyphs = *glyphs;
    else
      fault = "GLYPHS must be EXACT or SIMPLE";
  }
  // The flag, not an empty string, later decides between this title and the file name.
  if (slots[kTitleSlot] != 0) {
    arguments.title = reinterpret_cast<const char*>(slots[kTitleSlot]);
    arguments.has_title = true;
  }
  if (!fault.empty())
    return fault;
  return arguments;
}

int RunMultiview(const std::vector<std::string>& words, std::FILE* in, std::FILE* out,
                 std::FILE* err, ViewerMode mode) {
  const cli::Terminal err_terminal(fileno(err));
  auto parsed = ParseViewerArguments(words, in, out);
  if (const auto* fault = std::get_if<std::string>(&parsed)) {
    const std::string message = err_terminal.Text("multiview: " + *fault + "\nUsage: multiview " +
                                                  MULTIVIEW_TEMPLATE + "\n");
    std::fwrite(message.data(), 1, message.size(), err);
    return platform::RETURN_FAIL;
  }
  const auto& arguments = std::get<ViewerArguments>(parsed);
  // Read before any display is opened, so a bad file gives the same message and code with or
  // without one.
  const FileBytes file = ReadListingFile(arguments.file);
  if (!file.error.empty()) {
    const std::string message = err_terminal.Message("multiview: cannot show \"", arguments.file,
                                                     "\": " + file.error + "\n");
    std::fwrite(message.data(), 1, message.size(), err);
    return platform::RETURN_ERROR;
  }
  // The mode is tested first, so kTerminal never touches the display.
  if (mode == ViewerMode::kAuto && OpenViewerDisplay()) {
    const ViewerListing listing = RenderListing(file.bytes, arguments.font);
    // Any outcome but kClosed falls through to the terminal, so the listing is still shown when
    // the window fails.
    if (ShowInWindow(listing, arguments.has_title ? arguments.title : arguments.file,
                     arguments.font_size) == WindowOutcome::kClosed) {
      return platform::RETURN_OK;
    }
  }
  if (!ShowInTerminal(file.bytes, arguments.font, arguments.glyphs, out)) {
    const std::string message = err_terminal.Text(
        std::string("multiview: cannot write the listing: ") + std::strerror(errno) + "\n");
    std::fwrite(message.data(), 1, message.size(), err);
    return platform::RETURN_ERROR;
  }
  return platform::RETURN_OK;
}

}  // namespace multiview

#include "multiview/run.h"

#include <cerrno>
#include <cstring>
#include <string_view>

#include "multiview/terminal.h"
#include "multiview/window.h"
#include "platform/dos/dos.h"
#include "platform/stdio_files.h"

namespace multiview {
namespace {

// The slots of MULTIVIEW_TEMPLATE, in template order.
enum ViewerSlot { kFileSlot, kFontNameSlot, kFontSizeSlot, kSlotCount };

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

struct FileBytes {
  std::string bytes;
  std::string error;  // empty when the file was read whole
};

// Reads the whole file `name` (a platform name: "T:..." and "NIL:" work).
FileBytes ReadListingFile(const std::string& name) {
  FileBytes result;
  std::FILE* in = platform::OpenFile(name, "rb");
  if (in == nullptr) {
    result.error = std::strerror(errno);
    return result;
  }
  char buffer[1 << 16];
  while (true) {
    const std::size_t n = std::fread(buffer, 1, sizeof buffer, in);
    if (n == 0)
      break;
    if (result.bytes.size() + n > MULTIVIEW_MAX_FILE_BYTES) {
      result.error = "too large to view (more than " +
                     std::to_string(MULTIVIEW_MAX_FILE_BYTES >> 20) + " MiB)";
      break;
    }
    result.bytes.append(buffer, n);
  }
  if (result.error.empty() && std::ferror(in))
    result.error = std::strerror(errno);
  platform::CloseFile(in);
  return result;
}

}  // namespace

std::variant<ViewerArguments, std::string> ParseViewerArguments(
    const std::vector<std::string>& words, std::FILE* in, std::FILE* out) {
  platform::SetProgramArguments(words, in, out);
  platform::LONG slots[kSlotCount] = {};
  platform::RDArgs* rdargs = platform::ReadArgs(MULTIVIEW_TEMPLATE, slots, nullptr);
  if (rdargs == nullptr)
    return ArgumentFault(platform::IoErr());
  ViewerArguments arguments;
  arguments.file = reinterpret_cast<const char*>(slots[kFileSlot]);
  if (slots[kFontNameSlot] != 0)
    arguments.font = ViewerFontFor(reinterpret_cast<const char*>(slots[kFontNameSlot]));
  std::string fault;
  if (slots[kFontSizeSlot] != 0) {
    const platform::LONG size = *reinterpret_cast<const platform::LONG*>(slots[kFontSizeSlot]);
    if (size < VIEWER_MIN_FONT_SIZE || size > VIEWER_MAX_FONT_SIZE) {
      fault = "FONTSIZE must be from " + std::to_string(VIEWER_MIN_FONT_SIZE) + " to " +
              std::to_string(VIEWER_MAX_FONT_SIZE);
    } else {
      arguments.font_size = static_cast<int>(size);
    }
  }
  platform::FreeArgs(rdargs);
  if (!fault.empty())
    return fault;
  return arguments;
}

int RunMultiview(const std::vector<std::string>& words, std::FILE* in, std::FILE* out,
                 std::FILE* err, ViewerMode mode) {
  auto parsed = ParseViewerArguments(words, in, out);
  if (const auto* fault = std::get_if<std::string>(&parsed)) {
    std::fprintf(err, "multiview: %s\nUsage: multiview %s\n", fault->c_str(), MULTIVIEW_TEMPLATE);
    return platform::RETURN_FAIL;
  }
  const auto& arguments = std::get<ViewerArguments>(parsed);
  const FileBytes file = ReadListingFile(arguments.file);
  if (!file.error.empty()) {
    std::fprintf(err, "multiview: cannot show \"%s\": %s\n", arguments.file.c_str(),
                 file.error.c_str());
    return platform::RETURN_ERROR;
  }
  if (mode == ViewerMode::kAuto && OpenViewerDisplay()) {
    const ViewerListing listing = RenderListing(file.bytes, arguments.font);
    if (ShowInWindow(listing, arguments.file, arguments.font_size) == WindowOutcome::kClosed)
      return platform::RETURN_OK;
  }
  if (!ShowInTerminal(file.bytes, arguments.font, out)) {
    std::fprintf(err, "multiview: cannot write the listing: %s\n", std::strerror(errno));
    return platform::RETURN_ERROR;
  }
  return platform::RETURN_OK;
}

}  // namespace multiview

#include "tamsel/run.h"

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <span>

#include "cli/cli.h"
#include "cli/output_file.h"
#include "platform/dos/dos.h"
#include "tamsel/copy.h"
#include "tamsel/descriptors.h"
#include "tamsel/snapshot.h"
#include "zx/program_file.h"

namespace {

using platform::BPTR;
using platform::LONG;

constexpr char kBanner[] = "Tamsel by Ardley <ardley@example.org>\n";
constexpr char kPurpose[] = "Converts ZX81 snaps to and from .P and .81 formats\n";
constexpr const char* kUsage[] = {
    "\nrequired argument missing\n\n",
    "Usage: Tamsel <input file> <output file> [P|81]\n\n",
    "Tamsel converts based on the input file extension.\n",
    "Specify the input format using the optional P or 81 switch.\n",
};
constexpr char kNoInput[] = "\nunable to open input file\n";
constexpr char kNoOutput[] = "\nunable to open output file\n";
constexpr char kNoMemory[] = "\nnot enough memory\n";
constexpr char kReadError[] = "\nerror reading input file\n";
constexpr char kWriteError[] = "\nerror writing output file\n";
constexpr char kCreated81[] = "\nCreated .81\n";
constexpr char kCreatedP[] = "\nCreated .P\n";
constexpr char kNoNameEnd[] = "\nthe name at the start of the .p81 input never ends\n";
constexpr char kNoTapeName[] =
    "\nno ZX81 tape name can be made of the output name (letters, digits, space and "
    "\"$:?()><=+-*/;,.)\n";

// The most bytes of a .p81 input looked at for the end of its name.
constexpr std::size_t kP81NameSearch = std::size_t{64} << 10;

// Where the messages go: each as the terminal shows it (the exact bytes
// anywhere but on a terminal), flushed at once, so that it is out before
// the next step begins.
class Console {
 public:
  Console(std::FILE* stream, const cli::Terminal& terminal)
      : stream_(stream), terminal_(terminal) {}
  void Say(const char* message) const {
    const std::string text = terminal_.Text(message);
    std::fwrite(text.data(), 1, text.size(), stream_);
    std::fflush(stream_);
  }

 private:
  std::FILE* stream_;
  const cli::Terminal& terminal_;
};

// The buffer of a copy that cannot go through the kernel, and of every
// copy with the checksum: a few pages, reused; the memory of a run never
// grows with the file.
constexpr std::size_t kCopyBufferSize = std::size_t{256} << 10;

// Owns an open DOS file handle: closed when the owner goes.
class DosFile {
 public:
  explicit DosFile(BPTR file) : file_(file) {}
  ~DosFile() { platform::Close(file_); }
  DosFile(const DosFile&) = delete;
  DosFile& operator=(const DosFile&) = delete;

  explicit operator bool() const { return file_ != nullptr; }
  // The host descriptor under the handle; nothing is buffered on it while
  // no byte has been read through the handle.
  int fd() const { return file_->fd; }

 private:
  BPTR file_;
};

// Owns a block of the platform's memory, released with its size.
class MemoryBlock {
 public:
  explicit MemoryBlock(LONG size) : size_(size), block_(platform::AllocMem(size)) {}
  ~MemoryBlock() { platform::FreeMem(block_, size_); }
  MemoryBlock(const MemoryBlock&) = delete;
  MemoryBlock& operator=(const MemoryBlock&) = delete;

  // False when the block could not be had.
  explicit operator bool() const { return block_ != nullptr; }

 private:
  LONG size_;
  void* block_;
};

// The copy buffer, or an empty span when it cannot be had (a copy that
// needs it then fails as a read error, as the platform's buffered read does
// when it has no buffer).
class CopyBuffer {
 public:
  CopyBuffer() : bytes_(new (std::nothrow) std::uint8_t[kCopyBufferSize]) {}
  std::span<std::uint8_t> get() const {
    return bytes_ ? std::span<std::uint8_t>(bytes_.get(), kCopyBufferSize)
                  : std::span<std::uint8_t>();
  }

 private:
  std::unique_ptr<std::uint8_t[]> bytes_;
};

// The name the output file is opened by: a lone "-" is the file of that
// name in the current folder (not standard output).
std::string OutputName(const std::string& name) {
  return name == "-" ? "./-" : name;
}

// Whether the input still holds `count` bytes from its position on, read
// without writing any: a .P input is judged whole before its output is, so
// a short or failing input is reported as such even when the output also
// fails.
bool InputHolds(DescriptorEnds& ends, std::uint64_t count, std::span<std::uint8_t> buffer) {
  InputOnly<DescriptorEnds> input(ends);
  return CopyBytes(input, count, false, buffer).result == CopyResult::kDone;
}

// The .p81 parts of a run: the length of the name in front of the input's
// image (0 for any input but a .p81), and the name written in front of the
// output's bytes (none for any output but a .p81).
struct P81Parts {
  std::int64_t input_name_length = 0;
  std::vector<std::uint8_t> output_name;
};

// The tape name a .p81 output gets: its file name's last part (after the
// last "/" or ":"), less the extension, in ZX81 codes; nothing when it has a
// character the ZX81 has no code for, or none at all.
std::optional<std::vector<std::uint8_t>> OutputTapeName(const std::string& output_name) {
  std::string_view base = output_name;
  const std::size_t cut = base.find_last_of("/:");
  if (cut != std::string_view::npos)
    base.remove_prefix(cut + 1);
  base = base.substr(
      0, base.size() - std::min(base.size(), zx::FormatExtension(zx::FileFormat::kZx81P81).size()));
  return zx::Zx81NameFromText(base);
}

// Finds the end of a .p81 input's name (the input is open on `fd`, at its
// start) and moves the input's position behind it. False, with the message
// said, when it cannot be read or never ends.
bool SkipInputName(int fd, P81Parts& parts, const Console& console) {
  const auto head = ReadAt(fd, 0, kP81NameSearch);
  if (!head) {
    console.Say(kReadError);
    return false;
  }
  const std::optional<std::size_t> length = zx::P81NameLength(*head);
  if (!length) {
    console.Say(kNoNameEnd);
    return false;
  }
  parts.input_name_length = static_cast<std::int64_t>(*length);
  if (lseek(fd, static_cast<off_t>(*length), SEEK_SET) < 0) {
    console.Say(kReadError);
    return false;
  }
  return true;
}

// .P to .81: the image bytes of the input (all of a bare memory image, all
// but the trailer byte otherwise) copied into the output.
int ConvertFilePTo81(const std::string& input_name, const std::string& output_name, P81Parts& parts,
                     bool input_p81, const Console& console) {
  DosFile in(platform::Open(input_name.c_str(), platform::MODE_OLDFILE));
  if (!in) {
    console.Say(kNoInput);
    return TAMSEL_FAILURE;
  }
  // The conversion needs no buffer of the file's size, but a file for which
  // the platform's allocator has no such block is refused as it always was
  // (an empty file, one that cannot be sought, one too large).
  std::int64_t size = FileSize(in.fd());
  if (input_p81 && size > 0 && !SkipInputName(in.fd(), parts, console))
    return TAMSEL_FAILURE;
  size -= parts.input_name_length;
  if (!MemoryBlock(static_cast<LONG>(size))) {
    console.Say(kNoMemory);
    return TAMSEL_FAILURE;
  }
  const std::vector<std::uint8_t> head = ReadHead(in.fd(), size, parts.input_name_length);
  const std::uint64_t count = PImageSize(head, static_cast<std::uint64_t>(size));
  const CopyBuffer buffer;
  cli::OutputFile out("tamsel");
  if (!out.Open(OutputName(output_name), nullptr)) {
    DescriptorEnds input(in.fd(), -1);
    console.Say(InputHolds(input, count, buffer.get()) ? kNoOutput : kReadError);
    return TAMSEL_FAILURE;
  }
  DescriptorEnds ends(in.fd(), out.fd());
  if (!ends.Write(parts.output_name.data(), parts.output_name.size())) {
    console.Say(InputHolds(ends, count, buffer.get()) ? kWriteError : kReadError);
    return TAMSEL_FAILURE;
  }
  const CopyOutcome copied = CopyBytes(ends, count, false, buffer.get());
  if (copied.result == CopyResult::kReadError) {
    console.Say(kReadError);
    return TAMSEL_FAILURE;
  }
  if (copied.result == CopyResult::kWriteError) {
    console.Say(InputHolds(ends, count - copied.taken, buffer.get()) ? kWriteError : kReadError);
    return TAMSEL_FAILURE;
  }
  if (!out.Commit(nullptr)) {
    console.Say(kWriteError);
    return TAMSEL_FAILURE;
  }
  console.Say(kCreated81);
  return TAMSEL_OK;
}

// .81 to .P: the whole input copied into the output, then the trailer byte.
int ConvertFile81ToP(const std::string& input_name, const std::string& output_name, bool checksum,
                     P81Parts& parts, bool input_p81, const Console& console) {
  DosFile in(platform::Open(input_name.c_str(), platform::MODE_OLDFILE));
  if (!in) {
    console.Say(kNoInput);
    return TAMSEL_FAILURE;
  }
  if (input_p81 && !SkipInputName(in.fd(), parts, console))
    return TAMSEL_FAILURE;
  cli::OutputFile out("tamsel");
  if (!out.Open(OutputName(output_name), nullptr)) {
    console.Say(kNoOutput);
    return TAMSEL_FAILURE;
  }
  const CopyBuffer buffer;
  DescriptorEnds ends(in.fd(), out.fd());
  if (!ends.Write(parts.output_name.data(), parts.output_name.size())) {
    console.Say(kWriteError);
    return TAMSEL_FAILURE;
  }
  const CopyOutcome copied = CopyBytes(ends, COPY_TO_END, checksum, buffer.get());
  if (copied.result == CopyResult::kReadError) {
    console.Say(kReadError);
    return TAMSEL_FAILURE;
  }
  const std::uint8_t trailer = PTrailer(checksum, copied.checksum);
  if (copied.result == CopyResult::kWriteError || !ends.Write(&trailer, 1) ||
      !out.Commit(nullptr)) {
    console.Say(kWriteError);
    return TAMSEL_FAILURE;
  }
  console.Say(kCreatedP);
  return TAMSEL_OK;
}

}  // namespace

std::string InputExtension(std::string_view input_name) {
  std::string extension(input_name.size() < 2 ? input_name
                                              : input_name.substr(input_name.size() - 2));
  for (char& c : extension) {
    if (c >= 'a' && c <= 'z')
      c = static_cast<char>(c - 0x20);
  }
  return extension;
}

Direction ChooseDirection(const TamselSwitches& switches, std::string_view input_name) {
  if (switches.eighty_one || switches.checksum)
    return Direction::k81ToP;
  if (switches.p)
    return Direction::kPTo81;
  // A .p81 file holds a name and then .P bytes.
  if (zx::FormatFromName(input_name) == zx::FileFormat::kZx81P81)
    return Direction::kPTo81;
  return std::strncmp(InputExtension(input_name).c_str(), ".P", 2) == 0 ? Direction::kPTo81
                                                                        : Direction::k81ToP;
}

int RunTamsel(const std::vector<std::string>& args, std::FILE* in, std::FILE* console_stream,
              const cli::Terminal& terminal) {
  const Console console(console_stream, terminal);
  console.Say(kBanner);
  console.Say(kPurpose);

  platform::SetProgramArguments(args, in, console_stream);
  LONG slots[kSlotCount] = {};
  platform::RDArgs* parsed = platform::ReadArgs(TAMSEL_TEMPLATE, slots, nullptr);
  if (parsed == nullptr) {
    for (const char* line : kUsage)
      console.Say(line);
    return TAMSEL_FAILURE;
  }
  // The whole names, never cut.
  const std::string input_name = reinterpret_cast<const char*>(slots[kSlotInfile]);
  const std::string output_name = reinterpret_cast<const char*>(slots[kSlotOutfile]);
  TamselSwitches switches;
  switches.p = slots[kSlotP] != 0;
  switches.eighty_one = slots[kSlot81] != 0;
  switches.checksum = slots[kSlotChecksum] != 0;
  const Direction direction = ChooseDirection(switches, input_name);
  platform::FreeArgs(parsed);

  P81Parts parts;
  const bool input_p81 = zx::FormatFromName(input_name) == zx::FileFormat::kZx81P81;
  if (zx::FormatFromName(output_name) == zx::FileFormat::kZx81P81) {
    std::optional<std::vector<std::uint8_t>> name = OutputTapeName(output_name);
    if (!name) {
      console.Say(kNoTapeName);
      return TAMSEL_FAILURE;
    }
    parts.output_name = std::move(*name);
  }
  if (direction == Direction::kPTo81)
    return ConvertFilePTo81(input_name, output_name, parts, input_p81, console);
  return ConvertFile81ToP(input_name, output_name, switches.checksum, parts, input_p81, console);
}

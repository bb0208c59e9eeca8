#include "tamsel/run.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>

#include "platform/dos/dos.h"
#include "platform/stdio_files.h"
#include "tamsel/snapshot.h"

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

// Every message is out before the next step begins.
void Say(std::FILE* console, const char* message) {
  std::fputs(message, console);
  std::fflush(console);
}

// The bytes of a file handle, through the buffered byte read.
class FileSource {
 public:
  explicit FileSource(BPTR file) : reader_(file) {}
  LONG Get() { return reader_.FGetC(); }
  bool Failed() const { return platform::IoErr() != 0; }
  std::span<const std::uint8_t> Buffered() const { return reader_.Buffered(); }
  void Skip(std::size_t count) { reader_.Skip(count); }

 private:
  platform::FileReader reader_;
};

// Bytes into a file handle, through the buffered byte write.
class FileSink {
 public:
  explicit FileSink(BPTR file) : writer_(file) {}
  bool Put(std::uint8_t byte) { return writer_.FPutC(byte) >= 0; }
  std::span<std::uint8_t> Room() const { return writer_.Room(); }
  void Advance(std::size_t count) { writer_.Advance(count); }

 private:
  platform::FileWriter writer_;
};

// Owns an open DOS file handle: closed when the owner goes, unless Close()
// has closed it first and reported how that went.
class DosFile {
 public:
  explicit DosFile(BPTR file) : file_(file) {}
  ~DosFile() { platform::Close(file_); }
  DosFile(const DosFile&) = delete;
  DosFile& operator=(const DosFile&) = delete;

  BPTR get() const { return file_; }
  explicit operator bool() const { return file_ != nullptr; }
  // Closes the handle now; false when the buffered bytes could not be
  // written or the close failed.
  bool Close() {
    const LONG closed = platform::Close(file_);
    file_ = nullptr;
    return closed != platform::DOSFALSE;
  }

 private:
  BPTR file_;
};

// Owns a block of the platform's memory, released with its size.
class MemoryBlock {
 public:
  explicit MemoryBlock(LONG size)
      : size_(size), bytes_(static_cast<std::uint8_t*>(platform::AllocMem(size))) {}
  ~MemoryBlock() { platform::FreeMem(bytes_, size_); }
  MemoryBlock(const MemoryBlock&) = delete;
  MemoryBlock& operator=(const MemoryBlock&) = delete;

  // Null when the block could not be had.
  std::uint8_t* get() const { return bytes_; }
  std::span<const std::uint8_t> bytes() const { return {bytes_, static_cast<std::size_t>(size_)}; }

 private:
  LONG size_;
  std::uint8_t* bytes_;
};

// An output file that is kept only when the conversion completes: unless
// Keep() succeeds, the handle is closed and a regular file deleted when the
// owner goes, so that an output exists only after a complete conversion. A
// device (such as /dev/full) is never deleted.
class NewOutput {
 public:
  explicit NewOutput(const std::string& name)
      : name_(name), file_(platform::Open(name.c_str(), platform::MODE_NEWFILE)) {}
  ~NewOutput() {
    if (!file_)
      return;
    const bool regular = platform::IsRegularFile(file_.get());
    file_.Close();
    if (regular)
      platform::DeleteFile(name_.c_str());
  }
  NewOutput(const NewOutput&) = delete;
  NewOutput& operator=(const NewOutput&) = delete;

  BPTR get() const { return file_.get(); }
  explicit operator bool() const { return static_cast<bool>(file_); }
  // Closes the finished output; false (and the file deleted when regular)
  // when the close reports a failed write.
  bool Keep() {
    const bool regular = platform::IsRegularFile(file_.get());
    if (file_.Close())
      return true;
    if (regular)
      platform::DeleteFile(name_.c_str());
    return false;
  }

 private:
  std::string name_;
  DosFile file_;
};

// Streams the .81 input into the .P output with its trailer byte. The
// cursors are gone when this returns, so the handles can be closed.
ConversionResult StreamWithTrailer(BPTR in, BPTR out, bool checksum) {
  FileSource source(in);
  FileSink sink(out);
  return Convert81ToP(source, sink, checksum);
}

// The size of the open file as a seek to its end finds it: a regular file's
// size from its handle, any other file's end found by a seek (after which
// the handle is back at the start), or -1 when it cannot be sought.
LONG FileSize(BPTR file) {
  struct stat st;
  if (fstat(file->fd, &st) != 0)
    return -1;
  if (S_ISREG(st.st_mode))
    return static_cast<LONG>(st.st_size);
  const off_t end = lseek(file->fd, 0, SEEK_END);
  if (end < 0 || lseek(file->fd, 0, SEEK_SET) != 0)
    return -1;
  return static_cast<LONG>(end);
}

// .P to .81: the whole input in one buffer, written less its last byte.
int ConvertFilePTo81(const std::string& input_name, const std::string& output_name,
                     std::FILE* console) {
  DosFile in(platform::Open(input_name.c_str(), platform::MODE_OLDFILE));
  if (!in) {
    Say(console, kNoInput);
    return TAMSEL_FAILURE;
  }
  const LONG size = FileSize(in.get());
  MemoryBlock buffer(size);
  if (buffer.get() == nullptr) {
    Say(console, kNoMemory);
    return TAMSEL_FAILURE;
  }
  // Everything but the trailer byte, which is never read (and stays zero).
  if (platform::Read(in.get(), buffer.get(), size - 1) != size - 1) {
    Say(console, kReadError);
    return TAMSEL_FAILURE;
  }
  const auto image = ConvertPTo81(buffer.bytes());
  const LONG image_size = static_cast<LONG>(image.size());
  NewOutput out(output_name);
  if (!out) {
    Say(console, kNoOutput);
    return TAMSEL_FAILURE;
  }
  if (platform::Write(out.get(), image.data(), image_size) != image_size || !out.Keep()) {
    Say(console, kWriteError);
    return TAMSEL_FAILURE;
  }
  Say(console, kCreated81);
  return TAMSEL_OK;
}

// .81 to .P: a stream through the buffered byte operations.
int ConvertFile81ToP(const std::string& input_name, const std::string& output_name, bool checksum,
                     std::FILE* console) {
  DosFile in(platform::Open(input_name.c_str(), platform::MODE_OLDFILE));
  if (!in) {
    Say(console, kNoInput);
    return TAMSEL_FAILURE;
  }
  NewOutput out(output_name);
  if (!out) {
    Say(console, kNoOutput);
    return TAMSEL_FAILURE;
  }
  const ConversionResult result = StreamWithTrailer(in.get(), out.get(), checksum);
  if (result == ConversionResult::kReadError) {
    Say(console, kReadError);
    return TAMSEL_FAILURE;
  }
  if (result == ConversionResult::kWriteError || !out.Keep()) {
    Say(console, kWriteError);
    return TAMSEL_FAILURE;
  }
  Say(console, kCreatedP);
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
  return std::strncmp(InputExtension(input_name).c_str(), ".P", 2) == 0 ? Direction::kPTo81
                                                                        : Direction::k81ToP;
}

int RunTamsel(const std::vector<std::string>& args, std::FILE* in, std::FILE* console) {
  Say(console, kBanner);
  Say(console, kPurpose);

  platform::SetProgramArguments(args, in, console);
  LONG slots[kSlotCount] = {};
  platform::RDArgs* parsed = platform::ReadArgs(TAMSEL_TEMPLATE, slots, nullptr);
  if (parsed == nullptr) {
    for (const char* line : kUsage)
      Say(console, line);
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

  if (direction == Direction::kPTo81)
    return ConvertFilePTo81(input_name, output_name, console);
  return ConvertFile81ToP(input_name, output_name, switches.checksum, console);
}

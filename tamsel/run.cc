#include "tamsel/run.h"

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

// Streams the .81 input into the .P output with its trailer byte. The
// cursors are gone when this returns, so the handles can be closed.
ConversionResult StreamWithTrailer(BPTR in, BPTR out, bool checksum) {
  FileSource source(in);
  FileSink sink(out);
  return Convert81ToP(source, sink, checksum);
}

// Closes an output whose conversion failed and deletes it when it is a
// regular file, so that an output exists only after a complete conversion.
// A device (such as /dev/full) is left alone.
void DiscardOutput(BPTR out, const std::string& output_name) {
  const bool regular = platform::IsRegularFile(out);
  platform::Close(out);
  if (regular)
    platform::DeleteFile(output_name.c_str());
}

// The size of the file `name` as a seek to its end finds it, or -1 when the
// file cannot be opened or sought.
LONG FileSize(const std::string& name) {
  std::FILE* stream = platform::OpenFile(name, "rb");
  if (stream == nullptr)
    return -1;
  LONG size = -1;
  if (std::fseek(stream, 0, SEEK_END) == 0)
    size = static_cast<LONG>(std::ftell(stream));
  platform::CloseFile(stream);
  return size;
}

// .P to .81: the whole input in one buffer, written less its last byte.
int ConvertFilePTo81(const std::string& input_name, const std::string& output_name,
                     std::FILE* console) {
  BPTR in = platform::Open(input_name.c_str(), platform::MODE_OLDFILE);
  if (in == nullptr) {
    Say(console, kNoInput);
    return TAMSEL_FAILURE;
  }
  const LONG size = FileSize(input_name);
  auto* buffer = static_cast<std::uint8_t*>(platform::AllocMem(size));
  if (buffer == nullptr) {
    Say(console, kNoMemory);
    platform::Close(in);
    return TAMSEL_FAILURE;
  }
  // Everything but the trailer byte, which is never read (and stays zero).
  if (platform::Read(in, buffer, size - 1) != size - 1) {
    Say(console, kReadError);
    platform::FreeMem(buffer, size);
    platform::Close(in);
    return TAMSEL_FAILURE;
  }
  const auto image =
      ConvertPTo81(std::span<const std::uint8_t>(buffer, static_cast<std::size_t>(size)));
  const LONG image_size = static_cast<LONG>(image.size());
  BPTR out = platform::Open(output_name.c_str(), platform::MODE_NEWFILE);
  if (out == nullptr) {
    Say(console, kNoOutput);
    platform::FreeMem(buffer, size);
    platform::Close(in);
    return TAMSEL_FAILURE;
  }
  if (platform::Write(out, image.data(), image_size) != image_size) {
    DiscardOutput(out, output_name);
    Say(console, kWriteError);
    platform::FreeMem(buffer, size);
    platform::Close(in);
    return TAMSEL_FAILURE;
  }
  const bool regular = platform::IsRegularFile(out);
  if (platform::Close(out) == platform::DOSFALSE) {
    if (regular)
      platform::DeleteFile(output_name.c_str());
    Say(console, kWriteError);
    platform::FreeMem(buffer, size);
    platform::Close(in);
    return TAMSEL_FAILURE;
  }
  Say(console, kCreated81);
  platform::FreeMem(buffer, size);
  platform::Close(in);
  return TAMSEL_OK;
}

// .81 to .P: a stream through the buffered byte operations.
int ConvertFile81ToP(const std::string& input_name, const std::string& output_name, bool checksum,
                     std::FILE* console) {
  BPTR in = platform::Open(input_name.c_str(), platform::MODE_OLDFILE);
  if (in == nullptr) {
    Say(console, kNoInput);
    return TAMSEL_FAILURE;
  }
  BPTR out = platform::Open(output_name.c_str(), platform::MODE_NEWFILE);
  if (out == nullptr) {
    Say(console, kNoOutput);
    platform::Close(in);
    return TAMSEL_FAILURE;
  }
  const ConversionResult result = StreamWithTrailer(in, out, checksum);
  const char* failure = nullptr;
  if (result == ConversionResult::kReadError) {
    failure = kReadError;
    DiscardOutput(out, output_name);
  } else if (result == ConversionResult::kWriteError) {
    failure = kWriteError;
    DiscardOutput(out, output_name);
  } else {
    const bool regular = platform::IsRegularFile(out);
    if (platform::Close(out) == platform::DOSFALSE) {
      failure = kWriteError;
      if (regular)
        platform::DeleteFile(output_name.c_str());
    }
  }
  if (failure != nullptr) {
    Say(console, failure);
    platform::Close(in);
    return TAMSEL_FAILURE;
  }
  Say(console, kCreatedP);
  platform::Close(in);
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

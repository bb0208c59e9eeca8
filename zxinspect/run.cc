#include "zxinspect/run.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/files.h"
#include "cli/options.h"
#include "cli/output_file.h"
#include "platform/file_claims.h"
#include "zxinspect/json_report.h"
#include "zxinspect/picture.h"
#include "zxinspect/png.h"
#include "zxinspect/report.h"
#include "zxinspect/text_report.h"

namespace zxinspect {

const char kUsage[] =
    "Usage: zxinspect [OPTION]... FILE...\n"
    "Shows what a ZX81 or ZX80 program file holds: the system variables, the\n"
    "BASIC lines, numbers whose hidden form differs from their digits, machine\n"
    "code in REM lines, the variables and the screen.\n"
    "\n"
    "  -j, --json             one JSON object per file instead of the text report\n"
    "  -s, --screen=FILE.png  draw the screen of the (one) file as a PNG image\n"
    "      --scale=N          pixels of the PNG for each screen pixel, 1 to 16\n"
    "                         (default 2)\n"
    "  -m, --machine=MACHINE  read every file as a zx81 or zx80 program,\n"
    "                         whatever its name\n"
    "  -h, --help             show this help and exit\n"
    "      --version          show the version and exit\n"
    "\n"
    "Without --machine the format comes from the name: .p, .81, .p81 (ZX81),\n"
    ".o, .80 (ZX80), in any case.\n"
    "Exit status: 0 when every file was read, 1 when a file could not be read\n"
    "or an output not written, 2 for wrong options.\n";

const char kVersion[] = "zxinspect 1.0";

namespace {

// These start at 256, above the value of any option letter, so that what getopt_long returns for
// an option without a letter cannot be mistaken for one with a letter.
enum OptionCode { kScaleOption = 256, kVersionOption };

// Filled by Parse and only read afterwards. An empty `screen` means that no PNG is wanted, an
// empty `machine` that each file's name decides.
struct Options {
  bool json = false;
  std::optional<std::string> screen;
  int scale = 2;
  std::optional<Machine> machine;
  std::vector<std::string> files;
};

// Closes a stream when it goes.
class Stream {
 public:
  explicit Stream(std::FILE* file) : file_(file) {}
  ~Stream() {
    if (file_ != nullptr)
      std::fclose(file_);
  }
  Stream(const Stream&) = delete;
  Stream& operator=(const Stream&) = delete;
  std::FILE* get() const { return file_; }
  // Closes the stream; false when that fails.
  bool Close() {
    // The pointer is cleared first so that the destructor does not close the stream again. The
    // buffered bytes are written by fclose, so a full disk may show only here. The stream must be
    // open: call this once at most, and not after a failed fopen.
    std::FILE* file = file_;
    file_ = nullptr;
    return std::fclose(file) == 0;
  }

 private:
  std::FILE* file_;
};

// Reads the file open on `fd` into `kept` up to the bytes a report needs
// (BytesNeeded), and counts all its bytes in `size`, so that a long file
// takes no more memory than a short one. The reason when it cannot be read
// or is longer than kMaxFileSize.
std::optional<std::string> ReadProgram(int fd, FileFormat format, std::vector<std::uint8_t>& kept,
                                       std::size_t& size) {
  constexpr std::size_t kStep = 65536;
  const std::unique_ptr<std::uint8_t[]> buffer =
      std::make_unique_for_overwrite<std::uint8_t[]>(kStep);
  // Empty until BytesNeeded can give a number from the bytes kept so far; up to then every byte is
  // kept.
  std::optional<std::size_t> needed;
  size = 0;
  for (;;) {
    ssize_t got;
    do {
      // A signal can interrupt the read before it delivers anything; that is no failure, so the
      // read is made again.
      got = read(fd, buffer.get(), kStep);
    } while (got < 0 && errno == EINTR);
    if (got < 0)
      return std::string(std::strerror(errno));
    if (got == 0)
      return std::nullopt;
    // Counted and checked before anything is stored, so `kept` cannot grow past the limit. A file
    // of exactly 1048576 bytes passes, one of 1048577 does not.
    size += static_cast<std::size_t>(got);
    if (size > kMaxFileSize)
      return std::string("it is larger than 1 MiB, more than a program file can hold");
    std::size_t keep = static_cast<std::size_t>(got);
    // Say 65536 bytes are kept and 70000 are needed: the next full step adds 4464 of its bytes and
    // later steps add none. These are still read, for the count. The comparison keeps the unsigned
    // subtraction from wrapping below zero.
    if (needed)
      keep = std::min(keep, *needed > kept.size() ? *needed - kept.size() : 0);
    kept.insert(kept.end(), buffer.get(), buffer.get() + keep);
    // The step that settles the number may already have brought too much: with 154 bytes needed
    // and 65536 read, the rest is cut off again here.
    if (!needed) {
      needed = BytesNeeded(format, kept);
      if (needed && kept.size() > *needed)
        kept.resize(*needed);
    }
  }
}

// Why a report holds no screen, in words that follow "holds no display
// file".
std::string NoScreenReason(const Report& report) {
  if (!report.whole_block)
    return "it is too short for the system variables";
  const std::string d_file = "D_FILE " + std::to_string(report.key.D_FILE);
  if (report.key.D_FILE >= report.parts.memory.end())
    return d_file + (report.machine == Machine::kZx80 ? " is not saved in the file"
                                                      : " lies outside the file");
  return d_file + " lies below the program area";
}

// The long names of an ambiguous start, as "--screen or --scale".
std::string Alternatives(const std::vector<std::string>& names) {
  std::string text;
  for (std::size_t i = 0; i < names.size(); ++i) {
    text += i == 0 ? "" : i + 1 == names.size() ? " or " : ", ";
    text += names[i];
  }
  return text;
}

class Run {
 public:
  explicit Run(const cli::Console& console)
      : out_(console.out),
        err_(console.err),
        out_terminal_(console.out_terminal),
        err_terminal_(console.err_terminal) {}

  int Main(const std::vector<std::string>& args) {
    // Asked before Parse, so that an answer here ends the run whatever the other words are.
    if (const std::optional<int> answer = cli::AnswerHelpOrVersion(args, kUsage, kVersion))
      return *answer;
    Options options;
    if (const std::optional<int> code = Parse(args, options))
      return *code;
    // Only ever changed to kExitNotRead, so one bad file among good ones decides the code,
    // wherever it stands.
    int code = kExitRead;
    for (const std::string& file : options.files) {
      if (!Inspect(file, options))
        code = kExitNotRead;
    }
    // Output is buffered, so a write error may come up only with this flush; ferror adds the
    // errors of earlier writes, whose results are not looked at where they are made.
    if (std::fflush(out_) != 0 || std::ferror(out_)) {
      std::fputs("zxinspect: cannot write the report to standard output\n", err_);
      return kExitNotRead;
    }
    return code;
  }

 private:
  void Message(std::string_view before, std::string_view name, std::string_view after) {
    const std::string text = err_terminal_.Message(before, name, after);
    std::fwrite(text.data(), 1, text.size(), err_);
  }

  // A word of the command line as it may be shown inside a message.
  std::string Shown(std::string_view word) const { return err_terminal_.Name(word); }

  // Returns the code as well, so that Parse can end with it in one statement. The length goes
  // along with the text because a string_view need not end with a null.
  int BadOptions(std::string_view message) {
    std::fprintf(err_, "zxinspect: %.*s\nTry 'zxinspect --help' for more.\n",
                 static_cast<int>(message.size()), message.data());
    return kExitBadOptions;
  }

  // The message for the fault that ended the options. An unknown long
  // option is shown up to its "=" (all of it when the name before the "="
  // is empty, which begins every long name).
  std::string FaultMessage(const cli::OptionFault& fault) const {
    const std::string& word = fault.word;
    const std::size_t equals = word.find('=');
    switch (fault.kind) {
      case cli::OptionFaultKind::kNeedsValue:
        return "the option " + Shown(word) + " wants a value";
      case cli::OptionFaultKind::kTakesNoValue:
        return "the option " + Shown(fault.option) + " takes no value";
      case cli::OptionFaultKind::kAmbiguous:
        if (fault.option != "--")
          return "the option " + Shown(fault.option) +
                 " is ambiguous: " + Alternatives(fault.candidates);
        break;
      case cli::OptionFaultKind::kUnknown:
        break;
    }
    if (word.starts_with("--"))
      return "unknown option " + Shown(word.substr(0, equals == 2 ? std::string::npos : equals));
    return "unknown option -" + Shown(fault.option.substr(1));
  }

  // Reads the options into `options`; a return code when the run ends here.
  std::optional<int> Parse(const std::vector<std::string>& args, Options& options) {
    static const cli::OptionSpec kSpecs[] = {
        {'j', "json", 'j', false},        {'s', "screen", 's', true},
        {kScaleOption, "scale", 0, true}, {'m', "machine", 'm', true},
        {'h', "help", 'h', false},        {kVersionOption, "version", 0, false},
    };
    const cli::OptionScan scan = cli::ScanOptions(args, kSpecs);
    // The options before a fault are acted on in order, so that "-h" before
    // a wrong option still shows the help.
    bool scale_given = false;
    for (const cli::GivenOption& given : scan.arguments.options) {
      const std::string& value = given.value;
      switch (given.id) {
        case 'j':
          options.json = true;
          break;
        case 's':
          if (options.screen)
            return BadOptions("--screen is given more than once");
          if (value.empty())
            return BadOptions("--screen wants a file name");
          options.screen = value;
          break;
        case kScaleOption: {
          if (scale_given)
            return BadOptions("--scale is given more than once");
          scale_given = true;
          const std::string_view text = value;
          int scale = 0;
          bool digits = !text.empty() && text.size() <= 2;
          for (const char c : text) {
            digits = digits && c >= '0' && c <= '9';
            scale = scale * 10 + (c - '0');
          }
          if (!digits || scale < kMinScale || scale > kMaxScale)
            return BadOptions("--scale wants a whole number from 1 to 16");
          options.scale = scale;
          break;
        }
        case 'm': {
          if (options.machine)
            return BadOptions("--machine is given more than once");
          std::string name = value;
          for (char& c : name)
            c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
          if (name == "zx81")
            options.machine = Machine::kZx81;
          else if (name == "zx80")
            options.machine = Machine::kZx80;
          else
            return BadOptions("--machine wants zx81 or zx80");
          break;
        }
        case 'h':
          std::fputs(kUsage, out_);
          return std::fflush(out_) == 0 ? kExitRead : kExitNotRead;
        case kVersionOption:
          std::fputs(cli::VersionText(kVersion).c_str(), out_);
          return std::fflush(out_) == 0 ? kExitRead : kExitNotRead;
      }
    }
    if (scan.fault)
      return BadOptions(FaultMessage(*scan.fault));
    options.files = scan.arguments.operands;
    if (options.files.empty())
      return BadOptions("no file given");
    if (options.screen && options.files.size() != 1)
      return BadOptions("--screen draws the screen of one file; " +
                        std::to_string(options.files.size()) + " given");
    return std::nullopt;
  }

  // Reports a file that cannot be read; false.
  bool NotRead(const std::string& file, std::string_view reason, const Options& options) {
    // The message goes out in both modes; with --json an object on the output stands for the
    // failed file as well, so each file named still has its line there.
    Message("zxinspect: cannot read ", file, ": " + std::string(reason) + "\n");
    if (options.json) {
      std::string text;
      AppendJsonError(file, reason, text);
      std::fwrite(text.data(), 1, text.size(), out_);
    }
    return false;
  }

  // Reads, reports and perhaps draws one file; false when something failed.
  bool Inspect(const std::string& file, const Options& options) {
    const std::optional<FileFormat> format = ChooseFormat(file, options.machine);
    if (!format) {
      return NotRead(file,
                     "the name does not say the machine (.p, .81, .p81, .o, .80); give "
                     "--machine zx81 or zx80",
                     options);
    }
    // Not blocking on a FIFO without a writer; reads block again below.
    cli::UniqueFd fd(open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (fd.get() < 0)
      return NotRead(file, std::strerror(errno), options);
    struct stat info;
    if (fstat(fd.get(), &info) != 0)
      return NotRead(file, std::strerror(errno), options);
    if (S_ISDIR(info.st_mode))
      return NotRead(file, "it is a folder", options);
    if (S_ISFIFO(info.st_mode)) {
      // Opened without waiting, a FIFO reads as empty until its writer
      // comes: it is opened again waiting for one.
      fd = cli::UniqueFd(open(file.c_str(), O_RDONLY | O_CLOEXEC));
      if (fd.get() < 0)
        return NotRead(file, std::strerror(errno), options);
    }
    fcntl(fd.get(), F_SETFL, fcntl(fd.get(), F_GETFL) & ~O_NONBLOCK);
    // The input's identity stays claimed, so that the PNG cannot replace it.
    std::optional<platform::FileClaim> claim =
        platform::ClaimDescriptor(fd.get(), platform::ClaimAccess::kRead);
    std::vector<std::uint8_t> bytes;
    std::size_t size = 0;
    if (const std::optional<std::string> failure = ReadProgram(fd.get(), *format, bytes, size))
      return NotRead(file, *failure, options);

    const Report report =
        zxinspect::Inspect(out_terminal_.Name(file), *format, std::move(bytes), size);
    if (options.json) {
      std::string text;
      AppendJsonReport(report, text);
      std::fwrite(text.data(), 1, text.size(), out_);
    } else {
      WriteTextReport(report, out_);
    }
    if (!options.screen)
      return true;
    return DrawPng(report, *options.screen, options.scale);
  }

  bool DrawPng(const Report& report, const std::string& path, int scale) {
    if (!report.screen) {
      Message("zxinspect: no PNG written: ", report.file,
              " holds no display file (" + NoScreenReason(report) + ")\n");
      return false;
    }
    // Written whole or not at all: an existing file stays as it was when
    // the write fails. "-" is a file of that name, as standard output
    // holds the report.
    cli::OutputFile output("zxinspect");
    std::string error;
    if (!output.Open(path == "-" ? "./-" : path, &error)) {
      Message("zxinspect: cannot write ", path, ": " + error + "\n");
      return false;
    }
    const int fd = dup(output.fd());
    Stream png(fd >= 0 ? fdopen(fd, "wb") : nullptr);
    if (png.get() == nullptr) {
      Message("zxinspect: cannot write ", path, ": " + std::string(std::strerror(errno)) + "\n");
      if (fd >= 0)
        close(fd);
      return false;
    }
    const std::vector<std::uint8_t> pixels = DrawScreen(report.machine, *report.screen, scale);
    bool written = WritePng(png.get(), kScreenWidth * scale, kScreenHeight * scale, pixels, error);
    if (!png.Close() && written) {
      written = false;
      error = std::strerror(errno);
    }
    if (written && !output.Commit(&error))
      written = false;
    if (!written)
      Message("zxinspect: cannot write ", path, ": " + error + "\n");
    return written;
  }

  // Both streams belong to the caller: they are written and flushed here, not closed.
  std::FILE* out_;
  std::FILE* err_;
  // Held by reference, so the terminals must outlive this object; it lasts for one call of
  // RunZxinspect.
  const cli::Terminal& out_terminal_;
  const cli::Terminal& err_terminal_;
};

}  // namespace

int RunZxinspect(const std::vector<std::string>& args, const cli::Console& console,
                 bool out_closed) {
  if (out_closed) {
    std::fputs("zxinspect: standard output is closed: there is nowhere to write the report\n",
               console.err);
    return kExitNotRead;
  }
  return Run(console).Main(args);
}

}  // namespace zxinspect

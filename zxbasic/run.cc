#include "zxbasic/run.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <string_view>
#include <variant>

#include "cli/files.h"
#include "cli/options.h"
#include "cli/output_file.h"
#include "platform/file_claims.h"
#include "zx/bytes.h"
#include "zx/format_error.h"
#include "zx/program_file.h"
#include "zxbasic/file_text.h"
#include "zxbasic/notations/notations.h"
#include "zxbasic/text_form.h"

namespace {

constexpr int kDone = 0;
constexpr int kFailed = 1;
constexpr int kUsage = 2;

// The largest program file list reads: a .p81 name and 64K of memory.
constexpr std::size_t ZXBASIC_MAX_PROGRAM_FILE = 1u << 20;
// The largest text make reads: far more than the text of any program that
// fits the ZX81's 64K of addresses (about 17 characters a byte at most).
constexpr std::size_t ZXBASIC_MAX_TEXT = 4u << 20;

enum class Command { kList, kMake };

struct Options {
  Command command = Command::kList;
  std::string input;
  std::optional<std::string> output;
  std::optional<std::uint16_t> autorun;
  bool force = false;
  bool allow_full = false;
  std::optional<zx::Machine> machine;
  std::optional<std::string> name;
  std::optional<notations::Notation> notation;
};

// The first line of a zxbasic text that names its notation, which list
// writes where the lines alone would not tell it (make reads a text with no
// marks at all as magazine text).
constexpr std::string_view kOwnMark = "#notation zxbasic\n";

// Whether `detected` leaves the notation untold with zxbasic's own text
// among the candidates (its lines would read differently in another).
bool OwnReadingIsACandidate(const notations::Detection& detected) {
  return !detected.notation &&
         std::find(detected.candidates.begin(), detected.candidates.end(),
                   notations::Notation::kZxbasic) != detected.candidates.end();
}

// Whether a text list writes needs kOwnMark in front to be made back as
// zxbasic's text.
bool NeedsOwnMark(std::string_view text) {
  return OwnReadingIsACandidate(notations::Detect("", text));
}

std::string HexText(std::span<const std::uint8_t> bytes) {
  std::string text;
  char byte[4];
  for (const std::uint8_t b : bytes) {
    std::snprintf(byte, sizeof byte, text.empty() ? "%02X" : " %02X", b);
    text += byte;
  }
  return text;
}

// True when `image`, read as a ZX81 program's, has its areas out of order
// while as a ZX80 program's (from 16384) they lie in order and end where
// the file ends.
bool LooksLikeZx80(std::span<const std::uint8_t> image) {
  auto word = [&](std::size_t offset) { return unsigned{zx::WordLowFirst(image, offset)}; };
  if (image.size() < 40)
    return false;
  const unsigned d_file = word(3);
  const unsigned vars = word(7);
  const unsigned e_line = word(11);
  const bool zx81 =
      16509 <= d_file && d_file <= vars && vars <= e_line && e_line <= 16393 + image.size();
  // The same bytes from 16384: VARS at offset 8, E_LINE at offset 10.
  const unsigned vars80 = word(8);
  const unsigned e_line80 = word(10);
  return !zx81 && 16424 <= vars80 && vars80 <= e_line80 && e_line80 == 16384 + image.size();
}

// True when `image`, read as a ZX80 program's (from 16384), has its areas
// out of order while as a ZX81 program's (from 16393) they lie in order.
bool LooksLikeZx81(std::span<const std::uint8_t> image) {
  auto word = [&](std::size_t offset) { return unsigned{zx::WordLowFirst(image, offset)}; };
  if (image.size() < 116)
    return false;
  const unsigned vars80 = word(8);
  const unsigned e_line80 = word(10);
  const bool zx80 = 16424 <= vars80 && vars80 <= e_line80 && e_line80 <= 16384 + image.size();
  const unsigned d_file = word(3);
  const unsigned vars = word(7);
  const unsigned e_line = word(11);
  const bool zx81 =
      16509 <= d_file && d_file <= vars && vars <= e_line && e_line <= 16393 + image.size();
  return !zx80 && zx81;
}

// Reads the text `name` ("-": standard input) up to ZXBASIC_MAX_TEXT
// bytes; `cut` when it holds more. `claim` gets the read claim on the
// file, so that no output replaces it while it is held.
bool ReadTextFile(const std::string& name, std::string& text, bool& cut, std::string& reason,
                  std::optional<platform::FileClaim>& claim) {
  cli::UniqueFd owned;
  int fd = STDIN_FILENO;
  if (name != "-") {
    owned = cli::UniqueFd(::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!owned.valid()) {
      reason = std::strerror(errno);
      return false;
    }
    fd = owned.get();
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
      ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  }
  struct stat info;
  if (::fstat(fd, &info) != 0) {
    reason = std::strerror(errno);
    return false;
  }
  if (owned.valid() && S_ISFIFO(info.st_mode)) {
    // Opened without waiting, a FIFO reads as empty until its writer comes:
    // it is opened again waiting for one, so that no empty program is made.
    cli::UniqueFd waited(::open(name.c_str(), O_RDONLY | O_CLOEXEC));
    if (!waited.valid()) {
      reason = std::strerror(errno);
      return false;
    }
    owned = std::move(waited);
    fd = owned.get();
  }
  if (S_ISDIR(info.st_mode)) {
    reason = "it is a folder";
    return false;
  }
  claim = platform::ClaimDescriptor(fd, platform::ClaimAccess::kRead);
  char buffer[65536];
  cut = false;
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR)
        continue;
      reason = std::strerror(errno);
      return false;
    }
    if (got == 0)
      return true;
    const std::size_t room = ZXBASIC_MAX_TEXT - text.size();
    if (static_cast<std::size_t>(got) > room) {
      text.append(buffer, room);
      cut = true;
      return true;
    }
    text.append(buffer, static_cast<std::size_t>(got));
  }
}

// Only `name` is folded, and only its ASCII letters, so `suffix` must be given in small letters:
// "A.BAS" ends with ".bas".
bool EndsWithFolded(std::string_view name, std::string_view suffix) {
  if (name.size() < suffix.size())
    return false;
  for (std::size_t k = 0; k < suffix.size(); ++k) {
    char c = name[name.size() - suffix.size() + k];
    if (c >= 'A' && c <= 'Z')
      c = static_cast<char>(c - 'A' + 'a');
    if (c != suffix[k])
      return false;
  }
  return true;
}

class Runner {
 public:
  explicit Runner(const ZxbasicConsole& console) : console_(console) {}

  int Run(const std::vector<std::string>& args);

 private:
  // "zxbasic: " and the message on standard error.
  void Say(const std::string& text) const {
    std::fprintf(console_.err, "zxbasic: %s\n", text.c_str());
  }
  void SayAbout(const std::string& name, const std::string& text) const { SayAt(name, 0, 0, text); }
  // "NAME:LINE:COLUMN: text" (line and column left out when 0).
  void SayAt(const std::string& name, std::size_t line, std::size_t column,
             const std::string& text) const {
    const std::string shown = name == "-" ? "standard input" : name;
    std::string where;
    if (line > 0)
      where = ":" + std::to_string(line) + ":" + std::to_string(column);
    // The messages are UTF-8 and may hold the text's own characters: on a
    // terminal, control characters and bytes that are no UTF-8 are shown
    // as '?', as in names.
    Say(console_.err_terminal.Name(shown) + where + ": " + console_.err_terminal.Name(text));
  }
  int UsageError(const std::string& text) const {
    Say(text);
    std::fprintf(console_.err, "Try 'zxbasic --help'.\n");
    return kUsage;
  }
  std::optional<int> ParseArguments(const std::vector<std::string>& args, Options& options);
  int List(const Options& options);
  int Make(const Options& options);
  int Write(const Options& options, const std::string& output, std::span<const std::uint8_t> bytes);

  const ZxbasicConsole& console_;
};

std::optional<int> Runner::ParseArguments(const std::vector<std::string>& args, Options& options) {
  enum : int {
    kOutput = 'o',
    kForce = 'f',
    kHelp = 'h',
    kVersion = 1000,
    kAllowFull,
    kAutorun,
    kMachine,
    kName,
    kNotation
  };
  static constexpr cli::OptionSpec kSpecs[] = {
      {kOutput, "output", 'o', true},       {kForce, "force", 'f', false},
      {kHelp, "help", 'h', false},          {kVersion, "version", 0, false},
      {kAllowFull, "allow-full", 0, false}, {kAutorun, "autorun", 0, true},
      {kMachine, "machine", 0, true},       {kName, "name", 0, true},
      {kNotation, "notation", 0, true},
  };
  const cli::OptionScan scan = cli::ScanOptions(args, kSpecs);
  std::optional<std::string> autorun_text;
  std::optional<std::string> machine_text;
  std::optional<std::string> notation_text;
  // The options in the order given, up to a fault: --help and --version
  // answer at once, a value option given twice is refused.
  for (const cli::GivenOption& given : scan.arguments.options) {
    std::optional<std::string>* target = nullptr;
    switch (given.id) {
      case kHelp:
        std::fputs(ZXBASIC_USAGE, console_.out);
        return std::fflush(console_.out) == 0 && !std::ferror(console_.out) ? kDone : kFailed;
      case kVersion:
        std::fputs(cli::VersionText(ZXBASIC_VERSION).c_str(), console_.out);
        return std::fflush(console_.out) == 0 && !std::ferror(console_.out) ? kDone : kFailed;
      case kForce:
        options.force = true;
        break;
      case kAllowFull:
        options.allow_full = true;
        break;
      case kOutput:
        target = &options.output;
        break;
      case kAutorun:
        target = &autorun_text;
        break;
      case kMachine:
        target = &machine_text;
        break;
      case kName:
        target = &options.name;
        break;
      case kNotation:
        target = &notation_text;
        break;
      default:
        break;
    }
    if (target == nullptr)
      continue;
    if (target->has_value())
      return UsageError("option '" + given.spelled + "' is given twice");
    *target = given.value;
  }
  if (scan.fault) {
    const cli::OptionFault& fault = *scan.fault;
    switch (fault.kind) {
      case cli::OptionFaultKind::kUnknown:
        return UsageError("unknown option '" + fault.word + "'");
      case cli::OptionFaultKind::kNeedsValue:
        return UsageError("option '" + fault.option + "' needs a value");
      case cli::OptionFaultKind::kTakesNoValue:
        return UsageError("option '" + fault.spelled + "' takes no value ('" + fault.word + "')");
      case cli::OptionFaultKind::kAmbiguous: {
        std::string names;
        for (std::size_t k = 0; k < fault.candidates.size(); ++k)
          names += (k == 0                             ? ""
                    : k + 1 == fault.candidates.size() ? " or "
                                                       : ", ") +
                   fault.candidates[k];
        return UsageError("option '" + fault.option + "' is ambiguous: " + names);
      }
    }
  }
  const std::vector<std::string>& words = scan.arguments.operands;

  if (words.empty())
    return UsageError("no command: list or make");
  if (words[0] == "list") {
    options.command = Command::kList;
  } else if (words[0] == "make") {
    options.command = Command::kMake;
  } else {
    return UsageError("unknown command '" + words[0] + "' (the commands are list and make)");
  }
  if (words.size() < 2)
    return UsageError(words[0] + " needs an input file");
  if (words.size() > 2)
    return UsageError("one input file only ('" + words[2] + "' is one too many)");
  options.input = words[1];
  if (options.output && options.output->empty())
    return UsageError("the output name is empty");
  if (machine_text) {
    if (*machine_text == "zx81")
      options.machine = zx::Machine::kZx81;
    else if (*machine_text == "zx80")
      options.machine = zx::Machine::kZx80;
    else
      return UsageError("--machine is zx81 or zx80, not '" + *machine_text + "'");
  }
  if (notation_text) {
    options.notation = notations::NotationFromName(*notation_text);
    if (!options.notation) {
      std::string names;
      for (const notations::Notation notation : notations::AllNotations())
        names += (names.empty() ? "" : ", ") + std::string(notations::NotationName(notation));
      return UsageError("--notation is one of " + names + ", not '" + *notation_text + "'");
    }
  }
  if (options.name && options.command != Command::kMake)
    return UsageError("--name belongs to make");
  if ((options.force || options.allow_full) && options.command != Command::kMake)
    return UsageError(std::string(options.force ? "--force" : "--allow-full") + " belongs to make");
  if (autorun_text) {
    if (options.command != Command::kMake)
      return UsageError("--autorun belongs to make");
    const std::string& text = *autorun_text;
    unsigned long line = 0;
    bool ok = !text.empty() && text.size() <= 5;
    for (const char c : text) {
      ok = ok && c >= '0' && c <= '9';
      line = line * 10 + static_cast<unsigned long>(c - '0');
    }
    if (!ok || line > 65535)
      return UsageError("--autorun takes a line number from 0 to 65535, not '" + text + "'");
    options.autorun = static_cast<std::uint16_t>(line);
  }
  return std::nullopt;
}

int Runner::Write(const Options& options, const std::string& output,
                  std::span<const std::uint8_t> bytes) {
  if (output == "-") {
    if (options.command == Command::kMake && console_.out_is_terminal)
      return UsageError("a program file is not written to a terminal: name a file with -o");
    if (cli::StandardOutputWasClosed()) {
      Say("standard output is closed: nothing written (name a file with -o)");
      return kFailed;
    }
    if (std::fwrite(bytes.data(), 1, bytes.size(), console_.out) != bytes.size() ||
        std::fflush(console_.out) != 0) {
      Say("cannot write to standard output");
      return kFailed;
    }
    return kDone;
  }
  cli::OutputFile file("zxbasic");
  std::string error;
  if (!file.Open(output, &error)) {
    SayAbout(output, "cannot be written: " + error);
    return kFailed;
  }
  if (!cli::WriteAll(file.fd(), bytes)) {
    SayAbout(output, std::string("cannot be written: ") + std::strerror(errno));
    return kFailed;
  }
  if (!file.Commit(&error)) {
    SayAbout(output, "cannot be written: " + error);
    return kFailed;
  }
  return kDone;
}

int Runner::List(const Options& options) {
  std::optional<zx::FileFormat> format = zx::FormatFromName(options.input);
  if (options.machine)
    format = *options.machine == zx::Machine::kZx80                   ? zx::FileFormat::kZx80O
             : format && zx::MachineOf(*format) == zx::Machine::kZx81 ? *format
                                                                      : zx::FileFormat::kZx81P;
  if (!format)
    format = zx::FileFormat::kZx81P;
  cli::ReadResult read = cli::ReadWholeFile(options.input, ZXBASIC_MAX_PROGRAM_FILE);
  if (!read.ok()) {
    SayAbout(options.input, "cannot be read: " + read.message);
    return kFailed;
  }
  zx::ProgramFile file;
  try {
    file = zx::ReadProgramFile(read.bytes, *format);
  } catch (const zx::FormatError& error) {
    SayAbout(options.input, error.what());
    return kFailed;
  }
  std::string text;
  if (zx::MachineOf(*format) == zx::Machine::kZx80) {
    if (LooksLikeZx81(file.image) && !options.machine) {
      SayAbout(options.input,
               "is a ZX81 program, not a ZX80 one (its system variables are a ZX81's): name it "
               ".p or give --machine zx81");
      return kFailed;
    }
    text = "#machine zx80\n" + ListImageText(file.image, zx::Machine::kZx80);
  } else {
    if (LooksLikeZx80(file.image) && !options.machine) {
      SayAbout(options.input,
               "is a ZX80 program, not a ZX81 one (its system variables are a ZX80's): name it "
               ".o or give --machine zx80");
      return kFailed;
    }
    if (*format == zx::FileFormat::kZx81P81) {
      const std::string name = zx::Zx81NameToText(file.name);
      const auto back = zx::Zx81NameFromText(name);
      if (back && *back == file.name && name.find('\n') == std::string::npos)
        text += "#name " + name + "\n";
      else
        text += "#name-bytes " + HexText(file.name) + "\n";
    }
    text += ListImageText(file.image, zx::Machine::kZx81);
  }
  if ((!options.notation || *options.notation == notations::Notation::kZxbasic) &&
      NeedsOwnMark(text))
    text = std::string(kOwnMark) + text;
  if (options.notation && *options.notation != notations::Notation::kZxbasic) {
    std::string lines;
    std::optional<std::uint16_t> autorun;
    std::vector<std::string> kept_out;
    std::size_t start = 0;
    while (start < text.size()) {
      const std::size_t end = text.find('\n', start);
      const std::string_view line = std::string_view(text).substr(start, end - start);
      start = end + 1;
      if (!line.empty() && line[0] >= '0' && line[0] <= '9') {
        lines += std::string(line) + "\n";
      } else if (line.rfind("#autorun ", 0) == 0) {
        autorun = static_cast<std::uint16_t>(std::stoul(std::string(line.substr(9))));
      } else if (line.rfind("#", 0) == 0) {
        const std::string what(line.substr(0, line.find(' ')));
        if (std::find(kept_out.begin(), kept_out.end(), what) == kept_out.end())
          kept_out.push_back(what);
      }
    }
    const std::string_view notation_name = notations::NotationName(*options.notation);
    if (!kept_out.empty()) {
      std::string what;
      for (const std::string& part : kept_out)
        what += (what.empty() ? "" : ", ") + part;
      SayAbout(options.input, "holds more than the BASIC lines and the autorun line that " +
                                  std::string(notation_name) +
                                  " text carries (zxbasic's text writes them as " + what +
                                  "): nothing written; list it without --notation to keep all");
      return kFailed;
    }
    const notations::Written written = notations::Write(*options.notation, lines, autorun);
    if (!written.errors.empty()) {
      for (const notations::Diagnostic& error : written.errors)
        SayAt(options.input, static_cast<std::size_t>(error.line),
              static_cast<std::size_t>(error.column), error.message);
      Say("nothing written");
      return kFailed;
    }
    text = written.text;
  }
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  return Write(options, options.output.value_or("-"), std::span(bytes, text.size()));
}

// Feeds the lines of `text` to `maker`; false when it stopped reading.
// `last_line_open`: the text's last line has no line feed.
template <typename Maker>
bool FeedLines(std::string_view text, Maker& maker, std::size_t& count) {
  std::size_t start = 0;
  count = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos)
      break;
    if (!maker.AddLine(++count, text.substr(start, end - start)))
      return false;
    start = end + 1;
  }
  return true;
}

int Runner::Make(const Options& options) {
  if (!options.output && options.input == "-")
    return UsageError("make reads standard input: name the output with -o");
  // The text, read up to the largest any program has; a longer text is
  // read as far as that, so that it is refused at its first line that does
  // not fit.
  std::string text;
  bool cut = false;
  std::optional<platform::FileClaim> claim;  // held until the output is written
  {
    std::string reason;
    if (!ReadTextFile(options.input, text, cut, reason, claim)) {
      SayAbout(options.input, "cannot be read: " + reason);
      return kFailed;
    }
  }
  if (text.rfind("\xEF\xBB\xBF", 0) == 0)
    text.erase(0, 3);  // a UTF-8 byte-order mark
  if (cut) {
    const std::size_t last = text.rfind('\n');
    text.resize(last == std::string::npos ? 0 : last + 1);
  }

  std::string output;
  if (options.output) {
    output = *options.output;
  } else {
    output = options.input;
    if (EndsWithFolded(output, ".bas"))
      output.resize(output.size() - 4);
    // A ZX80 program's text makes a .o file.
    const bool zx80 = options.machine ? *options.machine == zx::Machine::kZx80
                                      : text.rfind("#machine zx80\n", 0) == 0 ||
                                            EndsWithFolded(options.input, ".b80");
    output += zx80 ? ".o" : ".p";
    struct stat info;
    if (!options.force && ::lstat(output.c_str(), &info) == 0) {
      SayAbout(output,
               "exists already: nothing written (give --force to replace it, or -o to "
               "name the output)");
      return kFailed;
    }
  }
  const auto format = zx::FormatFromName(output).value_or(
      options.machine == zx::Machine::kZx80 ? zx::FileFormat::kZx80O : zx::FileFormat::kZx81P);

  // zxbasic's own text, or another tool's.
  std::optional<notations::Notation> notation = options.notation;
  bool machine_zx80 =
      options.machine == zx::Machine::kZx80 || zx::MachineOf(format) == zx::Machine::kZx80;
  if (text.rfind("#machine zx80\n", 0) == 0) {
    machine_zx80 = true;
  }
  std::string translated_text;
  std::string foreign_hint;
  std::optional<std::uint16_t> autorun = options.autorun;
  std::optional<std::string> name_given = options.name;
  std::string_view lines = text;
  // zxbasic's own reading, kept for when another notation's reading fails
  // too.
  std::vector<FileTextError> own_errors;
  std::size_t own_error_count = 0;
  bool detected_notation = false;
  if (!notation) {
    // Read as zxbasic's text first; when that fails, see whether another
    // notation reads it.
    ImageMaker probe(machine_zx80 ? zx::Machine::kZx80 : zx::Machine::kZx81, options.allow_full,
                     autorun);
    std::size_t count = 0;
    const bool read_all = FeedLines(text, probe, count);
    if (read_all && !text.empty() && text.back() != '\n') {
      const std::size_t open = text.rfind('\n');
      probe.Fail(count + 1, text.size() - (open == std::string::npos ? 0 : open + 1) + 1,
                 "the last line has no line feed at its end");
    }
    const bool clean = read_all && probe.error_count() == 0 && probe.Finish().has_value();
    own_errors = probe.errors();
    own_error_count = probe.error_count();
    // Read as zxbasic's text, but with no mark of it, and other notations
    // read it differently: a text with no marks at all is magazine text
    // (blanks in the code are the typist's, not codes); any other
    // candidate leaves the notation untold.
    if (clean && !cut && text.rfind(kOwnMark, 0) != 0) {
      const notations::Detection detected = notations::Detect(options.input, text);
      if (OwnReadingIsACandidate(detected)) {
        if (detected.candidates ==
            std::vector{notations::Notation::kZxbasic, notations::Notation::kMagazine}) {
          notation = notations::Notation::kMagazine;
          detected_notation = true;
        } else {
          std::string names;
          for (const notations::Notation candidate : detected.candidates)
            names += (names.empty() ? "" : ", ") + std::string(notations::NotationName(candidate));
          SayAbout(options.input,
                   "could be written in any of these notations, which read it "
                   "differently: " +
                       names + "; name one with --notation");
          return kFailed;
        }
      }
    }
    // A text that fills the memory as zxbasic's lines, or that is larger
    // than any program's text, is not looked at as another tool's.
    if (!clean && read_all && !cut) {
      const notations::Detection detected = notations::Detect(options.input, text);
      if (detected.machine == notations::Machine::kZx80)
        machine_zx80 = true;
      const notations::Machine machine =
          machine_zx80 ? notations::Machine::kZx80 : notations::Machine::kZx81;
      if (detected.notation && *detected.notation != notations::Notation::kZxbasic) {
        // Taken as that notation's only when it reads so without error;
        // otherwise zxbasic's own errors are shown, with a pointer.
        if (notations::Translate(*detected.notation, text, machine).errors.empty()) {
          notation = detected.notation;
          detected_notation = true;
        } else
          foreign_hint = std::string(notations::NotationName(*detected.notation));
      } else if (!detected.notation && !detected.candidates.empty()) {
        // zxbasic's reading failed: of the other candidates, those that
        // read the text without error. One is taken; two or more are
        // named; none leaves zxbasic's own errors.
        std::vector<notations::Notation> readable;
        for (const notations::Notation candidate : detected.candidates) {
          if (candidate != notations::Notation::kZxbasic &&
              notations::Translate(candidate, text, machine).errors.empty())
            readable.push_back(candidate);
        }
        if (readable.size() == 1) {
          notation = readable[0];
          detected_notation = true;
        } else if (readable.size() > 1) {
          std::string names;
          for (const notations::Notation candidate : readable)
            names += (names.empty() ? "" : ", ") + std::string(notations::NotationName(candidate));
          SayAbout(options.input,
                   "could be written in any of these notations, which read it "
                   "differently: " +
                       names + "; name one with --notation");
          return kFailed;
        }
      }
    }
  }
  if (notation && *notation != notations::Notation::kZxbasic) {
    const notations::Translated translated = notations::Translate(
        *notation, text, machine_zx80 ? notations::Machine::kZx80 : notations::Machine::kZx81);
    if (!translated.errors.empty()) {
      for (const notations::Diagnostic& error : translated.errors)
        SayAt(options.input, static_cast<std::size_t>(error.line),
              static_cast<std::size_t>(error.column), error.message);
      Say("nothing written");
      return kFailed;
    }
    for (const notations::Diagnostic& warning : translated.warnings)
      SayAt(options.input, static_cast<std::size_t>(warning.line),
            static_cast<std::size_t>(warning.column), "warning: " + warning.message);
    translated_text = translated.lines;
    if (!autorun)
      autorun = translated.autorun;
    if (!name_given)
      name_given = translated.name;
    lines = translated_text;
  }

  std::optional<std::vector<std::uint8_t>> image;
  std::vector<FileTextError> errors;
  std::size_t error_count = 0;
  std::vector<std::string> warnings;
  std::optional<std::vector<std::uint8_t>> text_name;
  {
    ImageMaker maker(machine_zx80 ? zx::Machine::kZx80 : zx::Machine::kZx81, options.allow_full,
                     autorun);
    std::size_t count = 0;
    const bool read_all = FeedLines(lines, maker, count);
    if (read_all && !lines.empty() && lines.back() != '\n') {
      const std::size_t open = lines.rfind('\n');
      maker.Fail(count + 1, lines.size() - (open == std::string_view::npos ? 0 : open + 1) + 1,
                 "the last line has no line feed at its end");
    }
    if (read_all && cut && maker.error_count() == 0)
      maker.Fail(count + 1, 0,
                 "the text goes on beyond " + std::to_string(ZXBASIC_MAX_TEXT >> 20) +
                     " MiB, more than any ZX81 program's text; nothing after this line was read");
    image = maker.Finish();
    errors = maker.errors();
    error_count = maker.error_count();
    if (!image && detected_notation && !own_errors.empty()) {
      // Neither reading makes a program: zxbasic's own errors are shown.
      errors = own_errors;
      error_count = own_error_count;
      foreign_hint = std::string(notations::NotationName(*notation));
      translated_text.clear();
    }
    warnings = maker.warnings();
    text_name = maker.name();
  }
  for (const FileTextError& error : errors) {
    if (error.line == 0 && autorun && options.autorun) {
      Say("--autorun " + std::to_string(*options.autorun) + ": " + error.message);
    } else if (!translated_text.empty() && error.line > 0) {
      // The line as read from the other notation, which need not stand on
      // the same line of the file.
      std::size_t start = 0;
      for (std::size_t k = 1; k < error.line && start != std::string::npos; ++k) {
        start = translated_text.find('\n', start);
        if (start != std::string::npos)
          ++start;
      }
      const std::string line =
          start == std::string::npos
              ? ""
              : translated_text.substr(start, translated_text.find('\n', start) - start);
      SayAbout(options.input, "read as " + std::string(notations::NotationName(*notation)) +
                                  " text, its line \"" + line + "\" at column " +
                                  std::to_string(error.column) + ": " + error.message);
    } else {
      SayAt(options.input, error.line, error.column, error.message);
    }
  }
  if (error_count > errors.size())
    SayAbout(options.input,
             std::to_string(error_count - errors.size()) + " more lines with errors not shown");
  if (!image) {
    if (!foreign_hint.empty())
      SayAbout(options.input, "it reads as " + foreign_hint +
                                  " text with errors too: give --notation " + foreign_hint +
                                  " to see those");
    Say("nothing written");
    return kFailed;
  }
  for (const std::string& warning : warnings)
    SayAbout(options.input, "warning: " + warning);
  if (machine_zx80 != (zx::MachineOf(format) == zx::Machine::kZx80) && output != "-") {
    SayAbout(output, machine_zx80 ? "is named as a ZX81 program file, but the text is a ZX80 "
                                    "program (name it .o or .80)"
                                  : "is named as a ZX80 program file, but the text is a ZX81 "
                                    "program (name it .p, .81 or .p81)");
    Say("nothing written");
    return kFailed;
  }
  zx::ProgramFile file;
  file.format =
      output == "-" ? (machine_zx80 ? zx::FileFormat::kZx80O : zx::FileFormat::kZx81P) : format;
  file.image = std::move(*image);
  if (file.format == zx::FileFormat::kZx81P81) {
    if (name_given) {
      const auto codes = zx::Zx81NameFromText(*name_given);
      if (!codes) {
        Say("the name '" + *name_given + "' cannot be written in ZX81 characters");
        Say("nothing written");
        return kFailed;
      }
      file.name = *codes;
    } else if (text_name) {
      file.name = *text_name;
    } else {
      std::string base =
          output.substr(output.rfind('/') == std::string::npos ? 0 : output.rfind('/') + 1);
      base.resize(base.size() - 4);
      const auto codes = zx::Zx81NameFromText(base);
      if (!codes) {
        SayAbout(output, "its name '" + base +
                             "' cannot be written in ZX81 characters: give the program's name "
                             "with --name");
        Say("nothing written");
        return kFailed;
      }
      file.name = *codes;
    }
  }
  const std::vector<std::uint8_t> bytes = zx::WriteProgramFile(file);
  return Write(options, output, bytes);
}

int Runner::Run(const std::vector<std::string>& args) {
  Options options;
  if (const auto answered = ParseArguments(args, options))
    return *answered;
  return options.command == Command::kList ? List(options) : Make(options);
}

}  // namespace

int RunZxbasic(const std::vector<std::string>& args, const ZxbasicConsole& console) {
  return Runner(console).Run(args);
}

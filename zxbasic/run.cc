/*
 * Turns the command line into one list or make run and its outcome into an exit status. Arguments
 * are parsed first into Options, or answered at once for help, version and usage errors. List and
 * Make then read the whole input, convert it in memory and hand the finished bytes to Write, so
 * that an error in the input is found before the output is touched. The InputFile goes along to
 * Write, which compares it with the output file before writing.
 */
#include "zxbasic/run.h"

#include <optional>
#include <string_view>
#include <variant>

#include "zxbasic/files.h"
#include "zxbasic/program_image.h"
#include "zxbasic/program_text.h"
#include "zxbasic/text_form.h"

namespace {

constexpr int kDone = 0;
constexpr int kFailed = 1;
constexpr int kUsage = 2;

// Errors shown for one text before the rest are only counted.
constexpr std::size_t kMostErrorsShown = 50;

enum class Command { kList, kMake };

struct Options {
  Command command = Command::kList;
  std::string input;
  std::optional<std::string> output;
  std::optional<std::uint16_t> autorun;
};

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

// The methods that can end the run return the exit status itself, so a failure can be passed up as
// it is. The console is held by reference and must outlive the Runner.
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
  // Returns an exit status when the run ends here, with help, version or a usage error;
  // std::nullopt means that `options` is filled in and the command can run.
  std::optional<int> ParseArguments(const std::vector<std::string>& args, Options& options);
  int List(const Options& options);
  int Make(const Options& options);
  int Write(const Options& options, const std::string& output, const InputFile& input,
            std::span<const std::uint8_t> bytes);

  const ZxbasicConsole& console_;
};

// Words and options may be mixed, so the command and its input are judged only after the loop.
// That lets "make --help" show the help without an input file.
std::optional<int> Runner::ParseArguments(const std::vector<std::string>& args, Options& options) {
  std::vector<std::string> words;
  bool options_end = false;
  std::optional<std::string> autorun_text;
  for (std::size_t k = 0; k < args.size(); ++k) {
    const std::string& arg = args[k];
    // A single "-" is a word, standing for standard input, and after "--" a name may begin with
    // '-'.
    if (options_end || arg == "-" || arg.empty() || arg[0] != '-') {
      words.push_back(arg);
      continue;
    }
    if (arg == "--") {
      options_end = true;
      continue;
    }
    if (arg == "-h" || arg == "--help") {
      std::fputs(ZXBASIC_USAGE, console_.out);
      return std::fflush(console_.out) == 0 && !std::ferror(console_.out) ? kDone : kFailed;
    }
    if (arg == "--version") {
      std::fprintf(console_.out, "%s, %s\n", ZXBASIC_VERSION, cli::kSuiteVersion);
      return std::fflush(console_.out) == 0 && !std::ferror(console_.out) ? kDone : kFailed;
    }
    // The options that take a value: "-o FILE", "-oFILE", "--output FILE",
    // "--output=FILE", and the same for --autorun.
    std::optional<std::string>* target = nullptr;
    std::string value;
    bool attached = false;
    // rfind with position 0 looks at the start only, so it is a prefix test: "-oy.p" gives the
    // value "y.p".
    if (arg.rfind("-o", 0) == 0 && arg.rfind("--", 0) != 0) {
      target = &options.output;
      attached = arg.size() > 2;
      value = arg.substr(2);
    } else {
      for (const auto& [name, slot] : {std::pair{std::string("--output"), &options.output},
                                       std::pair{std::string("--autorun"), &autorun_text}}) {
        if (arg == name) {
          target = slot;
        } else if (arg.rfind(name + "=", 0) == 0) {
          target = slot;
          attached = true;
          value = arg.substr(name.size() + 1);
        }
      }
    }
    if (target == nullptr)
      return UsageError("unknown option '" + arg + "'");
    if (!attached) {
      if (k + 1 >= args.size())
        return UsageError("option '" + arg + "' needs a value");
      // The next argument is taken as it is, even when it starts with '-'; "-o -" depends on this.
      value = args[++k];
    }
    // -o and --output fill the same slot, so one of each also counts as twice. `options` must come
    // in empty for this test.
    if (target->has_value())
      return UsageError("option '" + arg + "' is given twice");
    *target = value;
  }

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
  if (autorun_text) {
    if (options.command != Command::kMake)
      return UsageError("--autorun belongs to make");
    const std::string& text = *autorun_text;
    unsigned long line = 0;
    // At most 5 digits keep the value to 99999, which leaves the rest to the range test below:
    // 65536 passes here and is refused there. A character that is no digit clears `ok`, and what
    // it does to `line` no longer matters.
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

int Runner::Write(const Options& options, const std::string& output, const InputFile& input,
                  std::span<const std::uint8_t> bytes) {
  if (output == "-") {
    // Only make's bytes are refused; a listing is text and may go to a terminal.
    if (options.command == Command::kMake && console_.out_is_terminal)
      return UsageError("a program file is not written to a terminal: name a file with -o");
    // A short output can sit in the buffer after fwrite has counted it as written, so the flush
    // must succeed too.
    if (std::fwrite(bytes.data(), 1, bytes.size(), console_.out) != bytes.size() ||
        std::fflush(console_.out) != 0) {
      Say("cannot write to standard output");
      return kFailed;
    }
    return kDone;
  }
  // This must come before WriteOutputFile: once the input is replaced, the comparison comes too
  // late.
  if (IsSameFile(output, input)) {
    SayAbout(output, "is the input file; it is never written over");
    return kFailed;
  }
  if (const auto error = WriteOutputFile(output, bytes)) {
    SayAbout(output, "cannot be written: " + *error);
    return kFailed;
  }
  return kDone;
}

int Runner::List(const Options& options) {
  auto read = ReadInputFile(options.input);
  if (auto* error = std::get_if<std::string>(&read)) {
    SayAbout(options.input, "cannot be read: " + *error);
    return kFailed;
  }
  const InputFile& input = std::get<InputFile>(read);
  // A view into `read`, which must stay in place until the lines are taken out of it. Standard
  // input, "-", has no suffix, so it is read as a plain .P image.
  std::span<const std::uint8_t> image(input.bytes);
  if (EndsWithFolded(options.input, ".p81")) {
    const auto name = P81NameLength(image);
    if (!name) {
      SayAbout(options.input, "holds no program name, as a .p81 file begins with");
      return kFailed;
    }
    image = image.subspan(*name);
  }
  auto lines = ReadProgramLines(image);
  if (auto* error = std::get_if<std::string>(&lines)) {
    SayAbout(options.input, "is not a well-formed ZX81 program: " + *error);
    return kFailed;
  }
  const std::string text = ListProgramText(std::get<std::vector<BasicLine>>(lines));
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  return Write(options, options.output.value_or("-"), input, std::span(bytes, text.size()));
}

int Runner::Make(const Options& options) {
  std::string output;
  if (options.output) {
    output = *options.output;
  } else if (options.input == "-") {
    // Refused before reading, so that the command does not wait for input first.
    return UsageError("make reads standard input: name the output with -o");
  } else {
    output = options.input;
    // "A.BAS" becomes "A.p", and "game.txt" becomes "game.txt.p".
    if (EndsWithFolded(output, ".bas"))
      output.resize(output.size() - 4);
    output += ".p";
  }
  auto read = ReadInputFile(options.input);
  if (auto* error = std::get_if<std::string>(&read)) {
    SayAbout(options.input, "cannot be read: " + *error);
    return kFailed;
  }
  const InputFile& input = std::get<InputFile>(read);
  const std::string_view text(reinterpret_cast<const char*>(input.bytes.data()),
                              input.bytes.size());
  const ProgramText program = ReadProgramText(text);
  std::size_t shown = 0;
  for (const ProgramTextError& error : program.errors) {
    // With 53 errors, 50 are shown and the message after the loop speaks of 3 more.
    if (++shown > kMostErrorsShown)
      break;
    SayAt(options.input, error.line, error.column, error.message);
  }
  if (program.errors.size() > kMostErrorsShown)
    SayAbout(options.input, std::to_string(program.errors.size() - kMostErrorsShown) +
                                " more lines with errors not shown");
  if (!program.errors.empty()) {
    Say("nothing written");
    return kFailed;
  }
  const std::vector<BasicLine>& lines = program.lines;
  auto image = BuildProgramImage(lines, options.autorun);
  if (auto* error = std::get_if<BuildError>(&image)) {
    if (error->line < lines.size())
      SayAt(options.input, error->line + 1, 1, error->message);
    else
      Say("--autorun " + std::to_string(*options.autorun) + ": " + error->message);
    Say("nothing written");
    return kFailed;
  }
  return Write(options, output, input, std::get<std::vector<std::uint8_t>>(image));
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

#include "zxtape/run.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "cli/files.h"
#include "cli/options.h"
#include "cli/output_file.h"
#include "platform/file_claims.h"
#include "tape/decoder.h"
#include "tape/programs.h"
#include "tape/signal.h"
#include "tape/tzx.h"
#include "zx/format_error.h"
#include "zx/program_file.h"
#include "zxtape/audio_file.h"
#include "zxtape/sound.h"

namespace zxtape {

const char kUsage[] =
    "Usage: zxtape write PROGRAM... -o TAPE [OPTION]...\n"
    "  or:  zxtape play PROGRAM... [OPTION]...\n"
    "  or:  zxtape read TAPE... [-o FOLDER] [OPTION]...\n"
    "  or:  zxtape list TAPE...\n"
    "ZX81 and ZX80 programs to the signal SAVE sends, and back.\n"
    "\n"
    "  write   writes the programs (.p .81 .p81 for the ZX81, .o .80 for the ZX80)\n"
    "          one after the other as a sound file (TAPE ends in .wav) or a TZX\n"
    "          tape image (.tzx)\n"
    "  play    plays them on the sound card, for LOAD \"\" on a real machine\n"
    "  read    writes every program a recording (WAV, FLAC, AIFF, ...: any file\n"
    "          libsndfile reads) or a TZX file holds, each named from its tape\n"
    "          name (ZX81) or numbered (ZX80, .o)\n"
    "  list    says what a recording or TZX file holds, writing nothing\n"
    "\n"
    "write and play:\n"
    "  -o, --output=TAPE     the file to write (write)\n"
    "      --type=wav|tzx    what to write, whatever TAPE's name ends in\n"
    "  -n, --name=NAME       the tape name of a ZX81 program: the first --name\n"
    "                        for the first program, the next for the next\n"
    "                        (default: a .p81's own name, else the file's base name)\n"
    "      --rate=HZ         samples per second, 8000 to 768000 (default 44100)\n"
    "      --bits=8|16       the WAV's sample size (default 16)\n"
    "      --level=FRACTION  the pulse level, above 0 up to 1 (default 0.5)\n"
    "      --invert          pulses go negative instead of positive\n"
    "      --timing=NAME     rom (default), tzx or nocash\n"
    "      --pause=MS        TZX: the pause after each program (default 5000)\n"
    "      --device=SINK     play: the sound server's sink (default: its default)\n"
    "read:\n"
    "  -o, --output=FOLDER   where the programs go (default: the current folder)\n"
    "      --format=p|81|p81 the ZX81 programs' file format (default p)\n"
    "  -f, --force           write over files that are there\n"
    "      --keep-damaged    write a damaged program's best reading too, as\n"
    "                        NAME-damaged.p\n"
    "      --merge           the TAPEs are recordings of one tape: combine the\n"
    "                        readings of each program byte by byte\n"
    "\n"
    "  -h, --help            show this help and exit\n"
    "      --version         show the version and exit\n"
    "\n"
    "Exit status: 0 when every program was whole (and written), 1 when one was\n"
    "damaged, none was found or a file could not be read or written, 2 for\n"
    "wrong usage.\n";

const char kVersion[] = "zxtape 1.0";

namespace {

enum Option {
  kOutput = 'o',
  kName = 'n',
  kForce = 'f',
  kType = 256,
  kRate,
  kBits,
  kLevel,
  kInvert,
  kTiming,
  kPause,
  kDevice,
  kFormat,
  kKeepDamaged,
  kMerge,
};

constexpr cli::OptionSpec kOptions[] = {
    {kOutput, "output", 'o', true},
    {kName, "name", 'n', true},
    {kForce, "force", 'f', false},
    {kType, "type", 0, true},
    {kRate, "rate", 0, true},
    {kBits, "bits", 0, true},
    {kLevel, "level", 0, true},
    {kInvert, "invert", 0, false},
    {kTiming, "timing", 0, true},
    {kPause, "pause", 0, true},
    {kDevice, "device", 0, true},
    {kFormat, "format", 0, true},
    {kKeepDamaged, "keep-damaged", 0, false},
    {kMerge, "merge", 0, false},
};

// Samples handed to the decoder (or read from a file) at a time.
constexpr std::size_t kChunkFrames = 1 << 16;
// The first seconds of a stereo recording looked at to pick a channel.
constexpr int kChannelLookSeconds = 30;
// Recordings longer than this get a progress line on a terminal.
constexpr double kProgressSeconds = 20.0;
// The highest sample rate read.
constexpr int kMaxReadRate = 768000;

struct UsageError {
  std::string message;
};

class Run {
 public:
  explicit Run(const cli::Console& console) : console_(console) {}

  int Main(const std::vector<std::string>& args);

 private:
  int Write();
  int Play();
  int Read(bool write_files);

  // Programs given on the command line, as the bytes SAVE sends.
  struct Source {
    std::string file;
    zx::Machine machine = zx::Machine::kZx81;
    std::vector<std::uint8_t> tape_bytes;
  };
  bool LoadSources(std::vector<Source>& sources);
  std::optional<tape::EncodeOptions> EncodeSettings();

  // The blocks of one tape file: from a TZX (sure bytes, no times) or a
  // recording. False, with the message given, when it cannot be read.
  struct Reading {
    std::string file;
    bool tzx = false;
    int rate = 0;
    std::vector<tape::DecodedBlock> blocks;
  };
  bool ReadTape(const std::string& file, bool list_blocks, Reading& reading);
  // `path` is where `file` is opened (for "-": standard input's).
  bool ReadRecording(const std::string& file, const std::string& path, Reading& reading);

  // Reports (and writes) one program found.
  bool Report(const Reading& where, std::size_t number, const tape::TapeProgram& program,
              bool write_files);
  std::string OutputName(const Reading& where, std::size_t number, const tape::TapeProgram& program,
                         bool damaged);

  void Say(const std::string& line) {
    const std::string text = console_.out_terminal.Name(line) + "\n";
    if (std::fwrite(text.data(), 1, text.size(), console_.out) != text.size())
      out_failed_ = true;
  }
  void Fail(std::string_view before, std::string_view name, std::string_view after) {
    std::fflush(console_.out);
    console_.Error("zxtape: " + std::string(before), name, std::string(after) + "\n");
  }
  void Progress(const std::string& text) {
    if (!console_.err_terminal.is_terminal())
      return;
    const std::string line = "\r" + text + "\033[K";
    std::fwrite(line.data(), 1, line.size(), console_.err);
    std::fflush(console_.err);
    progress_shown_ = true;
  }
  void EndProgress() {
    if (!progress_shown_)
      return;
    std::fputs("\r\033[K", console_.err);
    std::fflush(console_.err);
    progress_shown_ = false;
  }

  const cli::Console& console_;
  cli::ParsedArguments parsed_;
  std::vector<std::string> files_;
  bool out_failed_ = false;
  bool progress_shown_ = false;
  std::set<std::string> written_;
  // The claims on the files read: held while outputs are written.
  std::vector<platform::FileClaim> claims_;
};

// A whole number in [low, high] from an option's value.
long NumberOption(const cli::GivenOption& option, long low, long high) {
  const std::string& v = option.value;
  char* end = nullptr;
  errno = 0;
  const long value = std::strtol(v.c_str(), &end, 10);
  if (v.empty() || *end != '\0' || errno != 0 || value < low || value > high) {
    throw UsageError{"invalid value '" + v + "' for " + option.spelled + " (a whole number from " +
                     std::to_string(low) + " to " + std::to_string(high) + ")"};
  }
  return value;
}

std::string Lower(std::string text) {
  for (char& c : text)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && Lower(text.substr(text.size() - end.size())) == end;
}

// The base name of a path without its extension.
std::string Stem(const std::string& path) {
  std::string base =
      path.substr(path.find_last_of('/') == std::string::npos ? 0 : path.find_last_of('/') + 1);
  const std::size_t dot = base.find_last_of('.');
  if (dot != std::string::npos && dot > 0)
    base.resize(dot);
  return base;
}

// A time in a recording: "m:ss.cc".
std::string Clock(std::uint64_t sample, int rate) {
  const double seconds = rate > 0 ? static_cast<double>(sample) / rate : 0;
  const long hundredths = std::lround(seconds * 100);
  char text[32];
  std::snprintf(text, sizeof text, "%ld:%02ld.%02ld", hundredths / 6000, hundredths / 100 % 60,
                hundredths % 100);
  return text;
}

// Addresses as ranges: "16393, 16400-16402", the first ten ranges.
std::string Ranges(const std::vector<long>& addresses) {
  std::string text;
  std::size_t shown = 0, i = 0;
  while (i < addresses.size()) {
    std::size_t j = i;
    while (j + 1 < addresses.size() && addresses[j + 1] == addresses[j] + 1)
      ++j;
    if (shown == 10) {
      std::size_t rest = 0;
      for (std::size_t k = i; k < addresses.size(); ++k) {
        if (k == i || addresses[k] != addresses[k - 1] + 1)
          ++rest;
      }
      return text + " and " + std::to_string(rest) + " more ranges";
    }
    if (!text.empty())
      text += ", ";
    text += std::to_string(addresses[i]);
    if (j > i)
      text += "-" + std::to_string(addresses[j]);
    ++shown;
    i = j + 1;
  }
  return text;
}

// A tape name as a file name: letters, digits and - _ . ( ) + = , kept,
// anything else (a '/' above all) as '_'; never starting with '.'.
std::string FileNameFor(const std::string& text) {
  std::string name;
  for (unsigned char c : text) {
    const bool keep = std::isalnum(c) || std::strchr("-_.()+=,$", c) != nullptr;
    name += keep && c < 0x80 ? static_cast<char>(c) : '_';
  }
  // Several bytes of one replaced character give one '_'.
  std::string squeezed;
  for (char c : name) {
    if (c == '_' && !squeezed.empty() && squeezed.back() == '_')
      continue;
    squeezed += c;
  }
  if (!squeezed.empty() && squeezed[0] == '.')
    squeezed[0] = '_';
  return squeezed;
}

// A tape name from a file's base name: the characters the ZX81 has, the
// others left out, at most kMaxNameLength of them.
constexpr std::size_t kMaxNameLength = 127;
std::string NameFromBase(const std::string& base) {
  std::string name;
  for (char c : base) {
    if (name.size() == kMaxNameLength)
      break;
    if (zx::Zx81NameFromText(std::string(1, c)))
      name += c;
  }
  return name;
}

bool Exists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

int Run::Main(const std::vector<std::string>& args) {
  if (const std::optional<int> answer = cli::AnswerHelpOrVersion(args, kUsage, kVersion)) {
    return *answer;
  }
  try {
    if (args.empty())
      throw UsageError{"no command (write, play, read or list)"};
    const std::string command = args[0];
    if (command != "write" && command != "play" && command != "read" && command != "list") {
      throw UsageError{"unknown command '" + command + "' (write, play, read or list)"};
    }
    auto result =
        cli::ParseOptions("zxtape", std::span<const std::string>(args).subspan(1), kOptions);
    if (std::string* message = std::get_if<std::string>(&result)) {
      std::fflush(console_.out);
      console_.Error("", "", *message + "\nTry 'zxtape --help' for more information.\n");
      return kExitBadUsage;
    }
    parsed_ = std::get<cli::ParsedArguments>(std::move(result));
    files_ = parsed_.operands;
    // Which options each command takes.
    std::vector<int> allowed;
    if (command == "write") {
      allowed = {kOutput, kType, kName, kRate, kBits, kLevel, kInvert, kTiming, kPause};
    } else if (command == "play") {
      allowed = {kName, kRate, kLevel, kInvert, kTiming, kDevice};
    } else if (command == "read") {
      allowed = {kOutput, kFormat, kForce, kKeepDamaged, kMerge};
    } else {
      allowed = {kMerge};
    }
    for (const cli::GivenOption& option : parsed_.options) {
      if (std::find(allowed.begin(), allowed.end(), option.id) == allowed.end()) {
        throw UsageError{option.spelled + " is not an option of " + command};
      }
      if (option.id != kName && parsed_.Count(option.id) > 1) {
        throw UsageError{option.spelled + " given twice"};
      }
    }
    if (files_.empty()) {
      throw UsageError{command == "write" || command == "play" ? "no program file given"
                                                               : "no tape file given"};
    }
    if (command == "write")
      return Write();
    if (command == "play")
      return Play();
    return Read(command == "read");
  } catch (const UsageError& e) {
    std::fflush(console_.out);
    console_.Error("zxtape: ", "", e.message + "\nTry 'zxtape --help' for more information.\n");
    return kExitBadUsage;
  }
}

std::optional<tape::EncodeOptions> Run::EncodeSettings() {
  tape::EncodeOptions options;
  if (const cli::GivenOption* o = parsed_.Last(kRate)) {
    options.rate = static_cast<int>(NumberOption(*o, tape::kMinEncodeRate, tape::kMaxEncodeRate));
  }
  if (const cli::GivenOption* o = parsed_.Last(kLevel)) {
    char* end = nullptr;
    const double level = std::strtod(o->value.c_str(), &end);
    if (o->value.empty() || *end != '\0' || !(level > 0 && level <= 1)) {
      throw UsageError{"invalid value '" + o->value + "' for " + o->spelled +
                       " (a fraction above 0 up to 1)"};
    }
    options.level = static_cast<float>(level);
  }
  options.inverted = parsed_.Count(kInvert) > 0;
  if (const cli::GivenOption* o = parsed_.Last(kTiming)) {
    options.timing = tape::FindTiming(o->value);
    if (options.timing == nullptr) {
      std::string names;
      for (const tape::Timing& t : tape::Timings()) {
        names += (names.empty() ? "" : ", ") + std::string(t.name);
      }
      throw UsageError{"unknown timing '" + o->value + "' for " + o->spelled + " (" + names + ")"};
    }
  }
  return options;
}

bool Run::LoadSources(std::vector<Source>& sources) {
  std::vector<const cli::GivenOption*> names;
  for (const cli::GivenOption& o : parsed_.options) {
    if (o.id == kName)
      names.push_back(&o);
  }
  if (names.size() > files_.size()) {
    throw UsageError{std::to_string(names.size()) + " names for " + std::to_string(files_.size()) +
                     " programs"};
  }
  bool ok = true;
  for (std::size_t i = 0; i < files_.size(); ++i) {
    const std::string& file = files_[i];
    const std::optional<zx::FileFormat> format = zx::FormatFromName(file);
    if (!format) {
      Fail("cannot read ", file, ": not a program file name (.p, .81, .p81, .o, .80)");
      ok = false;
      continue;
    }
    const zx::Machine machine = zx::MachineOf(*format);
    if (i < names.size() && machine == zx::Machine::kZx80) {
      throw UsageError{"the ZX80 program " + file + " has no tape name for " + names[i]->spelled};
    }
    std::optional<std::vector<std::uint8_t>> name_codes;
    if (i < names.size()) {
      name_codes = zx::Zx81NameFromText(names[i]->value);
      if (!name_codes) {
        throw UsageError{"the tape name '" + names[i]->value +
                         "' is empty or holds a character the ZX81 has not"};
      }
    }
    cli::ReadResult read = cli::ReadWholeFile(file, kMaxProgramFileSize);
    if (!read.ok()) {
      Fail("cannot read ", file, ": " + read.message);
      ok = false;
      continue;
    }
    try {
      const zx::ProgramFile program = zx::ReadProgramFile(read.bytes, *format);
      std::vector<std::uint8_t> name = program.name;
      if (name_codes) {
        name = *name_codes;
      } else if (machine == zx::Machine::kZx81 && name.empty()) {
        const std::optional<std::vector<std::uint8_t>> from_file =
            zx::Zx81NameFromText(NameFromBase(Stem(file)));
        if (!from_file) {
          Fail("", file,
               ": its base name holds no character of a ZX81 tape name (letters, digits, space "
               "and \" $ : ? ( ) > < = + - * / ; , .); give one with --name");
          ok = false;
          continue;
        }
        name = *from_file;
      }
      sources.push_back({file, machine, tape::TapeBytes(machine, name, program.image)});
      // The read claim stays until the run ends, so that no output can
      // replace a program file read.
      if (read.claim)
        claims_.push_back(std::move(*read.claim));
    } catch (const zx::FormatError& e) {
      Fail("cannot read ", file, std::string(": ") + e.what());
      ok = false;
    }
  }
  return ok;
}

int Run::Write() {
  const cli::GivenOption* output = parsed_.Last(kOutput);
  if (output == nullptr)
    throw UsageError{"write needs -o TAPE"};
  bool tzx = false;
  if (const cli::GivenOption* type = parsed_.Last(kType)) {
    if (type->value != "wav" && type->value != "tzx") {
      throw UsageError{"invalid value '" + type->value + "' for " + type->spelled + " (wav, tzx)"};
    }
    tzx = type->value == "tzx";
  } else if (EndsWith(output->value, ".tzx")) {
    tzx = true;
  } else if (!EndsWith(output->value, ".wav")) {
    throw UsageError{"the tape " + output->value +
                     " ends in neither .wav nor .tzx (or give --type)"};
  }
  if (tzx) {
    for (int id : {kRate, kBits, kLevel, kInvert, kTiming}) {
      if (const cli::GivenOption* o = parsed_.Last(id)) {
        throw UsageError{o->spelled + " is for a WAV; a TZX file holds its own timing"};
      }
    }
  } else if (const cli::GivenOption* o = parsed_.Last(kPause)) {
    throw UsageError{o->spelled + " is for a TZX file"};
  }
  int bits = kWavBits16;
  if (const cli::GivenOption* o = parsed_.Last(kBits)) {
    if (o->value != "8" && o->value != "16") {
      throw UsageError{"invalid value '" + o->value + "' for " + o->spelled + " (8, 16)"};
    }
    bits = o->value == "8" ? kWavBits8 : kWavBits16;
  }
  tape::TzxWriteOptions tzx_options;
  if (const cli::GivenOption* o = parsed_.Last(kPause)) {
    tzx_options.pause_ms = static_cast<std::uint16_t>(NumberOption(*o, 0, 65535));
  }
  const std::optional<tape::EncodeOptions> encode = EncodeSettings();

  std::vector<Source> sources;
  if (!LoadSources(sources))
    return kExitDamaged;

  if (output->value == "-" && cli::StandardOutputWasClosed()) {
    Fail("cannot write the standard output: it is closed", "", "");
    return kExitDamaged;
  }
  cli::OutputFile file("zxtape");
  std::string error;
  if (!file.Open(output->value, &error)) {
    Fail("cannot write ", output->value, ": " + error);
    return kExitDamaged;
  }
  // A WAV's header gives its length, written once the samples are: the
  // output must be a file, not a pipe or a terminal.
  if (!tzx && lseek(file.fd(), 0, SEEK_CUR) < 0) {
    Fail("cannot write ", output->value,
         ": a WAV goes only to a file (a pipe or a terminal cannot take its header back)");
    return kExitDamaged;
  }
  if (tzx) {
    std::vector<std::vector<std::uint8_t>> programs;
    for (const Source& s : sources) {
      programs.push_back(s.tape_bytes);
      tzx_options.machines.push_back(s.machine);
    }
    const std::vector<std::uint8_t> bytes = tape::WriteTzx(programs, tzx_options);
    if (!cli::WriteAll(file.fd(), bytes)) {
      Fail("cannot write ", output->value, std::string(": ") + std::strerror(errno));
      return kExitDamaged;
    }
  } else {
    WavWriter wav;
    if (!wav.Open(file.fd(), encode->rate, bits, &error)) {
      Fail("cannot write ", output->value, ": " + error);
      return kExitDamaged;
    }
    tape::Encoder encoder(
        *encode, bits == kWavBits8 ? tape::PcmForm::kUnsigned8 : tape::PcmForm::kSigned16,
        [&wav](std::span<const std::uint8_t> bytes) { return wav.WritePcm(bytes); },
        wav.data_offset());
    bool written = true;
    for (const Source& s : sources) {
      if (!encoder.Program(s.tape_bytes)) {
        written = false;
        break;
      }
    }
    if (!wav.Close(&error) || !written) {
      Fail("cannot write ", output->value, ": " + (error.empty() ? "a write failed" : error));
      return kExitDamaged;
    }
  }
  if (!file.Commit(&error)) {
    Fail("cannot write ", output->value, ": " + error);
    return kExitDamaged;
  }
  return kExitWhole;
}

int Run::Play() {
  const std::optional<tape::EncodeOptions> encode = EncodeSettings();
  std::vector<Source> sources;
  if (!LoadSources(sources))
    return kExitDamaged;
  const cli::GivenOption* device = parsed_.Last(kDevice);
  SoundOutput sound;
  std::string error;
  if (!sound.Open(device != nullptr ? device->value : "", encode->rate, &error)) {
    Fail("cannot play: ", "", "the sound server says: " + error);
    return kExitDamaged;
  }
  std::uint64_t total = 0;
  {
    tape::Encoder counter(*encode, [](std::span<const float>) { return true; });
    for (const Source& s : sources)
      total += counter.SampleCount(s.tape_bytes);
  }
  std::uint64_t played = 0, shown = 0;
  const int rate = encode->rate;
  tape::Encoder encoder(*encode, [&](std::span<const float> samples) {
    if (!sound.Write(samples, &error))
      return false;
    played += samples.size();
    if (played - shown >= static_cast<std::uint64_t>(rate) / 2 || shown == 0) {
      shown = played;
      // What is still to send, and what the server holds and has not played.
      const std::uint64_t queued =
          sound.LatencyMicroseconds() * static_cast<std::uint64_t>(rate) / 1000000;
      Progress("zxtape: playing, " + Clock((total > played ? total - played : 0) + queued, rate) +
               " left");
    }
    return true;
  });
  for (const Source& s : sources) {
    if (!encoder.Program(s.tape_bytes)) {
      EndProgress();
      Fail("cannot play: ", "", "the sound server says: " + error);
      return kExitDamaged;
    }
  }
  const bool drained = sound.Drain(&error);
  EndProgress();
  if (!drained) {
    Fail("cannot play: ", "", "the sound server says: " + error);
    return kExitDamaged;
  }
  return kExitWhole;
}

bool Run::ReadTape(const std::string& file, bool list_blocks, Reading& reading) {
  reading.file = file;
  // "-": standard input, when it is a file (it is read from its start, and
  // a recording more than once); a pipe or a terminal cannot be.
  std::string path = file;
  if (file == "-") {
    struct stat in;
    if (fstat(STDIN_FILENO, &in) != 0 || !S_ISREG(in.st_mode)) {
      Fail("cannot read ", file,
           ": standard input is read only when it is a file, not a pipe or a terminal (name the "
           "file instead)");
      return false;
    }
    path = "/dev/stdin";
  }
  struct stat st;
  if (stat(path.c_str(), &st) != 0) {
    Fail("cannot read ", file, std::string(": ") + std::strerror(errno));
    return false;
  }
  if (S_ISDIR(st.st_mode)) {
    Fail("cannot read ", file, ": it is a folder");
    return false;
  }
  std::uint8_t start[8] = {};
  std::size_t got = 0;
  if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
    got = std::fread(start, 1, sizeof start, f);
    std::fclose(f);
  } else {
    Fail("cannot read ", file, std::string(": ") + std::strerror(errno));
    return false;
  }
  if (got == 0 && S_ISREG(st.st_mode)) {
    Fail("cannot read ", file, ": it is empty");
    return false;
  }
  if (!tape::LooksLikeTzx(std::span<const std::uint8_t>(start, got))) {
    return ReadRecording(file, path, reading);
  }
  reading.tzx = true;
  cli::ReadResult read = cli::ReadWholeFile(path, kMaxTzxFileSize);
  if (!read.ok()) {
    Fail("cannot read ", file, ": " + read.message);
    return false;
  }
  if (read.claim)
    claims_.push_back(std::move(*read.claim));
  tape::TzxContents contents;
  try {
    contents = tape::ReadTzx(read.bytes);
  } catch (const zx::FormatError& e) {
    Fail("cannot read ", file, std::string(": ") + e.what());
    return false;
  }
  Say(file + ": TZX " + std::to_string(contents.major) + "." + std::to_string(contents.minor) +
      ", " + std::to_string(contents.blocks.size()) +
      (contents.blocks.size() == 1 ? " block" : " blocks"));
  if (list_blocks) {
    for (std::size_t i = 0; i < contents.blocks.size(); ++i) {
      const tape::TzxBlockInfo& b = contents.blocks[i];
      char id[8];
      std::snprintf(id, sizeof id, "%02Xh", b.id);
      Say("  block " + std::to_string(i + 1) + " (" + id + ", offset " + std::to_string(b.offset) +
          ", " + std::to_string(b.length) + " bytes): " + b.description);
    }
  }
  for (const std::string& note : contents.notes)
    Say("  note: " + note);
  for (const tape::TzxProgram& p : contents.programs) {
    tape::DecodedBlock block;
    block.bytes = p.bytes;
    block.uncertain.assign(p.bytes.size(), false);
    block.start_sample = p.block_index + 1;  // the block's number, for the report
    block.end_sample = p.block_index + 1;
    reading.blocks.push_back(std::move(block));
  }
  return true;
}

bool Run::ReadRecording(const std::string& file, const std::string& path, Reading& reading) {
  AudioReader audio;
  std::string error;
  if (!audio.Open(path, &error)) {
    Fail("cannot read ", file,
         ": neither a TZX file nor a recording libsndfile reads (" + error + ")");
    return false;
  }
  if (audio.rate() < tape::kMinEncodeRate || audio.rate() > kMaxReadRate) {
    Fail("cannot read ", file,
         ": its rate of " + std::to_string(audio.rate()) + " Hz is outside 8000 to 768000 Hz");
    return false;
  }
  reading.rate = audio.rate();
  Say(file + ": " + audio.description());
  const int channels = audio.channels();
  // Pieces of at most kChunkFrames samples, however many channels.
  const std::size_t frames_per_chunk =
      std::max<std::size_t>(1, kChunkFrames / static_cast<std::size_t>(channels));
  const std::size_t chunk = frames_per_chunk * static_cast<std::size_t>(channels);
  std::vector<float> frames;
  // A multi-channel recording: the first seconds pick the channel.
  std::size_t have = 0;
  if (channels > 1) {
    const std::size_t look =
        std::min<std::size_t>(static_cast<std::size_t>(audio.rate()) * kChannelLookSeconds,
                              (std::size_t{1} << 22) / static_cast<std::size_t>(channels));
    frames.resize(look * static_cast<std::size_t>(channels));
    while (have < look) {
      const std::size_t n =
          audio.Read(std::span<float>(frames).subspan(have * static_cast<std::size_t>(channels)));
      if (n == 0)
        break;
      have += n;
    }
  }
  const int channel =
      channels > 1
          ? tape::BetterChannel(
                std::span<const float>(frames.data(), have * static_cast<std::size_t>(channels)),
                channels, audio.rate())
          : 0;
  if (channels > 1)
    Say("  reading channel " + std::to_string(channel + 1) + " of " + std::to_string(channels));
  tape::Decoder decoder(audio.rate());
  std::vector<float> mono;
  auto feed = [&](std::span<const float> interleaved, std::size_t count) {
    mono.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
      mono[i] =
          interleaved[i * static_cast<std::size_t>(channels) + static_cast<std::size_t>(channel)];
    }
    decoder.Feed(mono);
    for (tape::DecodedBlock& b : decoder.TakeBlocks())
      reading.blocks.push_back(std::move(b));
  };
  std::uint64_t done = 0;
  const bool show =
      audio.frames() > 0 && static_cast<double>(audio.frames()) / audio.rate() > kProgressSeconds;
  int shown_percent = -1;
  if (have > 0) {
    feed(frames, have);
    done += have;
  }
  frames.resize(chunk);
  frames.shrink_to_fit();
  for (;;) {
    const std::size_t n = audio.Read(frames);
    if (n == 0)
      break;
    feed(frames, n);
    done += n;
    if (show) {
      const int percent = static_cast<int>(
          std::min<std::uint64_t>(100, done * 100 / static_cast<std::uint64_t>(audio.frames())));
      if (percent != shown_percent) {
        shown_percent = percent;
        Progress("zxtape: reading " + console_.err_terminal.Name(file) + " " +
                 std::to_string(percent) + "%");
      }
    }
  }
  EndProgress();
  decoder.Finish();
  for (tape::DecodedBlock& b : decoder.TakeBlocks())
    reading.blocks.push_back(std::move(b));
  if (audio.failed()) {
    Fail("cannot read ", file, ": a read of its samples failed; what came before is reported");
    reading.blocks.clear();
    return false;
  }
  return true;
}

std::string Run::OutputName(const Reading& where, std::size_t number,
                            const tape::TapeProgram& program, bool damaged) {
  std::string stem;
  std::string extension = ".o";
  if (program.machine == zx::Machine::kZx81) {
    stem = FileNameFor(zx::Zx81NameToText(program.name));
    if (stem.empty())
      stem = "program";
    const cli::GivenOption* format = parsed_.Last(kFormat);
    extension = format == nullptr ? ".p" : "." + format->value;
  } else {
    char digits[32];
    std::snprintf(digits, sizeof digits, "-%02zu", number);
    stem = (where.file == "-" ? std::string("tape") : Stem(where.file)) + digits;
  }
  if (damaged)
    stem += "-damaged";
  const cli::GivenOption* folder = parsed_.Last(kOutput);
  std::string prefix = folder == nullptr ? "" : folder->value;
  if (!prefix.empty() && prefix.back() != '/')
    prefix += '/';
  std::string path = prefix + stem + extension;
  for (int n = 2; written_.count(path) != 0; ++n) {
    path = prefix + stem + "-" + std::to_string(n) + extension;
  }
  return path;
}

bool Run::Report(const Reading& where, std::size_t number, const tape::TapeProgram& program,
                 bool write_files) {
  const bool zx81 = program.machine == zx::Machine::kZx81;
  std::string line = "  program " + std::to_string(number) + ": " + (zx81 ? "ZX81" : "ZX80");
  if (zx81)
    line += " \"" + zx::Zx81NameToText(program.name) + "\"";
  if (where.tzx) {
    line += ", block " + std::to_string(program.start_sample);
  } else {
    line += ", " + Clock(program.start_sample, where.rate) + " to " +
            Clock(program.end_sample, where.rate);
  }
  line += ", " + std::to_string(program.image.size()) + " bytes";
  if (program.whole) {
    line += ", whole";
  } else {
    line += ", damaged: ";
    for (std::size_t i = 0; i < program.problems.size(); ++i) {
      line += (i == 0 ? "" : "; ") + program.problems[i];
    }
    if (program.uncertain_addresses.size() > 1) {
      line += "; not sure of " + Ranges(program.uncertain_addresses);
    }
  }
  if (!write_files) {
    Say(line);
    return program.whole;
  }
  if (!program.whole && parsed_.Count(kKeepDamaged) == 0) {
    Say(line + "; not written (--keep-damaged writes its best reading)");
    return false;
  }
  const std::string path = OutputName(where, number, program, !program.whole);
  if (parsed_.Count(kForce) == 0 && Exists(path)) {
    Say(line + "; not written");
    Fail("not writing ", path, ": it is there already (--force writes over it)");
    return false;
  }
  zx::ProgramFile file;
  const cli::GivenOption* format = parsed_.Last(kFormat);
  if (!zx81) {
    file.format = zx::FileFormat::kZx80O;
  } else if (format == nullptr || format->value == "p") {
    file.format = zx::FileFormat::kZx81P;
  } else if (format->value == "81") {
    file.format = zx::FileFormat::kZx81_81;
  } else {
    file.format = zx::FileFormat::kZx81P81;
    file.name = program.name;
  }
  file.image = program.image;
  std::string error;
  if (!cli::WriteWholeFile(path, zx::WriteProgramFile(file), &error)) {
    Say(line + "; not written");
    Fail("cannot write ", path, ": " + error);
    return false;
  }
  written_.insert(path);
  Say(line + "; written as " + path);
  return program.whole;
}

int Run::Read(bool write_files) {
  if (const cli::GivenOption* format = parsed_.Last(kFormat)) {
    if (format->value != "p" && format->value != "81" && format->value != "p81") {
      throw UsageError{"invalid value '" + format->value + "' for " + format->spelled +
                       " (p, 81, p81)"};
    }
  }
  const bool merge = parsed_.Count(kMerge) > 0;
  if (merge && files_.size() < 2)
    throw UsageError{"--merge needs two or more recordings"};
  if (const cli::GivenOption* folder = parsed_.Last(kOutput)) {
    struct stat st;
    if (stat(folder->value.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
      Fail("cannot write into ", folder->value, ": it is no folder");
      return kExitDamaged;
    }
  }
  bool all_whole = true;
  std::vector<Reading> readings;
  for (const std::string& file : files_) {
    Reading reading;
    if (!ReadTape(file, !write_files, reading)) {
      all_whole = false;
      continue;
    }
    if (reading.blocks.empty()) {
      all_whole = false;
      Say(reading.tzx ? "  no ZX81 or ZX80 program in it" : "  no ZX81 or ZX80 signal found in it");
      std::fflush(console_.out);
      console_.Error("zxtape: ", file,
                     reading.tzx ? ": no ZX81 or ZX80 program in it\n"
                                 : ": no ZX81 or ZX80 signal found in it\n");
      continue;
    }
    if (merge) {
      readings.push_back(std::move(reading));
      continue;
    }
    for (std::size_t i = 0; i < reading.blocks.size(); ++i) {
      if (!Report(reading, i + 1, tape::CheckBlock(reading.blocks[i]), write_files)) {
        all_whole = false;
      }
    }
  }
  if (merge && !readings.empty()) {
    std::size_t most = 0;
    for (const Reading& r : readings)
      most = std::max(most, r.blocks.size());
    Say("merged " + std::to_string(readings.size()) + " readings:");
    for (const Reading& r : readings) {
      if (r.blocks.size() != most) {
        Say("  note: " + r.file + " holds " + std::to_string(r.blocks.size()) + " programs, not " +
            std::to_string(most));
      }
    }
    for (std::size_t i = 0; i < most; ++i) {
      std::vector<tape::DecodedBlock> same;
      const Reading* first = nullptr;
      for (const Reading& r : readings) {
        if (i < r.blocks.size()) {
          same.push_back(r.blocks[i]);
          if (first == nullptr)
            first = &r;
        }
      }
      if (!Report(*first, i + 1, tape::CheckBlock(tape::MergeReadings(same)), write_files)) {
        all_whole = false;
      }
    }
  }
  if (std::fflush(console_.out) != 0 || std::ferror(console_.out) || out_failed_) {
    console_.Error("zxtape: ", "", "cannot write the standard output\n");
    return kExitDamaged;
  }
  if (!write_files && cli::StandardOutputWasClosed()) {
    console_.Error("zxtape: ", "", "the standard output is closed\n");
    return kExitDamaged;
  }
  return all_whole ? kExitWhole : kExitDamaged;
}

}  // namespace

int RunZxtape(const std::vector<std::string>& args, const cli::Console& console) {
  Run run(console);
  return run.Main(args);
}

}  // namespace zxtape

#include "tape/programs.h"

#include <algorithm>
#include <map>
#include <string>

namespace tape {
namespace {

// Where E_LINE, D_FILE and VARS lie in each machine's image (offsets from
// its first byte), and the first address of the ZX80's program area.
constexpr std::size_t kZx81DFile = 3, kZx81Vars = 7, kZx81ELine = 11;
constexpr std::size_t kZx80Vars = 8, kZx80ELine = 10;
constexpr long kZx80ProgStart = 16424;
// The last address a program can end at, and the end marker of the
// variables area, the byte at E_LINE - 1.
constexpr long kTopAddress = 65536;
constexpr std::uint8_t kVarsEnd = 0x80;
// A ZX81 tape name is 1 to 127 codes of the character set (0-63), the last
// with bit 7 set.
constexpr std::size_t kLongestName = 127;
constexpr std::uint8_t kLastOfName = 0x80;
constexpr std::uint8_t kHighestCharacter = 63;

long WordAt(std::span<const std::uint8_t> bytes, std::size_t offset) {
  if (offset + 2 > bytes.size())
    return -1;
  return bytes[offset] | bytes[offset + 1] << 8;
}

// The length of the ZX81 tape name that starts `bytes`, or 0 when they do
// not start with one.
std::size_t Zx81NameLength(std::span<const std::uint8_t> bytes) {
  for (std::size_t i = 0; i < bytes.size() && i < kLongestName; ++i) {
    if ((bytes[i] & 0x7F) > kHighestCharacter)
      return 0;
    if (bytes[i] & kLastOfName)
      return i + 1;
  }
  return 0;
}

// True when a ZX81 image's system variables could be a program's: D_FILE,
// VARS and E_LINE in order inside memory. Real programs have an empty
// display file or variables area (D_FILE = VARS = E_LINE) and a display
// file inside the system variables.
bool Zx81VariablesSensible(std::span<const std::uint8_t> image) {
  long d_file = WordAt(image, kZx81DFile), vars = WordAt(image, kZx81Vars),
       e_line = WordAt(image, kZx81ELine);
  return d_file > zx::ImageBase(zx::Machine::kZx81) && vars >= d_file && e_line >= vars &&
         e_line <= kTopAddress;
}

// The same for a ZX80 image (its display file lies above E_LINE, off tape).
bool Zx80VariablesSensible(std::span<const std::uint8_t> image) {
  long vars = WordAt(image, kZx80Vars), e_line = WordAt(image, kZx80ELine);
  return vars >= kZx80ProgStart && e_line >= vars && e_line <= kTopAddress;
}

std::string Number(long n) {
  return std::to_string(n);
}

}  // namespace

TapeProgram CheckBlock(const DecodedBlock& block) {
  TapeProgram program;
  program.start_sample = block.start_sample;
  program.end_sample = block.end_sample;
  std::span<const std::uint8_t> bytes(block.bytes);

  // Told from the bytes: a ZX81 block starts with a name and system
  // variables that make sense behind it; a ZX80 block has sensible ones at
  // its start.
  std::size_t name_length = Zx81NameLength(bytes);
  bool zx81_sense = name_length > 0 && Zx81VariablesSensible(bytes.subspan(name_length));
  bool zx80_sense = Zx80VariablesSensible(bytes);
  // A ZX81 block whose variables are damaged still has its name; it counts
  // as ZX80 only when the ZX80 reading gives the length found as well.
  long zx80_e_line = WordAt(bytes, kZx80ELine);
  bool zx80_length =
      zx80_e_line - zx::ImageBase(zx::Machine::kZx80) == static_cast<long>(bytes.size());
  bool zx81 = name_length > 0 && (zx81_sense || !(zx80_sense && zx80_length));
  program.machine = zx81 ? zx::Machine::kZx81 : zx::Machine::kZx80;
  std::size_t skip = zx81 ? name_length : 0;
  program.name.assign(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(skip));
  std::span<const std::uint8_t> image = bytes.subspan(skip);
  long base = zx::ImageBase(program.machine);
  std::size_t e_line_at = zx81 ? kZx81ELine : kZx80ELine;

  bool whole = !block.bytes.empty();
  auto problem = [&](std::string text) {
    program.problems.push_back(std::move(text));
    whole = false;
  };
  if (block.bytes.empty())
    problem("the block is empty");
  if (!(zx81 ? zx81_sense : zx80_sense))
    problem("the system variables do not make sense");

  long e_line = WordAt(image, e_line_at);
  std::size_t length = image.size();
  if (e_line < 0) {
    problem("the block ends before E_LINE");
  } else {
    long wanted = e_line - base;
    if (wanted < static_cast<long>(e_line_at + 2) || e_line > kTopAddress) {
      problem("E_LINE (" + Number(e_line) + ") lies outside the memory a program can fill");
    } else if (static_cast<long>(image.size()) < wanted) {
      problem("ends " + Number(wanted - static_cast<long>(image.size())) +
              " bytes before E_LINE (" + Number(e_line) + ")");
    } else {
      length = static_cast<std::size_t>(wanted);
      // The end marker closes a variables area; real programs saved with
      // none (VARS at E_LINE) have none.
      long vars = WordAt(image, zx81 ? kZx81Vars : kZx80Vars);
      if (vars >= 0 && vars < e_line && image[length - 1] != kVarsEnd) {
        problem("the byte before E_LINE is " + Number(image[length - 1]) +
                ", not 128 (the end of the variables)");
      }
    }
    for (std::size_t i = e_line_at; i < e_line_at + 2; ++i) {
      if (skip + i < block.uncertain.size() && block.uncertain[skip + i]) {
        problem("E_LINE itself was not read with confidence");
        break;
      }
    }
  }
  program.image.assign(image.begin(), image.begin() + static_cast<std::ptrdiff_t>(length));
  for (std::size_t i = 0; i < skip && i < block.uncertain.size(); ++i) {
    if (block.uncertain[i]) {
      problem("the tape name was not read with confidence");
      break;
    }
  }
  for (std::size_t i = skip; i < skip + length; ++i) {
    if (i < block.uncertain.size() && block.uncertain[i]) {
      program.uncertain_addresses.push_back(static_cast<long>(i - skip) + base);
    }
  }
  if (program.uncertain_addresses.size() == 1) {
    problem("1 byte not read with confidence, at address " +
            Number(program.uncertain_addresses[0]));
  } else if (!program.uncertain_addresses.empty()) {
    problem(Number(static_cast<long>(program.uncertain_addresses.size())) +
            " bytes not read with confidence, the first at address " +
            Number(program.uncertain_addresses[0]));
  }
  // A block cut short that still holds all E_LINE gives lost only what
  // follows the program.
  if (block.cut_short && (e_line < 0 || static_cast<long>(image.size()) < e_line - base))
    problem("the signal broke off inside the block");
  program.whole = whole;
  return program;
}

std::vector<std::uint8_t> TapeBytes(zx::Machine machine, std::span<const std::uint8_t> name,
                                    std::span<const std::uint8_t> image) {
  std::size_t e_line_at = machine == zx::Machine::kZx81 ? kZx81ELine : kZx80ELine;
  long base = zx::ImageBase(machine);
  if (machine == zx::Machine::kZx81) {
    if (name.empty() || Zx81NameLength(name) != name.size()) {
      throw zx::FormatError("the tape name is not 1 to 127 ZX81 codes ended by one with bit 7 set");
    }
  }
  long e_line = WordAt(image, e_line_at);
  if (e_line < 0)
    throw zx::FormatError("the image ends before E_LINE", base + static_cast<long>(e_line_at));
  long length = e_line - base;
  if (length < static_cast<long>(e_line_at + 2) || e_line > kTopAddress) {
    throw zx::FormatError(
        "E_LINE (" + Number(e_line) + ") lies outside the memory a program can fill",
        base + static_cast<long>(e_line_at));
  }
  if (static_cast<long>(image.size()) < length) {
    throw zx::FormatError("the image ends " + Number(length - static_cast<long>(image.size())) +
                              " bytes before E_LINE (" + Number(e_line) + ")",
                          base + static_cast<long>(image.size()));
  }
  std::vector<std::uint8_t> bytes;
  if (machine == zx::Machine::kZx81)
    bytes.assign(name.begin(), name.end());
  bytes.insert(bytes.end(), image.begin(), image.begin() + length);
  return bytes;
}

DecodedBlock MergeReadings(std::span<const DecodedBlock> readings) {
  DecodedBlock merged;
  if (readings.empty())
    return merged;
  // The length: the most common among the readings not cut short (all of
  // them when every one is), the longer on a tie.
  std::map<std::size_t, int> lengths;
  bool any_whole = std::any_of(readings.begin(), readings.end(),
                               [](const DecodedBlock& r) { return !r.cut_short; });
  for (const DecodedBlock& r : readings) {
    if (!any_whole || !r.cut_short)
      ++lengths[r.bytes.size()];
  }
  std::size_t length = 0;
  int votes = 0;
  for (const auto& [size, count] : lengths) {
    if (count >= votes) {
      length = size;
      votes = count;
    }
  }
  merged.bytes.resize(length);
  merged.uncertain.resize(length);
  merged.start_sample = readings[0].start_sample;
  merged.end_sample = readings[0].end_sample;
  merged.cut_short = !any_whole;
  for (std::size_t i = 0; i < length; ++i) {
    int sure[256] = {}, unsure[256] = {};
    int sure_total = 0;
    for (const DecodedBlock& r : readings) {
      if (i >= r.bytes.size())
        continue;
      bool u = i < r.uncertain.size() && r.uncertain[i];
      ++(u ? unsure : sure)[r.bytes[i]];
      if (!u)
        ++sure_total;
    }
    const int* votes_of = sure_total > 0 ? sure : unsure;
    int best = 0;
    for (int b = 1; b < 256; ++b) {
      if (votes_of[b] > votes_of[best])
        best = b;
    }
    merged.bytes[i] = static_cast<std::uint8_t>(best);
    // Sure readings that disagree leave the byte in doubt.
    merged.uncertain[i] = sure_total == 0 || votes_of[best] != sure_total;
  }
  return merged;
}

}  // namespace tape

#include "tape/tzx.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <optional>

#include "zx/format_error.h"

namespace tape {

namespace {

constexpr std::array<std::uint8_t, 8> kSignature = {'Z', 'X', 'T', 'a', 'p', 'e', '!', 0x1A};

// The pulses of a ZX81/ZX80 bit as written: symbol 0 and symbol 1, each up
// to kSymbolPulses entries (0 ends a shorter one), drawn starting HIGH.
constexpr std::uint8_t kSymbolPulses = 18;
constexpr std::uint8_t kForceHigh = 3;

std::string Hex2(unsigned value) {
  char text[8];
  std::snprintf(text, sizeof text, "%02X", value & 0xFFu);
  return text;
}

std::string At(std::size_t offset) {
  return "at offset " + std::to_string(offset);
}

// A reader over one file that checks the bytes left before every read and
// names the offset of what is missing.
class Reader {
 public:
  explicit Reader(std::span<const std::uint8_t> file) : file_(file) {}

  std::size_t size() const { return file_.size(); }

  // Throws unless `count` bytes are there at `offset`.
  void Need(std::size_t offset, std::size_t count, const std::string& what) const {
    if (offset > file_.size() || file_.size() - offset < count) {
      throw zx::FormatError(what + " " + At(offset) + " needs " + std::to_string(count) +
                                " bytes; the file has " +
                                std::to_string(offset > file_.size() ? 0 : file_.size() - offset),
                            static_cast<long>(offset));
    }
  }
  std::uint8_t Byte(std::size_t offset, const std::string& what) const {
    Need(offset, 1, what);
    return file_[offset];
  }
  std::uint32_t Word(std::size_t offset, const std::string& what) const {
    Need(offset, 2, what);
    return static_cast<std::uint32_t>(file_[offset] | (file_[offset + 1] << 8));
  }
  std::uint32_t Triple(std::size_t offset, const std::string& what) const {
    Need(offset, 3, what);
    return static_cast<std::uint32_t>(file_[offset] | (file_[offset + 1] << 8) |
                                      (file_[offset + 2] << 16));
  }
  std::uint32_t Dword(std::size_t offset, const std::string& what) const {
    Need(offset, 4, what);
    return static_cast<std::uint32_t>(file_[offset]) |
           (static_cast<std::uint32_t>(file_[offset + 1]) << 8) |
           (static_cast<std::uint32_t>(file_[offset + 2]) << 16) |
           (static_cast<std::uint32_t>(file_[offset + 3]) << 24);
  }
  std::span<const std::uint8_t> Bytes(std::size_t offset, std::size_t count,
                                      const std::string& what) const {
    Need(offset, count, what);
    return file_.subspan(offset, count);
  }

 private:
  std::span<const std::uint8_t> file_;
};

// The length of a block's body (after the ID byte) by its ID's rule, read
// from the body at `body`.
std::uint64_t BodyLength(const Reader& r, std::uint8_t id, std::size_t body) {
  const std::string what = "block " + Hex2(id) + "h";
  switch (id) {
    case 0x10:
      return 4 + static_cast<std::uint64_t>(r.Word(body + 2, what));
    case 0x11:
      return 0x12 + static_cast<std::uint64_t>(r.Triple(body + 0x0F, what));
    case 0x12:
      return 4;
    case 0x13:
      return 1 + 2 * static_cast<std::uint64_t>(r.Byte(body, what));
    case 0x14:
      return 0x0A + static_cast<std::uint64_t>(r.Triple(body + 7, what));
    case 0x15:
      return 8 + static_cast<std::uint64_t>(r.Triple(body + 5, what));
    case 0x20:
    case 0x23:
    case 0x24:
      return 2;
    case 0x22:
    case 0x25:
    case 0x27:
      return 0;
    case 0x21:
    case 0x30:
      return 1 + static_cast<std::uint64_t>(r.Byte(body, what));
    case 0x26:
      return 2 + 2 * static_cast<std::uint64_t>(r.Word(body, what));
    case 0x28:
    case 0x32:
      return 2 + static_cast<std::uint64_t>(r.Word(body, what));
    case 0x31:
      return 2 + static_cast<std::uint64_t>(r.Byte(body + 1, what));
    case 0x33:
      return 1 + 3 * static_cast<std::uint64_t>(r.Byte(body, what));
    case 0x35:
      return 0x14 + static_cast<std::uint64_t>(r.Dword(body + 0x10, what));
    case 0x5A:
      return 9;
    default:  // 18h, 19h, 2Ah, 2Bh and any unknown ID: the extension rule
      return 4 + static_cast<std::uint64_t>(r.Dword(body, what));
  }
}

// Text bytes as shown: printable ASCII kept, anything else as '?'.
std::string Printable(std::span<const std::uint8_t> text) {
  std::string shown;
  for (std::uint8_t c : text)
    shown += (c >= 0x20 && c < 0x7F) ? static_cast<char>(c) : '?';
  return shown;
}

// Pulses in a symbol's train: pulse and rest entries alternate, so a symbol
// of n entries (up to its first 0) has (n + 1) / 2 pulses.
int PulsesOf(std::span<const std::uint16_t> lengths) {
  std::size_t n = 0;
  while (n < lengths.size() && lengths[n] != 0)
    ++n;
  return static_cast<int>((n + 1) / 2);
}

// Bits per symbol for an alphabet of `size` symbols: ceil(log2 size).
unsigned BitsPerSymbol(unsigned size) {
  unsigned bits = 0;
  while ((1u << bits) < size)
    ++bits;
  return bits;
}

// What a two-symbol table means: which symbol is the 1 (the one with more
// pulses), or nothing when the two draw no 0 and 1 as SAVE does.
std::optional<unsigned> OneSymbol(int pulses0, int pulses1) {
  if (pulses0 == pulses1 || std::min(pulses0, pulses1) < 1)
    return std::nullopt;
  return pulses1 > pulses0 ? 1u : 0u;
}

// The bytes of a data stream of one bit per symbol, `one` the symbol of a 1:
// `bits` bits, most significant first; a partial last byte is dropped.
std::vector<std::uint8_t> StreamBytes(std::span<const std::uint8_t> data, std::uint64_t bits,
                                      unsigned one) {
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(bits / 8));
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    bytes[i] = one == 1 ? data[i] : static_cast<std::uint8_t>(~data[i]);
  }
  return bytes;
}

struct Id19 {
  std::string description;
  std::optional<TzxProgram> program;
  std::vector<std::string> notes;
};

// An ID 19 block in the v1.20 layout, when its field sizes add up to
// `length` (the DWORD: the block after those 4 bytes). `body` is the DWORD's
// offset.
std::optional<Id19> ReadId19(const Reader& r, std::size_t body, std::uint64_t length,
                             std::size_t offset) {
  if (length < 0x0E)
    return std::nullopt;
  const std::string what = "the ID 19 block " + At(offset);
  const std::uint16_t pause = static_cast<std::uint16_t>(r.Word(body + 4, what));
  const std::uint32_t totp = r.Dword(body + 6, what);
  const unsigned npp = r.Byte(body + 0x0A, what);
  const unsigned asp = r.Byte(body + 0x0B, what) == 0 ? 256u : r.Byte(body + 0x0B, what);
  const std::uint32_t totd = r.Dword(body + 0x0C, what);
  const unsigned npd = r.Byte(body + 0x10, what);
  const unsigned asd = r.Byte(body + 0x11, what) == 0 ? 256u : r.Byte(body + 0x11, what);
  std::uint64_t expected = 0x0E;
  std::uint64_t pilot_table = 0;
  if (totp > 0) {
    pilot_table = static_cast<std::uint64_t>(asp) * (1 + 2 * npp);
    expected += pilot_table + 3ull * totp;
  }
  std::uint64_t data_table = 0, data_bytes = 0;
  const unsigned nb = BitsPerSymbol(asd);
  if (totd > 0) {
    data_table = static_cast<std::uint64_t>(asd) * (1 + 2 * npd);
    data_bytes = (static_cast<std::uint64_t>(nb) * totd + 7) / 8;
    expected += data_table + data_bytes;
  }
  if (expected != length)
    return std::nullopt;

  Id19 result;
  const std::size_t data_table_at =
      body + 0x12 + static_cast<std::size_t>(totp > 0 ? pilot_table + 3ull * totp : 0);
  std::string shape = std::to_string(totd) + " data symbols of " + std::to_string(asd) +
                      ", pilot " + std::to_string(totp) + ", pause " + std::to_string(pause) +
                      " ms";
  if (totd == 0 || asd != 2) {
    result.description = "generalized data (" + shape + "), no ZX81/ZX80 program";
    result.notes.push_back("the ID 19 block " + At(offset) +
                           " is not a ZX81/ZX80 program (it needs 2 data symbols); passed over");
    return result;
  }
  std::array<int, 2> pulses{};
  for (unsigned s = 0; s < 2; ++s) {
    const std::size_t at = data_table_at + s * (1 + 2 * static_cast<std::size_t>(npd));
    std::vector<std::uint16_t> lengths(npd);
    for (unsigned p = 0; p < npd; ++p) {
      lengths[p] = static_cast<std::uint16_t>(r.Word(at + 1 + 2 * p, what));
    }
    pulses[s] = PulsesOf(lengths);
  }
  const std::optional<unsigned> one = OneSymbol(pulses[0], pulses[1]);
  if (!one) {
    result.description = "generalized data (" + shape + "), no ZX81/ZX80 program";
    result.notes.push_back("the ID 19 block " + At(offset) + " draws both symbols with " +
                           std::to_string(pulses[0]) +
                           " pulses, so no 0 and 1 tell apart; passed over");
    return result;
  }
  const std::size_t data_at = data_table_at + static_cast<std::size_t>(data_table);
  TzxProgram program;
  program.bytes =
      StreamBytes(r.Bytes(data_at, static_cast<std::size_t>(data_bytes), what), totd, *one);
  program.pause_ms = pause;
  if (totd % 8 != 0) {
    result.notes.push_back("the ID 19 block " + At(offset) + " ends in " +
                           std::to_string(totd % 8) + " bits of a byte, left out");
  }
  result.description = "ZX81/ZX80 program, " + std::to_string(program.bytes.size()) + " bytes (" +
                       std::to_string(pulses[*one ^ 1u]) + " and " + std::to_string(pulses[*one]) +
                       " pulses), pause " + std::to_string(pause) + " ms";
  result.program = std::move(program);
  return result;
}

// An ID 19 block in the older draft layout: flags, pilot length and pulses,
// sync pulses, max pulses per symbol, alphabet, the table without flag
// bytes, bits used in the last byte, pause, data. Nothing when its fixed
// fields do not fit in `length`.
std::optional<Id19> ReadDraftId19(const Reader& r, std::size_t body, std::uint64_t length,
                                  std::size_t offset) {
  const std::string what = "the ID 19 block " + At(offset);
  std::uint64_t at = 4;  // from the DWORD
  auto fits = [&](std::uint64_t count) { return at + count <= 4 + length; };
  if (!fits(6))
    return std::nullopt;
  const unsigned sync = r.Byte(body + 4 + 5, what);
  at += 6 + 2ull * sync;
  if (!fits(2))
    return std::nullopt;
  const unsigned max_pulses = r.Byte(body + static_cast<std::size_t>(at), what);
  const unsigned alphabet = r.Byte(body + static_cast<std::size_t>(at) + 1, what);
  at += 2;
  const std::size_t table_at = body + static_cast<std::size_t>(at);
  if (max_pulses == 0 || alphabet == 0)
    return std::nullopt;
  const std::uint64_t table = 2ull * max_pulses * alphabet;
  if (!fits(table + 3))
    return std::nullopt;
  at += table;
  const unsigned last_bits = r.Byte(body + static_cast<std::size_t>(at), what);
  const std::uint16_t pause =
      static_cast<std::uint16_t>(r.Word(body + static_cast<std::size_t>(at) + 1, what));
  at += 3;
  const std::size_t data_at = body + static_cast<std::size_t>(at);
  const std::uint64_t data_bytes = 4 + length - at;
  if (data_bytes > 0 && (last_bits < 1 || last_bits > 8))
    return std::nullopt;

  Id19 result;
  result.notes.push_back("the ID 19 block " + At(offset) + " has the older draft layout");
  if (alphabet != 2 || data_bytes == 0) {
    result.description = "generalized data, draft layout, no ZX81/ZX80 program";
    return result;
  }
  std::array<int, 2> pulses{};
  for (unsigned s = 0; s < 2; ++s) {
    std::vector<std::uint16_t> lengths(max_pulses);
    for (unsigned p = 0; p < max_pulses; ++p) {
      lengths[p] = static_cast<std::uint16_t>(r.Word(table_at + 2 * (s * max_pulses + p), what));
    }
    pulses[s] = PulsesOf(lengths);
  }
  const std::optional<unsigned> one = OneSymbol(pulses[0], pulses[1]);
  if (!one) {
    result.description = "generalized data, draft layout, no ZX81/ZX80 program";
    return result;
  }
  const std::uint64_t bits = (data_bytes - 1) * 8 + last_bits;
  TzxProgram program;
  program.bytes =
      StreamBytes(r.Bytes(data_at, static_cast<std::size_t>(data_bytes), what), bits, *one);
  program.pause_ms = pause;
  if (bits % 8 != 0) {
    result.notes.push_back("the ID 19 block " + At(offset) + " ends in " +
                           std::to_string(bits % 8) + " bits of a byte, left out");
  }
  result.description = "ZX81/ZX80 program (draft layout), " + std::to_string(program.bytes.size()) +
                       " bytes (" + std::to_string(pulses[*one ^ 1u]) + " and " +
                       std::to_string(pulses[*one]) + " pulses), pause " + std::to_string(pause) +
                       " ms";
  result.program = std::move(program);
  return result;
}

std::string MachineText(unsigned type, unsigned id) {
  if (type == 0 && id == 0x0C)
    return "ZX80";
  if (type == 0 && id == 0x0D)
    return "ZX81";
  return "type " + Hex2(type) + "h id " + Hex2(id) + "h";
}

// The line describing a block other than ID 19, and a note when its signal
// is passed over.
std::string Describe(const Reader& r, std::uint8_t id, std::size_t body, std::size_t body_length,
                     std::vector<std::string>& notes, std::size_t offset) {
  const std::string what = "block " + Hex2(id) + "h";
  auto passed = [&](const std::string& kind) {
    notes.push_back("the " + kind + " block (" + Hex2(id) + "h) " + At(offset) +
                    " is no ZX81/ZX80 signal; passed over");
    return kind + ", passed over";
  };
  switch (id) {
    case 0x10:
      return passed("standard speed data");
    case 0x11:
      return passed("turbo speed data");
    case 0x12:
      return passed("pure tone");
    case 0x13:
      return passed("pulse sequence");
    case 0x14:
      return passed("pure data");
    case 0x15:
      return passed("direct recording");
    case 0x18:
      return passed("CSW recording");
    case 0x20: {
      const unsigned ms = r.Word(body, what);
      return ms == 0 ? std::string("stop the tape") : "pause " + std::to_string(ms) + " ms";
    }
    case 0x21:
      return "group \"" + Printable(r.Bytes(body + 1, body_length - 1, what)) + "\"";
    case 0x22:
      return "group end";
    case 0x23:
      return "jump";
    case 0x24:
      return "loop start";
    case 0x25:
      return "loop end";
    case 0x26:
      return "call sequence";
    case 0x27:
      return "return";
    case 0x28:
      return "select";
    case 0x2A:
      return "stop the tape on 48K";
    case 0x2B:
      return "signal level";
    case 0x30:
      return "text \"" + Printable(r.Bytes(body + 1, body_length - 1, what)) + "\"";
    case 0x31:
      return "message \"" + Printable(r.Bytes(body + 2, body_length - 2, what)) + "\"";
    case 0x32: {
      std::string text = "archive info";
      const unsigned count = body_length >= 3 ? r.Byte(body + 2, what) : 0;
      std::size_t at = 3;
      for (unsigned i = 0; i < count && at + 2 <= body_length; ++i) {
        const unsigned field = r.Byte(body + at, what);
        const std::size_t len = r.Byte(body + at + 1, what);
        if (at + 2 + len > body_length)
          break;
        text += (i == 0 ? ": " : ", ") + Hex2(field) + "h \"" +
                Printable(r.Bytes(body + at + 2, len, what)) + "\"";
        at += 2 + len;
      }
      return text;
    }
    case 0x33: {
      std::string text = "hardware";
      const unsigned count = r.Byte(body, what);
      for (unsigned i = 0; i < count; ++i) {
        text += (i == 0 ? ": " : ", ") +
                MachineText(r.Byte(body + 1 + 3 * i, what), r.Byte(body + 2 + 3 * i, what));
      }
      return text;
    }
    case 0x35:
      return "custom info";
    case 0x5A:
      return "glue";
    default:
      notes.push_back("the block with the unknown ID " + Hex2(id) + "h " + At(offset) +
                      " is passed over");
      return "unknown block, passed over";
  }
}

void PutWord(std::vector<std::uint8_t>& out, std::uint32_t value) {
  out.push_back(static_cast<std::uint8_t>(value));
  out.push_back(static_cast<std::uint8_t>(value >> 8));
}
void PutDword(std::vector<std::uint8_t>& out, std::uint32_t value) {
  PutWord(out, value & 0xFFFFu);
  PutWord(out, value >> 16);
}

}  // namespace

bool LooksLikeTzx(std::span<const std::uint8_t> file) {
  return file.size() >= kSignature.size() &&
         std::equal(kSignature.begin(), kSignature.end(), file.begin());
}

TzxContents ReadTzx(std::span<const std::uint8_t> file) {
  if (!LooksLikeTzx(file)) {
    throw zx::FormatError("no TZX signature (\"ZXTape!\" 1Ah) at offset 0", 0);
  }
  const Reader r(file);
  TzxContents contents;
  contents.major = r.Byte(8, "the TZX header");
  contents.minor = r.Byte(9, "the TZX header");
  if (contents.major != kTzxMajor) {
    throw zx::FormatError("TZX version " + std::to_string(contents.major) + "." +
                              std::to_string(contents.minor) + " at offset 8 is not 1.x",
                          8);
  }
  std::size_t offset = kTzxHeaderSize;
  while (offset < file.size()) {
    const std::uint8_t id = file[offset];
    const std::size_t body = offset + 1;
    const std::uint64_t body_length = BodyLength(r, id, body);
    if (body_length > file.size() - body) {
      throw zx::FormatError("block " + Hex2(id) + "h " + At(offset) + " says it holds " +
                                std::to_string(body_length) + " bytes; the file has " +
                                std::to_string(file.size() - body) + " after its ID",
                            static_cast<long>(offset));
    }
    TzxBlockInfo info{id, offset, static_cast<std::size_t>(body_length) + 1, ""};
    if (id == kTzxGeneralizedData) {
      const std::uint64_t length = body_length - 4;
      std::optional<Id19> block = ReadId19(r, body, length, offset);
      if (!block)
        block = ReadDraftId19(r, body, length, offset);
      if (!block) {
        throw zx::FormatError("the ID 19 block " + At(offset) + " of " + std::to_string(length) +
                                  " bytes: its fields add up to neither layout",
                              static_cast<long>(offset));
      }
      info.description = block->description;
      for (std::string& note : block->notes)
        contents.notes.push_back(std::move(note));
      if (block->program) {
        block->program->block_index = contents.blocks.size();
        contents.programs.push_back(std::move(*block->program));
      }
    } else {
      info.description =
          Describe(r, id, body, static_cast<std::size_t>(body_length), contents.notes, offset);
    }
    contents.blocks.push_back(std::move(info));
    offset = body + static_cast<std::size_t>(body_length);
  }
  return contents;
}

std::vector<std::uint8_t> TzxProgramBlock(std::span<const std::uint8_t> tape_bytes,
                                          std::uint16_t pause_ms) {
  if (tape_bytes.empty())
    throw zx::FormatError("a program of no bytes has no ID 19 block");
  if (tape_bytes.size() > 0x1FFFFFFFu - 100) {
    throw zx::FormatError("a program of " + std::to_string(tape_bytes.size()) +
                          " bytes is too long for one ID 19 block");
  }
  std::vector<std::uint8_t> out;
  out.reserve(tape_bytes.size() + 100);
  const std::uint32_t tables = 2 * (1 + 2 * kSymbolPulses);
  out.push_back(kTzxGeneralizedData);
  PutDword(out, 0x0E + tables + static_cast<std::uint32_t>(tape_bytes.size()));
  PutWord(out, pause_ms);
  PutDword(out, 0);  // TOTP: no pilot, no sync
  out.push_back(0);  // NPP
  out.push_back(0);  // ASP
  PutDword(out, static_cast<std::uint32_t>(tape_bytes.size() * 8));
  out.push_back(kSymbolPulses);
  out.push_back(2);
  for (int pulses : {4, 9}) {
    out.push_back(kForceHigh);
    int entries = 0;
    for (int p = 0; p < pulses; ++p) {
      PutWord(out, kTzxPulseT);
      PutWord(out, p + 1 < pulses ? kTzxRestT : kTzxBitGapT);
      entries += 2;
    }
    for (; entries < kSymbolPulses; ++entries)
      PutWord(out, 0);
  }
  out.insert(out.end(), tape_bytes.begin(), tape_bytes.end());
  return out;
}

std::vector<std::uint8_t> WriteTzx(std::span<const std::vector<std::uint8_t>> tape_bytes,
                                   const TzxWriteOptions& options) {
  std::vector<std::uint8_t> out(kSignature.begin(), kSignature.end());
  out.push_back(kTzxMajor);
  out.push_back(kTzxMinor);
  if (!options.creator.empty()) {
    const std::size_t len = std::min<std::size_t>(options.creator.size(), 255);
    out.push_back(kTzxText);
    out.push_back(static_cast<std::uint8_t>(len));
    out.insert(out.end(), options.creator.begin(),
               options.creator.begin() + static_cast<std::ptrdiff_t>(len));
  }
  std::vector<zx::Machine> machines;
  for (zx::Machine m : options.machines) {
    if (std::find(machines.begin(), machines.end(), m) == machines.end())
      machines.push_back(m);
  }
  if (!machines.empty()) {
    out.push_back(kTzxHardware);
    out.push_back(static_cast<std::uint8_t>(machines.size()));
    for (zx::Machine m : machines) {
      out.push_back(0x00);  // computers
      out.push_back(m == zx::Machine::kZx81 ? 0x0D : 0x0C);
      out.push_back(0x00);  // runs on it
    }
  }
  for (const std::vector<std::uint8_t>& bytes : tape_bytes) {
    const std::vector<std::uint8_t> block = TzxProgramBlock(bytes, options.pause_ms);
    out.insert(out.end(), block.begin(), block.end());
  }
  return out;
}

}  // namespace tape

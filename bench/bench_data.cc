/*
 * Makes benchmark input by two routes. The BASIC programs cycle through five line templates,
 * adding up encoded line sizes until memory is nearly full, and then the test builders turn the
 * collected lines into one image. The listing and the raw bytes draw on a generator that starts
 * afresh in each call, so they depend only on the size asked for.
 */
#include "bench/bench_data.h"

#include <string>
#include <string_view>

#include "testing/zx80_builder.h"
#include "testing/zx81_builder.h"

namespace zxbench {
namespace {

// Room left below 65535 for the display file, variables and work areas.
constexpr std::size_t kTopMargin = 200;

// A small fixed generator (xorshift64): the data is the same on every run.
class Random {
 public:
  // The state must not be zero, since shifts and XORs would keep it zero for good.
  std::uint64_t Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 7;
    state_ ^= state_ << 17;
    return state_;
  }
  // Gives 0 to n - 1, so n must not be 0. Each call advances the state: an added or dropped draw
  // changes all data after it.
  unsigned Below(unsigned n) { return static_cast<unsigned>(Next() % n); }

 private:
  std::uint64_t state_ = 0x9E3779B97F4A7C15ull;
};

// ZX81 code of an ASCII character of an assembler listing.
std::uint8_t Zx81Code(char c) {
  if (c >= '0' && c <= '9')
    return static_cast<std::uint8_t>(28 + (c - '0'));
  if (c >= 'A' && c <= 'Z')
    return static_cast<std::uint8_t>(38 + (c - 'A'));
  // The order is the code: ',' at index 15 gives 26. A space is not listed and falls to 0.
  constexpr std::string_view kSigns = "\"#$:?()><=+-*/;,.";  // codes 11 to 27
  const auto at = kSigns.find(c);
  return at == std::string_view::npos ? 0 : static_cast<std::uint8_t>(11 + at);
}

}  // namespace

Bytes FullZx81Program() {
  const char* bodies[] = {
      "{PRINT}{AT}[10],[12];\"%H%E%L%L%O #(1)#(2)#(3)#(129)#(130)\"",
      "{LET}A$=\"THE QUICK BROWN FOX JUMPS\"",
      "{IF}A{>=}[5]{AND}B{<>}[3.5]{THEN}{GOTO}[100]",
      "{REM}#(8)#(8)#(8)#(136)#(136)#(136) GRAPHICS",
      "{FOR}I=[1]{TO}[255]{STEP}[2]",
  };
  std::vector<zxtest::Zx81Line> lines;
  std::size_t size = 116;
  // The limit is 48942 bytes; the line that crosses it is still kept, and runs into the margin.
  for (unsigned number = 1; size < 65535 - 16393 - kTopMargin; ++number) {
    const char* body = bodies[number % 5];
    size += zxtest::Zx81LineBytes(static_cast<std::uint16_t>(number), body).size();
    lines.push_back({static_cast<std::uint16_t>(number), body});
  }
  return zxtest::Zx81ProgramImage(lines);
}

Bytes FullZx80Program() {
  const char* bodies[] = {
      "{PRINT}\"%H%E%L%L%O #(2)#(3)#(130)#(131)\";[10]",
      "{LET}A=[12345]",
      "{IF}A{=}[5]{AND}B{>}[3]{THEN}{GO TO}[100]",
      "{REM}#(2)#(3)#(4)#(130)#(131) GRAPHICS",
      "{FOR}I=[1]{TO}[255]",
  };
  std::vector<zxtest::Zx80Line> lines;
  std::size_t size = 40;
  // Same scheme with a limit of 48951.
  for (unsigned number = 1; size < 65535 - 16384 - kTopMargin; ++number) {
    const char* body = bodies[number % 5];
    size += zxtest::Zx80LineBytes(static_cast<std::uint16_t>(number), body).size();
    lines.push_back({static_cast<std::uint16_t>(number), body});
  }
  return zxtest::Zx80ProgramImage(lines);
}

Bytes OrvaneListing(std::size_t size) {
  const char* mnemonics[] = {"LD A,0AH", "LD HL,(4010H)", "CALL 0A2AH", "JR NZ,LOOP",
                             "ADD A,B",  "RET",           "PUSH HL",    "DJNZ 4082H",
                             "CP 76H",   "LD (IX+2),A"};
  const char hex[] = "0123456789ABCDEF";
  Random random;
  Bytes listing(7, 0);  // the header, never read
  listing.reserve(size + 64);
  unsigned address = 0x4082;
  while (listing.size() < size) {
    std::string line;
    if (random.Below(8) == 0) {
      listing.push_back(130);  // a comment line, not indented
      line = "; THE LOOP BELOW COUNTS THE LINES.";
    } else {
      for (int shift = 12; shift >= 0; shift -= 4)
        line += hex[(address >> shift) & 15];
      const unsigned count = 1 + random.Below(3);
      for (unsigned k = 0; k < count; ++k) {
        const unsigned byte = random.Below(256);
        line += ' ';
        line += hex[byte >> 4];
        line += hex[byte & 15];
      }
      address += count;
      // With 1 to 3 code bytes this pads 9, 6 or 3 spaces, so mnemonics start at column 16.
      line.append(12 - 3 * count, ' ');
      line += mnemonics[random.Below(10)];
      // Goes in ahead of the line's text, which is appended below. The range ends at 117, short of
      // the line end 118.
      if (random.Below(16) == 0)
        listing.push_back(static_cast<std::uint8_t>(64 + random.Below(54)));  // writes nothing
    }
    for (char c : line)
      listing.push_back(Zx81Code(c));
    listing.push_back(118);
  }
  // Cuts the overshoot, so the last line may lack its 118.
  listing.resize(size);
  return listing;
}

Bytes RandomBytes(std::size_t size) {
  Random random;
  Bytes bytes(size);
  for (std::uint8_t& byte : bytes)
    byte = static_cast<std::uint8_t>(random.Next() >> 56);
  return bytes;
}

std::FILE* OpenMemory(const Bytes& bytes) {
  // The stream reads the vector's storage in place; the cast only satisfies the parameter type, as
  // "rb" never writes.
  return fmemopen(const_cast<std::uint8_t*>(bytes.data()), bytes.size(), "rb");
}

std::FILE* OpenSink() {
  return std::fopen("/dev/null", "wb");
}

}  // namespace zxbench

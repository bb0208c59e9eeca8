/*
 * Turns line descriptions into the bytes of a ZX81 program file. A description goes through the
 * shared description parser with the alphabet of tokens, characters and numbers defined here; each
 * line then gets its header and end code, and the joined lines become the program area of an
 * image. The pointers in the system variables are computed from the size of that area, so they
 * agree with the bytes appended after the block.
 */
#include "testing/zx81_builder.h"

#include <cmath>
#include <cstdlib>
#include <map>
#include <stdexcept>

#include "testing/line_description.h"

namespace zxtest {
namespace {

// The file starts at this address, so a variable's offset is its address less 16393: D_FILE at
// 16396 lies at offset 3.
constexpr int kFileBase = 16393;
constexpr int kProgStart = 16509;

const std::map<std::string, std::uint8_t>& TokenCodes() {
  static const std::map<std::string, std::uint8_t> codes = [] {
    std::map<std::string, std::uint8_t> m;
    const char* functions[] = {"RND", "INKEY$", "PI"};
    for (int i = 0; i < 3; ++i)
      m[functions[i]] = static_cast<std::uint8_t>(64 + i);
    const char* keywords[] = {
        "\"\"",   "AT",    "TAB",    "?",      "CODE",  "VAL",   "LEN",   "SIN",  "COS",  "TAN",
        "ASN",    "ACS",   "ATN",    "LN",     "EXP",   "INT",   "SQR",   "SGN",  "ABS",  "PEEK",
        "USR",    "STR$",  "CHR$",   "NOT",    "**",    "OR",    "AND",   "<=",   ">=",   "<>",
        "THEN",   "TO",    "STEP",   "LPRINT", "LLIST", "STOP",  "SLOW",  "FAST", "NEW",  "SCROLL",
        "CONT",   "DIM",   "REM",    "FOR",    "GOTO",  "GOSUB", "INPUT", "LOAD", "LIST", "LET",
        "PAUSE",  "NEXT",  "POKE",   "PRINT",  "PLOT",  "RUN",   "SAVE",  "RAND", "IF",   "CLS",
        "UNPLOT", "CLEAR", "RETURN", "COPY"};
    static_assert(sizeof keywords / sizeof keywords[0] == 64);
    for (int i = 0; i < 64; ++i) {
      // The "?" at index 3 only holds the place, so that the later names keep their codes; without
      // this test {?} would become a token.
      if (i == 3)
        continue;  // 195 has no keyword
      m[keywords[i]] = static_cast<std::uint8_t>(192 + i);
    }
    return m;
  }();
  return codes;
}

int CharacterCode(char c) {
  return CharacterCodeIn(c, 11, "$:?()><=+-*/;,.");
}

// A number's characters, the mark 126 and its 5-byte floating-point form.
void Zx81NumberCodes(const std::string& text, Bytes& codes) {
  for (char digit : text) {
    const int code = CharacterCode(digit);
    if (code < 0)
      throw std::invalid_argument("bad ZX81 number " + text);
    codes.push_back(static_cast<std::uint8_t>(code));
  }
  codes.push_back(126);
  const Bytes number = Zx81Number(std::strtod(text.c_str(), nullptr));
  codes.insert(codes.end(), number.begin(), number.end());
}

}  // namespace

// frexp splits the value into a mantissa and a power of two. For 10 these are 0.625 and 4: the
// mantissa bits are 0xA0000000, clearing the top bit leaves 0x20000000, and the result is 132 32 0
// 0 0. For -10 the second byte is 160.
Bytes Zx81Number(double value) {
  // Zero has no mantissa of at least 0.5, so it gets a form of its own.
  if (value == 0)
    return Bytes(5, 0);
  int exponent = 0;
  const double mantissa = std::frexp(std::fabs(value), &exponent);  // 0.5 <= m < 1
  // The product lies from 2^31 to below 2^32, so it fits; the cast drops bits beyond the 32nd
  // instead of rounding.
  std::uint32_t bits = static_cast<std::uint32_t>(std::ldexp(mantissa, 32));
  bits &= 0x7FFFFFFFu;  // the top bit is always 1 and carries the sign instead
  if (value < 0)
    bits |= 0x80000000u;
  return {static_cast<std::uint8_t>(exponent + 128), static_cast<std::uint8_t>(bits >> 24),
          static_cast<std::uint8_t>(bits >> 16), static_cast<std::uint8_t>(bits >> 8),
          static_cast<std::uint8_t>(bits)};
}

Bytes Zx81Codes(std::string_view d) {
  static const DescriptionAlphabet kZx81 = {"ZX81", &TokenCodes(), CharacterCode, Zx81NumberCodes};
  return DescriptionCodes(d, kZx81);
}

Bytes Zx81LineBytes(std::uint16_t number, std::string_view description) {
  const Bytes body = Zx81Codes(description);
  // The length counts the body and the end code but not the 4 header bytes: a body of one code
  // gives 2.
  const std::size_t length = body.size() + 1;
  Bytes line = {static_cast<std::uint8_t>(number >> 8), static_cast<std::uint8_t>(number & 0xFF),
                static_cast<std::uint8_t>(length & 0xFF),
                static_cast<std::uint8_t>((length >> 8) & 0xFF)};
  line.insert(line.end(), body.begin(), body.end());
  line.push_back(118);
  return line;
}

Bytes Zx81ProgramImage(const std::vector<Zx81Line>& lines) {
  Bytes image = Zx81ProgramImageFromArea(JoinLines(lines, Zx81LineBytes));
  // front() needs a line to exist; with no lines E_PPC stays 0.
  if (!lines.empty())
    PutWord(image, 16394 - kFileBase, lines.front().number);  // E_PPC
  return image;
}

Bytes Zx81ProgramImageFromArea(const Bytes& area) {
  // 116 is 16509 - 16393, the bytes before the program area; those not set below stay 0.
  Bytes image(116, 0);
  // An area of 10 bytes gives D_FILE 16519, VARS 16544 and E_LINE 16545, which is 16393 plus the
  // image size of 152. The bytes appended at the end must keep this order and these sizes.
  const int d_file = kProgStart + static_cast<int>(area.size());
  const int vars = d_file + 25;  // collapsed display: 25 end codes
  const int e_line = vars + 1;   // the variables' end marker 0x80
  auto word = [&](int address, int value) {
    PutWord(image, static_cast<std::size_t>(address - kFileBase),
            static_cast<std::uint16_t>(value));
  };
  word(16396, d_file);              // D_FILE
  word(16398, d_file + 1);          // DF_CC
  word(16400, vars);                // VARS
  word(16404, e_line);              // E_LINE
  word(16406, e_line + 4);          // CH_ADD
  word(16410, e_line + 5);          // STKBOT
  word(16412, e_line + 5);          // STKEND
  word(16415, 16477);               // MEM -> MEMBOT
  image[16418 - kFileBase] = 2;     // DF_SZ
  word(16419, 0);                   // S_TOP
  word(16421, 0xFFFF);              // LAST_K
  image[16423 - kFileBase] = 0xFF;  // DB_ST
  image[16424 - kFileBase] = 55;    // MARGIN
  word(16425, d_file);              // NXTLIN
  word(16432, 0x0C8D);              // T_ADDR
  word(16436, 0xFFFF);              // FRAMES
  image[16440 - kFileBase] = 0xBC;  // PR_CC
  word(16441, 0x1821);              // S_POSN
  image[16443 - kFileBase] = 0x40;  // CDFLAG
  image[16476 - kFileBase] = 118;   // end of the printer buffer
  image.insert(image.end(), area.begin(), area.end());
  image.insert(image.end(), 25, 118);
  image.push_back(0x80);
  return image;
}

void SetZx81Word(Bytes& image, int address, std::uint16_t value) {
  SetWordAt(image, kFileBase, address, value);
}

Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& part : parts)
    all.insert(all.end(), part.begin(), part.end());
  return all;
}

}  // namespace zxtest

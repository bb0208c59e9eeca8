#include "testing/zx81_builder.h"

#include <cmath>
#include <cstdlib>
#include <map>
#include <stdexcept>

#include "testing/line_description.h"
#include "zx81/saved_program.h"

namespace zxtest {
namespace {

constexpr int kFileBase = 16393;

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
  zx81::SavedProgram saved;
  if (!lines.empty())
    saved.current_line = lines.front().number;
  return zx81::SavedProgramImage(JoinLines(lines, Zx81LineBytes), saved);
}

Bytes Zx81ProgramImageFromArea(const Bytes& area) {
  return zx81::SavedProgramImage(area);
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

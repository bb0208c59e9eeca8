/*
 * Builds ZX80 program images: descriptions become codes, codes become numbered lines, and the
 * joined lines go behind a block of system variables. The pointers in that block are worked out
 * from the length of the program area. The token table and number form here plug into the shared
 * description reader. A ready-made area can also be wrapped directly, without passing through the
 * line format.
 */
#include "testing/zx80_builder.h"

#include <cstdlib>
#include <map>
#include <stdexcept>

#include "testing/line_description.h"

namespace zxtest {
namespace {

constexpr int kFileBase = 16384;
constexpr int kProgStart = 16424;
// Equals kProgStart - kFileBase, so the program area begins right behind the block.
constexpr std::size_t kBlockSize = 40;

const std::map<std::string, std::uint8_t>& TokenCodes() {
  static const std::map<std::string, std::uint8_t> codes = [] {
    // Codes 212 to 255; an empty name has no token.
    const char* names[] = {
        "\"\"",      "THEN",     "TO",  ";",     ",",    ")",     "(",     "NOT",  "-",
        "+",         "*",        "/",   "AND",   "OR",   "**",    "=",     ">",    "<",
        "LIST",      "RETURN",   "CLS", "DIM",   "SAVE", "FOR",   "GO TO", "POKE", "INPUT",
        "RANDOMISE", "LET",      "",    "",      "NEXT", "PRINT", "",      "NEW",  "RUN",
        "STOP",      "CONTINUE", "IF",  "GOSUB", "LOAD", "CLEAR", "REM",   ""};
    static_assert(sizeof names / sizeof names[0] == 44);
    std::map<std::string, std::uint8_t> m;
    // The position in the list sets the code, so the empty names must keep their places: LET at 28
    // is 240, and NEXT, after two gaps, is 243.
    for (int i = 0; i < 44; ++i) {
      if (names[i][0] != '\0')
        m[names[i]] = static_cast<std::uint8_t>(212 + i);
    }
    return m;
  }();
  return codes;
}

int CharacterCode(char c) {
  // The order of the signs sets their codes, from 13 for $ to 27 for the full stop.
  return CharacterCodeIn(c, 1, "$:?()-+*/=><;,.");
}

// A number's digits, the mark 126 and the 3 bytes behind it (the value, low
// byte first).
void Zx80NumberCodes(const std::string& text, Bytes& codes) {
  if (text.empty())
    throw std::invalid_argument("empty ZX80 number");
  for (char digit : text) {
    if (digit < '0' || digit > '9')
      throw std::invalid_argument("bad ZX80 number " + text);
    codes.push_back(static_cast<std::uint8_t>(CharacterCode(digit)));
  }
  // The text holds only digits by now. 10000 is 0x2710 and gives the bytes 0x10, 0x27, 0.
  const unsigned long value = std::strtoul(text.c_str(), nullptr, 10);
  codes.push_back(126);
  codes.push_back(static_cast<std::uint8_t>(value & 0xFF));
  codes.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFF));
  codes.push_back(static_cast<std::uint8_t>((value >> 16) & 0xFF));
}

}  // namespace

Bytes Zx80Codes(std::string_view d) {
  // Kept between calls; its pointer stays valid because the token map is static too.
  static const DescriptionAlphabet kZx80 = {"ZX80", &TokenCodes(), CharacterCode, Zx80NumberCodes};
  return DescriptionCodes(d, kZx80);
}

Bytes Zx80LineBytes(std::uint16_t number, std::string_view description) {
  const Bytes body = Zx80Codes(description);
  // The line number goes high byte first, unlike the words of the system block: 10000 gives 39,
  // 16. No length follows, so the 118 at the end is what closes the line.
  Bytes line = {static_cast<std::uint8_t>(number >> 8), static_cast<std::uint8_t>(number & 0xFF)};
  line.insert(line.end(), body.begin(), body.end());
  line.push_back(118);
  return line;
}

Bytes Zx80ProgramImage(const std::vector<Zx80Line>& lines) {
  Bytes image = Zx80ProgramImageFromArea(JoinLines(lines, Zx80LineBytes));
  // An empty program has no first line to take a number from, and the word stays 0.
  if (!lines.empty())
    PutWord(image, 6, lines.front().number);  // E_PPC
  return image;
}

Bytes Zx80ProgramImageFromArea(const Bytes& area) {
  Bytes image(kBlockSize, 0);
  // A 10-byte area gives vars 16434, e_line 16435 and d_file 16437. The image then has 40 + 10 + 1
  // = 51 bytes and stops just before e_line, so d_file points beyond it.
  const int vars = kProgStart + static_cast<int>(area.size());
  const int e_line = vars + 1;    // behind the variables' end marker 0x80
  const int d_file = e_line + 2;  // the edit line: an end code and a cursor
  // Works only for addresses inside the 40-byte block, as PutWord does not grow the image; the
  // last call fills offsets 38 and 39.
  auto word = [&](int address, int value) {
    PutWord(image, static_cast<std::size_t>(address - kFileBase),
            static_cast<std::uint16_t>(value));
  };
  image[0] = 0xFF;          // ERR_NR
  image[1] = 0x88;          // FLAGS
  word(16386, 0xFFFE);      // PPC
  word(16388, e_line + 1);  // P_PTR
  word(16392, vars);        // VARS
  word(16394, e_line);      // E_LINE
  word(16396, d_file);      // D_FILE
  word(16398, d_file + 1);  // DF_EA
  word(16400, d_file + 1);  // DF_END
  image[18] = 2;            // DF_SZ
  word(16410, 0x07B0);
  word(16414, 0x3FEF);  // FRAMES: a value the lister never shows
  word(16416, 16427);
  word(16420, 0x1721);
  word(16422, e_line);
  image.insert(image.end(), area.begin(), area.end());
  // This marker lands at the address stored in VARS and stands for an empty variables area.
  image.push_back(0x80);
  return image;
}

void SetZx80Word(Bytes& image, int address, std::uint16_t value) {
  // Address 16394 is offset 10; an address past the end lengthens the image with zeros.
  SetWordAt(image, kFileBase, address, value);
}

}  // namespace zxtest

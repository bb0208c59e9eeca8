// Test helper: ZX80 program images from readable line descriptions, so that
// tests read like programs instead of hex. The ZX80 has its own character
// codes and keyword tokens; nothing here is shared with the ZX81 builder.
//
// A line description is text in which
//   {NAME}   is a token by its name: {PRINT}, {LET}, {GO TO}, {RANDOMISE},
//            {THEN}, {AND}, {**}, {=}, {;}, {(} ... and {""} (the quote
//            image, code 212). Signs written without braces are characters
//            (code 22 for '='), signs in braces operator tokens (227).
//   [text]   is a number: the characters of `text` followed by the skip mark
//            126 and 3 bytes holding its integer value, low byte first
//            ([118] gives 126 118 0 0: an end code among the skipped bytes)
//   %X       is character X in inverse video (its code + 128)
//   #(n)     is the raw code n (decimal), for the pound sign (12), graphics
//            and odd bytes
// and every other character is itself in the ZX80 character set: space,
// '"', '$', ':', '?', '(', ')', '-', '+', '*', '/', '=', '>', '<', ';', ',',
// '.', the digits and the capital letters. Anything else throws.
#ifndef TESTING_ZX80_BUILDER_H_
#define TESTING_ZX80_BUILDER_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zxtest {

using Bytes = std::vector<std::uint8_t>;

// The body codes of a description (without line number or end code).
Bytes Zx80Codes(std::string_view description);

// One program line: the number high byte first, the body codes and the end
// code 118. There is no length field.
Bytes Zx80LineBytes(std::uint16_t number, std::string_view description);

struct Zx80Line {
  std::uint16_t number;
  std::string description;
};

// A whole program as a ZX80 file holds it: the 40-byte system-variable
// block, the program area from 16424, an empty variables area (its end
// marker 0x80), ending at E_LINE. VARS, E_LINE, D_FILE, DF_EA and DF_END are
// set as the machine sets them (D_FILE = E_LINE + 2, lying behind the file's
// end) and pass the validity test.
Bytes Zx80ProgramImage(const std::vector<Zx80Line>& lines);

// The same from a program area given as raw bytes.
Bytes Zx80ProgramImageFromArea(const Bytes& area);

// Sets the 16-bit little-endian system variable at ZX80 `address` (16392
// VARS, 16394 E_LINE, 16396 D_FILE, 16398 DF_EA, 16400 DF_END) in an image,
// growing the image when it is shorter.
void SetZx80Word(Bytes& image, int address, std::uint16_t value);

}  // namespace zxtest

#endif  // TESTING_ZX80_BUILDER_H_

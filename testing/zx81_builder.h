// Test helper: ZX81 program images from readable line descriptions, so that
// tests read like programs instead of hex.
//
// A line description is text in which
//   {NAME}   is a token by its name: {PRINT}, {LET}, {THEN}, {**}, {<=}, {RND},
//            {""} (the quote image, code 192) ...
//   [text]   is a number: the characters of `text` followed by the number mark
//            126 and the 5-byte ZX81 floating-point form of its value
//   %X       is character X in inverse video (its code + 128)
//   #(n)     is the raw code n (decimal), for graphics and odd bytes
// and every other character is itself in the ZX81 character set: space,
// '"', '$', ':', '?', '(', ')', '>', '<', '=', '+', '-', '*', '/', ';', ',',
// '.', the digits and the capital letters. Anything else throws.
#ifndef TESTING_ZX81_BUILDER_H_
#define TESTING_ZX81_BUILDER_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zxtest {

using Bytes = std::vector<std::uint8_t>;

// The body codes of a description (without header or end code).
Bytes Zx81Codes(std::string_view description);

// The 5-byte ZX81 floating-point form of `value`.
Bytes Zx81Number(double value);

// One BASIC line: header (number high byte first, length low byte first),
// the body codes and the end code 118.
Bytes Zx81LineBytes(std::uint16_t number, std::string_view description);

struct Zx81Line {
  std::uint16_t number;
  std::string description;
};

// A whole program as a .P file holds it: the system-variable block, the
// program area, a collapsed display file (25 end codes), an empty variables
// area (its end marker 0x80), ending at E_LINE. D_FILE, VARS, E_LINE, STKBOT
// and STKEND are set consistently and pass the validity test.
Bytes Zx81ProgramImage(const std::vector<Zx81Line>& lines);

// The same from a program area given as raw bytes.
Bytes Zx81ProgramImageFromArea(const Bytes& area);

// Sets the 16-bit little-endian system variable at ZX81 `address` in an image.
void SetZx81Word(Bytes& image, int address, std::uint16_t value);

// Concatenates byte strings.
Bytes Concat(std::initializer_list<Bytes> parts);

// Bytes of a text.
inline Bytes BytesOf(std::string_view text) {
  return Bytes(text.begin(), text.end());
}

}  // namespace zxtest

#endif  // TESTING_ZX81_BUILDER_H_

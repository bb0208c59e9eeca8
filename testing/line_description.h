// Test helper: the readable line descriptions of the ZX81 and ZX80 program
// builders, read with the character set and tokens of one machine.
#ifndef TESTING_LINE_DESCRIPTION_H_
#define TESTING_LINE_DESCRIPTION_H_

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace zxtest {

using Bytes = std::vector<std::uint8_t>;

// What a machine makes of a description.
struct DescriptionAlphabet {
  const char* machine;                                // for messages: "ZX81"
  const std::map<std::string, std::uint8_t>* tokens;  // {NAME} -> code
  int (*character)(char c);                           // code of a character, or -1
  // Appends the codes of the number `text` ([text]): its characters, the
  // number mark and the hidden form. Throws std::invalid_argument for a text
  // the machine cannot write.
  void (*number)(const std::string& text, Bytes& codes);
};

// The body codes of `description` (see testing/zx81_builder.h for the
// notation); throws std::invalid_argument on anything the alphabet lacks.
Bytes DescriptionCodes(std::string_view description, const DescriptionAlphabet& alphabet);

// Stores `value` low byte first at `offset` of `image`.
void PutWord(Bytes& image, std::size_t offset, std::uint16_t value);

// Stores `value` low byte first at machine `address` of an image whose first
// byte is at `file_base`, growing the image when it is shorter.
void SetWordAt(Bytes& image, int file_base, int address, std::uint16_t value);

// The code of a character in the character sets of both machines: the space
// 0, the quote `quote`, the signs of `signs` from 13 on, the digits from 28
// and the capital letters from 38; -1 for any other character.
int CharacterCodeIn(char c, int quote, std::string_view signs);

// The program lines one after another, each made by `line_bytes`.
template <typename Line, typename LineBytes>
Bytes JoinLines(const std::vector<Line>& lines, LineBytes line_bytes) {
  Bytes area;
  for (const Line& line : lines) {
    const Bytes bytes = line_bytes(line.number, line.description);
    area.insert(area.end(), bytes.begin(), bytes.end());
  }
  return area;
}

}  // namespace zxtest

#endif  // TESTING_LINE_DESCRIPTION_H_

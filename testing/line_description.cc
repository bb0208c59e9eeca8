/*
 * Reads a line description from left to right and appends machine codes, asking the given alphabet
 * for tokens, characters and numbers. The symbol at the current index selects the notation, and
 * each branch moves the index past what it used. A failure throws, so no partial result comes
 * back. The other functions store 16-bit words in images and give the character codes that the
 * builders share.
 */
#include "testing/line_description.h"

#include <cstdlib>
#include <stdexcept>

namespace zxtest {

Bytes DescriptionCodes(std::string_view d, const DescriptionAlphabet& alphabet) {
  Bytes codes;
  std::size_t i = 0;
  auto fail = [&](const std::string& why) {
    throw std::invalid_argument("line description \"" + std::string(d) + "\": " + why);
  };
  while (i < d.size()) {
    const char c = d[i];
    if (c == '{') {
      // Starting at i + 2 gives a name at least one character, so {} alone counts as unclosed.
      const auto end = d.find('}', i + 2);
      if (end == std::string_view::npos)
        fail("unclosed {");
      const std::string name(d.substr(i + 1, end - i - 1));
      const auto it = alphabet.tokens->find(name);
      if (it == alphabet.tokens->end())
        fail("unknown token {" + name + "}");
      codes.push_back(it->second);
      i = end + 1;
    } else if (c == '[') {
      const auto end = d.find(']', i);
      if (end == std::string_view::npos)
        fail("unclosed [");
      alphabet.number(std::string(d.substr(i + 1, end - i - 1)), codes);
      i = end + 1;
    } else if (c == '%') {
      if (i + 1 >= d.size())
        fail("% at the end");
      const int code = alphabet.character(d[i + 1]);
      if (code < 0)
        fail(std::string("no inverse of ") + d[i + 1]);
      // The inverse form is the plain code plus 128: %A gives 38 + 128 = 166.
      codes.push_back(static_cast<std::uint8_t>(code + 128));
      i += 2;
    } else if (c == '#' && i + 1 < d.size() && d[i + 1] == '(') {
      const auto end = d.find(')', i);
      if (end == std::string_view::npos)
        fail("unclosed #(");
      const int code = std::atoi(std::string(d.substr(i + 2, end - i - 2)).c_str());
      if (code < 0 || code > 255)
        fail("raw code out of range");
      codes.push_back(static_cast<std::uint8_t>(code));
      i = end + 1;
    } else {
      const int code = alphabet.character(c);
      if (code < 0)
        fail(std::string("no ") + alphabet.machine + " character for '" + c + "'");
      codes.push_back(static_cast<std::uint8_t>(code));
      ++i;
    }
  }
  return codes;
}

// Both bytes must already lie inside the image, as nothing is grown here.
void PutWord(Bytes& image, std::size_t offset, std::uint16_t value) {
  image[offset] = static_cast<std::uint8_t>(value & 0xFF);
  image[offset + 1] = static_cast<std::uint8_t>(value >> 8);
}

void SetWordAt(Bytes& image, int file_base, int address, std::uint16_t value) {
  // The address must not be below file_base. With base 16384, address 16396 is offset 12, and an
  // image under 14 bytes is first filled up with zeros.
  const std::size_t offset = static_cast<std::size_t>(address - file_base);
  if (image.size() < offset + 2)
    image.resize(offset + 2, 0);
  PutWord(image, offset, value);
}

int CharacterCodeIn(char c, int quote, std::string_view signs) {
  if (c == ' ')
    return 0;
  if (c == '"')
    return quote;
  const auto at = signs.find(c);
  // Codes 13 to 27 lie free before the digits, so `signs` has room for 15 characters before its
  // codes run into theirs.
  if (at != std::string_view::npos)
    return 13 + static_cast<int>(at);
  if (c >= '0' && c <= '9')
    return 28 + (c - '0');
  if (c >= 'A' && c <= 'Z')
    return 38 + (c - 'A');
  return -1;
}

}  // namespace zxtest

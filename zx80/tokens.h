// The ZX80's codes as text on a modern machine: each character code's
// Unicode text and each keyword's spelling, for every program that shows
// ZX80 text.
//
// The character set: 0 space, 1 the double quote, 2 to 11 the ten block
// graphics, 12 the pound sign, 13 to 27 $ : ? ( ) - + * / = > < ; , . ,
// 28 to 37 the digits, 38 to 63 the letters A to Z; 128 to 191 the same in
// inverse video. Codes 212 to 255 are the keywords and operators; the other
// codes show nothing.
#ifndef ZX80_TOKENS_H_
#define ZX80_TOKENS_H_

#include <cstdint>
#include <string_view>

namespace zx80 {

// The UTF-8 text of a character code: for 0..63 the character (the ten
// graphics, whose shapes the suite does not draw, as "#"), for 128..191 the
// text of the code 128 below (the caller shows the inverse video); empty
// for every other code.
std::string_view Zx80CharacterUtf8(std::uint8_t code);

// The text of keyword code 212..255 as a listing spells it, blanks
// included: commands with one blank behind ("PRINT ", "GO TO "), the word
// operators with a blank on each side (" THEN ", " AND "), the signs without
// blanks ("=", "**"; 228 is ">" and 229 is "<"), 212 the quote image as two
// double quotes. Empty for the codes with no keyword (241, 242, 245, 255)
// and for every code below 212.
std::string_view Zx80KeywordText(std::uint8_t code);

}  // namespace zx80

#endif  // ZX80_TOKENS_H_

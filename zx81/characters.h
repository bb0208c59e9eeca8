// The ZX81's character set: codes 0 to 63 are characters, codes 128 to 191
// the same characters in inverse video. Codes 64 to 127 and 192 to 255 hold
// no character (keywords, control codes, the number mark). These tables say
// what each character is, for every program that shows ZX81 text on a
// modern machine: the Unicode character of each code and the shape of the
// twenty block graphics.
#ifndef ZX81_CHARACTERS_H_
#define ZX81_CHARACTERS_H_

#include <array>
#include <cstdint>
#include <string_view>

namespace zx81 {

// The bit that turns a character code into its inverse-video form.
inline constexpr std::uint8_t ZX81_INVERSE_BIT = 0x80;

// True for the codes that are characters: 0..63 and 128..191.
constexpr bool IsZx81Character(std::uint8_t code) {
  return (code & 0x40) == 0;
}

// True for the twenty block graphics: codes 1..10 and 129..138. (Code 128,
// the inverse space, is a full block on the screen but counts as the space
// in inverse video, not as a graphic.)
constexpr bool IsZx81Graphic(std::uint8_t code) {
  const std::uint8_t base = code & 0x7F;
  return base >= 1 && base <= 10;
}

// The UTF-8 text of a character code, as the suite's programs show it:
//  - 0..63: the space, the graphics ▘▝▀▖▌▞▛▒🮏🮎 (1..10), then
//    " £ $ : ? ( ) > < = + - * / ; , . 0..9 A..Z;
//  - 129..138: the inverse graphics ▟▙▄▜▐▚▗🮐🮑🮒, each its own character;
//  - 128 and 139..191: the same text as the code 128 below (the caller
//    shows the inverse video);
//  - every other code: empty (no character).
std::string_view Zx81CharacterUtf8(std::uint8_t code);

// What one quarter of a block graphic's cell shows.
enum class Zx81Quadrant : std::uint8_t {
  kPaper,        // blank
  kInk,          // solid
  kGrey,         // the grey chequer
  kInverseGrey,  // the grey chequer with ink and paper swapped
};

// The four quarters of a graphic's cell: top left, top right, bottom left,
// bottom right.
using Zx81GraphicShape = std::array<Zx81Quadrant, 4>;

// The shape of graphic `code` (IsZx81Graphic(code) must hold).
Zx81GraphicShape Zx81GraphicQuadrants(std::uint8_t code);

}  // namespace zx81

#endif  // ZX81_CHARACTERS_H_

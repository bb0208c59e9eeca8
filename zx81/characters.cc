#include "zx81/characters.h"

namespace zx81 {

namespace {

// Codes 0..63.
constexpr std::array<std::string_view, 64> kCharacters = {
    " ",      "\u2598",     "\u259D",     "\u2580", "\u2596", "\u258C", "\u259E", "\u259B",
    "\u2592", "\U0001FB8F", "\U0001FB8E", "\"",     "\u00A3", "$",      ":",      "?",
    "(",      ")",          ">",          "<",      "=",      "+",      "-",      "*",
    "/",      ";",          ",",          ".",      "0",      "1",      "2",      "3",
    "4",      "5",          "6",          "7",      "8",      "9",      "A",      "B",
    "C",      "D",          "E",          "F",      "G",      "H",      "I",      "J",
    "K",      "L",          "M",          "N",      "O",      "P",      "Q",      "R",
    "S",      "T",          "U",          "V",      "W",      "X",      "Y",      "Z",
};

// Codes 129..138.
constexpr std::array<std::string_view, 10> kInverseGraphics = {
    "\u259F", "\u2599", "\u2584",     "\u259C",     "\u2590",
    "\u259A", "\u2597", "\U0001FB90", "\U0001FB91", "\U0001FB92",
};

using enum Zx81Quadrant;

// Codes 1..10; each inverse graphic is the one 128 below with ink and paper
// (and the two greys) swapped.
constexpr std::array<Zx81GraphicShape, 10> kGraphicShapes = {{
    {kInk, kPaper, kPaper, kPaper},
    {kPaper, kInk, kPaper, kPaper},
    {kInk, kInk, kPaper, kPaper},
    {kPaper, kPaper, kInk, kPaper},
    {kInk, kPaper, kInk, kPaper},
    {kPaper, kInk, kInk, kPaper},
    {kInk, kInk, kInk, kPaper},
    {kGrey, kGrey, kGrey, kGrey},
    {kPaper, kPaper, kGrey, kGrey},
    {kGrey, kGrey, kPaper, kPaper},
}};

// Its own opposite: applied twice it gives the first shade back. The return behind the switch is
// reached only by a value that is no enumerator.
constexpr Zx81Quadrant Inverse(Zx81Quadrant quadrant) {
  switch (quadrant) {
    case kPaper:
      return kInk;
    case kInk:
      return kPaper;
    case kGrey:
      return kInverseGrey;
    case kInverseGrey:
      return kGrey;
  }
  return kPaper;
}

}  // namespace

std::string_view Zx81CharacterUtf8(std::uint8_t code) {
  if (!IsZx81Character(code))
    return {};
  // Has to come before the masked lookup, where 129 & 0x3F = 1 would give the plain graphic
  // instead of its inverse.
  if (code >= 129 && code <= 138)
    return kInverseGraphics[code - 129];
  // Bit 6 is known to be 0 here and the mask drops bit 7, so the index stays in 0..63: 166 & 0x3F
  // = 38, the letter A.
  return kCharacters[code & 0x3F];
}

Zx81GraphicShape Zx81GraphicQuadrants(std::uint8_t code) {
  // A graphic and its inverse share one entry: 7 and 135 both give (7 - 1) = 6. For codes that are
  // graphics the remainder changes nothing.
  Zx81GraphicShape shape = kGraphicShapes[((code & 0x7F) - 1) % 10];
  // Works on a copy of the entry: 135 turns ink, ink, ink, paper into paper, paper, paper, ink.
  if (code & ZX81_INVERSE_BIT) {
    for (Zx81Quadrant& quadrant : shape)
      quadrant = Inverse(quadrant);
  }
  return shape;
}

}  // namespace zx81

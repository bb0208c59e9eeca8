// Machine codes as the UTF-8 text zxinspect writes: characters as Unicode
// (the ZX81's graphics as block elements), keywords spelt out as a listing
// spells them, inverse video as the ANSI sequences ESC[7m ... ESC[0m around
// each run of inverse characters, and "?" for a code that shows nothing.
#ifndef ZXINSPECT_TEXT_H_
#define ZXINSPECT_TEXT_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "zxinspect/image.h"

namespace zxinspect {

inline constexpr std::string_view kInverseOn = "\x1B[7m";
inline constexpr std::string_view kInverseOff = "\x1B[0m";
static_assert(kInverseOn.size() == 4 && kInverseOff.size() == 4);

// True when `code` is a character (0..63, 128..191) on both machines.
constexpr bool IsCharacterCode(std::uint8_t code) {
  return (code & 0x40) == 0;
}

// True when `code` shows as a character or a keyword on `machine`.
bool HasText(Machine machine, std::uint8_t code);
// HasText for every code, indexed by the code: for loops over many codes.
const std::array<bool, 256>& CodesWithText(Machine machine);

// Bytes that room for the text of one code takes, and the room for the
// text of `count` codes: each code's text with an inverse sequence before
// and after it, and 16 bytes more, the width of one move.
inline constexpr std::size_t kCodeRoom = 18;
constexpr std::size_t CodesTextRoom(std::size_t count) {
  return count * kCodeRoom + 16;
}

// Appends the text of `codes`, inverse runs between kInverseOn and
// kInverseOff.
void AppendCodesText(Machine machine, std::span<const std::uint8_t> codes, std::string& out);

// Appends the text of a BASIC line body as a listing shows it: the number
// mark and the bytes behind it (5 on the ZX81, 3 on the ZX80) are left out,
// except in a ZX81 REM line, where every code is shown.
void AppendLineText(Machine machine, std::span<const std::uint8_t> body, std::string& out);

// Appends the name of a variable from its codes (letters and digits).
void AppendNameText(Machine machine, std::span<const std::uint8_t> name, std::string& out);

// The same texts written at `at`, where CodesTextRoom(codes) bytes are
// free (the bytes behind the text may be overwritten); each returns the end
// of the text.
char* PutCodesText(Machine machine, std::span<const std::uint8_t> codes, char* at);
// PutCharactersText writes the characters of `codes` as PutCodesText does,
// and "." for every code that is no character (a keyword included): the
// column beside a dump of bytes.
char* PutCharactersText(Machine machine, std::span<const std::uint8_t> codes, char* at);
char* PutLineText(Machine machine, std::span<const std::uint8_t> body, char* at);
char* PutNameText(Machine machine, std::span<const std::uint8_t> name, char* at);

}  // namespace zxinspect

#endif  // ZXINSPECT_TEXT_H_

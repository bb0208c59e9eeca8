// Glimmet's text table: the plain text written for each ZX81 code.
#ifndef GLIMMET_GLIMMET_TEXT_H_
#define GLIMMET_GLIMMET_TEXT_H_

#include <cstddef>

// Size of one entry of the text table: up to 9 characters and a zero byte.
inline constexpr std::size_t GLIMMET_TEXT_FIELD_SIZE = 10;

// The text of every ZX81 code, indexed by the code, zero-terminated and
// written unchanged. Plain ASCII apart from the pound sign (the single ISO
// 8859-1 byte 0xA3, codes 12 and 140). Inverse letters are lowercase, inverse
// digits and signs are the plain characters, block graphics (inverse or not)
// and codes without a character are "#". Keywords carry their spacing:
// commands and the word operators a leading blank, functions a trailing one;
// THEN and the commands STOP, SLOW, FAST, NEW, SCROLL, CLS, CLEAR, RETURN and
// COPY have no trailing blank. Codes 118 and 126 are "#" too: the line walk
// drops the end code and skips hidden numbers, and only a REM line prints a
// 126 through the table.
extern const char GlimmetText[256][GLIMMET_TEXT_FIELD_SIZE];

#endif  // GLIMMET_GLIMMET_TEXT_H_

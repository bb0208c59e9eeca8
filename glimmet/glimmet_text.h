// Glimmet's text table: the plain text written for each ZX81 code.
#ifndef GLIMMET_GLIMMET_TEXT_H_
#define GLIMMET_GLIMMET_TEXT_H_

#include <cstddef>

#include "listing/streams.h"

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
extern const char (&GlimmetText)[256][GLIMMET_TEXT_FIELD_SIZE];

// The texts a listing is written with: GlimmetText, byte for byte, for
// files, pipes and every terminal that is not UTF-8.
const listing::TextTable& GlimmetPlainTexts();

// For a UTF-8 terminal: the same texts in UTF-8 (the pound sign as "£"),
// except that the twenty block graphics, codes 1 to 10 and their inverse
// forms 129 to 138, are their Unicode characters (Zx81CharacterUtf8)
// instead of "#".
const listing::TextTable& GlimmetUtf8Texts();

#endif  // GLIMMET_GLIMMET_TEXT_H_

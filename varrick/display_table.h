// Varrick's display table: the text written to a listing for each ZX80 code.
#ifndef VARRICK_DISPLAY_TABLE_H_
#define VARRICK_DISPLAY_TABLE_H_

#include <cstdint>
#include <string_view>

#include "listing/streams.h"

// The text of a ZX80 code, 1 to 10 bytes, written to the listing unchanged
// with nothing before or after it. Codes 0 to 63 are the character set (12
// is the pound sign, the single ISO 8859-1 byte 0xA3); the ten block
// graphics 2 to 11 and their inverse forms 130 to 139 all print as a plain
// "#"; 128, 129 and 140 to 191 are the ANSI inverse form (ESC "[7m", the
// text of code - 128, ESC "[0m"); 212 to 255 are operators and keywords with
// their spacing ("LET ", " THEN ", "**"). Codes without a character or
// keyword print "?". Codes 118 and 126 are handled by the walk and never
// looked up during a listing; they hold "?" like their neighbours.
std::string_view Zx80DisplayText(std::uint8_t code);

// The same texts as a table the listing output copies from.
const listing::TextTable& Zx80DisplayTable();

#endif  // VARRICK_DISPLAY_TABLE_H_

// Quenby's display table: the text written to a listing for each ZX81 code.
#ifndef QUENBY_DISPLAY_TABLE_H_
#define QUENBY_DISPLAY_TABLE_H_

#include <cstdint>
#include <string_view>

#include "listing/streams.h"

// The text of a ZX81 code, 0 to 10 bytes, written to the listing unchanged.
// Keywords carry their spacing; inverse video is the ANSI inverse form
// (ESC "[7m", the text, ESC "[0m"); the block graphics (codes 1 to 10 and
// 129 to 138) are single ISO 8859-1 bytes, the glyph positions of those
// graphics in the Spectrum bitmap font. Code 81 has the empty text. Codes 118
// and 126 are handled by the walk and never looked up during a listing.
std::string_view Zx81DisplayText(std::uint8_t code);

// The same texts as a table the listing output copies from.
const listing::TextTable& Zx81DisplayTable();

#endif  // QUENBY_DISPLAY_TABLE_H_

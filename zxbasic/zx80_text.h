// One ZX80 BASIC line as UTF-8 text, and back, exactly.
//
// A line's text is its number, and when its body is not empty one blank
// and the body: keywords and operators as the ZX80 lists them, blanks
// included ("PRINT ", " THEN ", "("), the characters as Unicode (the
// pound sign as "\xC2\xA3"), inverse characters as \{...}, and every other
// code as \xNN: the ten block graphics and their inverse forms, the quote
// image, a character that would otherwise read as a keyword, the number
// mark 126 and the three bytes behind it. A double quote opens or closes
// a string; inside a string and in a REM line keywords are not read. An
// escaped code never opens or closes a string. The ZX80's numbers are
// integers written as their digits, with no hidden form.
#ifndef ZXBASIC_ZX80_TEXT_H_
#define ZXBASIC_ZX80_TEXT_H_

#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "zxbasic/text_form.h"

// The text of a ZX80 line (no line feed).
std::string ListZx80Line(const BasicLine& line);

// The line a text stands for; a TextError when it is not the text
// ListZx80Line gives for some line.
std::variant<BasicLine, TextError> ParseZx80Line(std::string_view text);

#endif  // ZXBASIC_ZX80_TEXT_H_

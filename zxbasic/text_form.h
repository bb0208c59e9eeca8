// One ZX81 BASIC line as editable UTF-8 text, and back, exactly.
//
// A line's text is its line number, and when its body is not empty one
// blank and the body: keywords spelled with their blanks (zx81/tokens.h),
// characters as the Unicode characters of zx81/characters.h, number
// literals as their digits (the hidden five-byte form is worked out from
// them again), and a few escapes for everything else:
//   \{...}   inverse characters: \{HELLO} is the word in inverse video
//            (a blank inside is the inverse space);
//   \xNN     the byte NN (two hexadecimal digits in capitals): a code with
//            no printable form, a keyword inside a string or a REM, a
//            character that would otherwise read as part of a keyword or
//            as a number, a blank at the end of the line (\x00), a double
//            quote that opens no string (\x0B);
//   \"       a double quote that opens or closes a string but does not pair
//            with the one before it into the quote image "";
//   \[NN NN NN NN NN]  right after a number's digits: the number's five
//            hidden bytes, when they are not the ones its digits give or
//            when the text behind would lengthen the number (EXP after
//            digits or a point: 1\[81 00 00 00 00]EXP 0).
// The text of a body is unique: ListBasicBody gives the one text of every
// body, and ParseBasicLine accepts exactly the texts ListBasicLine gives.
#ifndef ZXBASIC_TEXT_FORM_H_
#define ZXBASIC_TEXT_FORM_H_

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "zx81/number.h"

// A BASIC line: its number and its body, the codes between the header and
// the final NEWLINE (hidden numbers included).
struct BasicLine {
  std::uint16_t number = 0;
  std::vector<std::uint8_t> body;

  friend bool operator==(const BasicLine&, const BasicLine&) = default;
};

// The text of a body (no line feed). Every byte sequence has one.
std::string ListBasicBody(std::span<const std::uint8_t> body);

// The text of a whole line: the number, then " " and the body's text
// unless the body is empty (no line feed).
std::string ListBasicLine(const BasicLine& line);

// The same, with every character written as a byte where ReadTypedLine
// would read a keyword from it (LET \x31N=1 for a name LN): a text that
// ReadTypedLine reads back to the line more often than ListBasicLine's.
std::string ListTypedBasicLine(const BasicLine& line);

// What is wrong with a line's text: the column (1 for the first
// character; counted in Unicode characters) and a message.
struct TextError {
  std::size_t column = 0;
  std::string message;

  friend bool operator==(const TextError&, const TextError&) = default;
};

// The line a text (without its line feed) stands for; a TextError when the
// text is not one ListBasicLine gives for some line.
std::variant<BasicLine, TextError> ParseBasicLine(std::string_view text);

// The line a person typing `text` on a ZX81 meant (the loose form, as
// programs are printed and typed): the line number 1 to 9999 and the body
// after any blanks; a command first in each statement (first in the line
// and after THEN), its name in any case, with or without a blank behind
// it (10 PRINT"HI"), GO TO and GO SUB for GOTO and GOSUB; a keyword after a
// number, a closing bracket or quote with or without a blank (1TO 9,
// A=1THEN); letters of names in either case (stored as capitals); number
// literals by zx81/number_literal.h (1E is a whole literal). Inside strings
// and REM lines letters are letters. The escapes are those of
// ParseBasicLine. Whatever ListBasicLine writes for a line a ZX81 could
// hold reads back to that line; a TextError names what a ZX81 would
// refuse (a statement that begins with no command, a command where none
// can stand, a foreign keyword such as RANDOMIZE, a line number it cannot
// take).
std::variant<BasicLine, TextError> ReadTypedLine(std::string_view text);

// Character codes as text, for a string's value or a screen row: codes 0
// to 63 as their characters (with `in_quotes`, the double quote doubled),
// a run of inverse codes as \{...} (inverse graphics as their own
// characters), any other code as \xNN.
std::string ListCharacters(std::span<const std::uint8_t> codes, bool in_quotes);

// Codes read back from what ListCharacters writes, from byte `pos` of
// `text` up to the closing character: a lone double quote with
// `in_quotes`, "|" otherwise. `end` is the closing character's offset.
struct CharactersRead {
  std::vector<std::uint8_t> codes;
  std::size_t end = 0;
};
std::variant<CharactersRead, TextError> ReadCharacters(std::string_view text, std::size_t pos,
                                                       bool in_quotes);

// A number literal of a body: the offset of its first digit, its
// characters, and the five bytes hidden behind them.
struct NumberLiteral {
  std::size_t offset = 0;
  std::string digits;
  zx81::Zx81Number hidden{};
};

// The number literals of a body as ListBasicBody finds them: digits in the
// program's code (outside strings and REM lines), not part of a name,
// followed by the number mark and five bytes.
std::vector<NumberLiteral> FindNumberLiterals(std::span<const std::uint8_t> body);

#endif  // ZXBASIC_TEXT_FORM_H_

// The ZX81's keywords: codes 64..66 and 192..255 each stand for a word
// (RND, PRINT, AND, ...) that the ZX81 shows in full, with blanks around it
// by a fixed rule. These tables give that text for each code and find the
// code of a text, for listing a program and for tokenizing one.
#ifndef ZX81_TOKENS_H_
#define ZX81_TOKENS_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace zx81 {

// The code of the quote image, shown as two double-quote characters: the
// way a string holds a double-quote character.
inline constexpr std::uint8_t ZX81_QUOTE_IMAGE = 192;

// True for the codes that are keywords: 64..66 (RND, INKEY$, PI) and
// 192..255 except 195, which has none. Every other code of 67..127 and 195
// has no keyword either (the ZX81 shows them as "?"); 118 and 126 are the
// line end and the number mark.
bool IsZx81Keyword(std::uint8_t code);

// The keyword of `code` without blanks ("PRINT", "AND", "**", "<=", and
// "\"\"" for the quote image); empty for a code that has no keyword.
std::string_view Zx81KeywordName(std::uint8_t code);

// The text the ZX81 shows for `code`, blanks included; empty for a code
// that has no keyword. The blanks follow one rule:
//  - RND, INKEY$, PI, the quote image and the operators **, <=, >=, <> have
//    none: "RND", "**";
//  - the word operators OR, AND, THEN, TO and STEP have one on each side:
//    " AND ";
//  - every other keyword (the functions from AT to NOT, the commands from
//    LPRINT to COPY) has one after it: "PRINT ", "SIN ".
std::string_view Zx81KeywordText(std::uint8_t code);

// Whether the keyword's text begins, or ends, with a blank.
bool Zx81KeywordHasLeadingBlank(std::uint8_t code);
bool Zx81KeywordHasTrailingBlank(std::uint8_t code);

// The code whose keyword is `name` (no blanks, exactly as
// Zx81KeywordName gives it); std::nullopt when none is.
std::optional<std::uint8_t> Zx81KeywordByName(std::string_view name);

// A keyword found at the start of a text: its code and the length of its
// text (blanks included).
struct Zx81KeywordMatch {
  std::uint8_t code = 0;
  std::size_t length = 0;

  friend bool operator==(const Zx81KeywordMatch&, const Zx81KeywordMatch&) = default;
};

// The keyword whose whole text (Zx81KeywordText, blanks included) `text`
// begins with, the longest when several do; std::nullopt when no keyword
// text begins `text`.
std::optional<Zx81KeywordMatch> MatchZx81Keyword(std::string_view text);

}  // namespace zx81

#endif  // ZX81_TOKENS_H_

#include "zx81/tokens.h"

#include <algorithm>
#include <array>
#include <string>

namespace zx81 {

namespace {

// Codes 192..255, their words without blanks (195 has none).
constexpr std::array<std::string_view, 64> kHighNames = {
    "\"\"",   "AT",    "TAB",    "",       "CODE",  "VAL",   "LEN",   "SIN",  "COS",  "TAN",
    "ASN",    "ACS",   "ATN",    "LN",     "EXP",   "INT",   "SQR",   "SGN",  "ABS",  "PEEK",
    "USR",    "STR$",  "CHR$",   "NOT",    "**",    "OR",    "AND",   "<=",   ">=",   "<>",
    "THEN",   "TO",    "STEP",   "LPRINT", "LLIST", "STOP",  "SLOW",  "FAST", "NEW",  "SCROLL",
    "CONT",   "DIM",   "REM",    "FOR",    "GOTO",  "GOSUB", "INPUT", "LOAD", "LIST", "LET",
    "PAUSE",  "NEXT",  "POKE",   "PRINT",  "PLOT",  "RUN",   "SAVE",  "RAND", "IF",   "CLS",
    "UNPLOT", "CLEAR", "RETURN", "COPY",
};

// Codes 64..66.
constexpr std::array<std::string_view, 3> kLowNames = {"RND", "INKEY$", "PI"};

constexpr std::uint8_t kFirstHigh = 192;
constexpr std::uint8_t kFirstLow = 64;

// The word operators OR, AND, THEN, TO and STEP, shown with a blank on each
// side.
constexpr std::array<std::uint8_t, 5> kWordOperators = {217, 218, 222, 223, 224};

// The keywords shown without blanks besides the low three: the quote image
// and the operators ** <= >= <>.
constexpr std::array<std::uint8_t, 5> kBare = {192, 216, 219, 220, 221};

// Codes 192..255, their texts with their blanks.
const std::array<std::string, 64>& HighTexts() {
  // Built on the first call and kept until the program ends, so views into these strings stay
  // valid for callers.
  static const std::array<std::string, 64> texts = [] {
    std::array<std::string, 64> built;
    for (std::size_t k = 0; k < built.size(); ++k) {
      const auto code = static_cast<std::uint8_t>(kFirstHigh + k);
      const std::string name(kHighNames[k]);
      // The empty name of 195 must stay empty: with a blank added, MatchZx81Keyword would find it
      // in front of text that begins with a blank.
      if (name.empty() || std::ranges::find(kBare, code) != kBare.end())
        built[k] = name;
      else if (std::ranges::find(kWordOperators, code) != kWordOperators.end())
        built[k] = " " + name + " ";
      else
        built[k] = name + " ";
    }
    return built;
  }();
  return texts;
}

}  // namespace

bool IsZx81Keyword(std::uint8_t code) {
  return !Zx81KeywordName(code).empty();
}

std::string_view Zx81KeywordName(std::uint8_t code) {
  if (code >= kFirstHigh)
    return kHighNames[code - kFirstHigh];
  if (code >= kFirstLow && code < kFirstLow + kLowNames.size())
    return kLowNames[code - kFirstLow];
  return {};
}

std::string_view Zx81KeywordText(std::uint8_t code) {
  if (code >= kFirstHigh)
    return HighTexts()[code - kFirstHigh];
  // The low three have no blanks, so their name is already their text.
  return Zx81KeywordName(code);
}

bool Zx81KeywordHasLeadingBlank(std::uint8_t code) {
  const std::string_view text = Zx81KeywordText(code);
  return !text.empty() && text.front() == ' ';
}

bool Zx81KeywordHasTrailingBlank(std::uint8_t code) {
  const std::string_view text = Zx81KeywordText(code);
  return !text.empty() && text.back() == ' ';
}

std::optional<std::uint8_t> Zx81KeywordByName(std::string_view name) {
  // Without this check an empty name would equal that of code 67, the first without a keyword.
  if (name.empty())
    return std::nullopt;
  // The counter is an int because a std::uint8_t would wrap from 255 to 0 and the loop would not
  // end.
  for (int code = kFirstLow; code <= 255; ++code) {
    if (Zx81KeywordName(static_cast<std::uint8_t>(code)) == name)
      return static_cast<std::uint8_t>(code);
  }
  return std::nullopt;
}

std::optional<Zx81KeywordMatch> MatchZx81Keyword(std::string_view text) {
  std::optional<Zx81KeywordMatch> best;
  for (int code = kFirstLow; code <= 255; ++code) {
    const std::string_view keyword = Zx81KeywordText(static_cast<std::uint8_t>(code));
    if (keyword.empty() || !text.starts_with(keyword))
      continue;
    // Only a longer text replaces the best one, so on equal lengths the lower code would stay.
    if (!best || keyword.size() > best->length)
      best = Zx81KeywordMatch{static_cast<std::uint8_t>(code), keyword.size()};
  }
  return best;
}

}  // namespace zx81

#include "zx81/tokens.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Zx81KeywordText, SpellsEachKindWithItsBlanks) {
  struct Case {
    std::uint8_t code;
    const char* name;
    const char* text;
  };
  const Case cases[] = {
      {64, "RND", "RND"},         {65, "INKEY$", "INKEY$"},   {66, "PI", "PI"},
      {192, "\"\"", "\"\""},      {193, "AT", "AT "},         {194, "TAB", "TAB "},
      {196, "CODE", "CODE "},     {213, "STR$", "STR$ "},     {214, "CHR$", "CHR$ "},
      {215, "NOT", "NOT "},       {216, "**", "**"},          {217, "OR", " OR "},
      {218, "AND", " AND "},      {219, "<=", "<="},          {220, ">=", ">="},
      {221, "<>", "<>"},          {222, "THEN", " THEN "},    {223, "TO", " TO "},
      {224, "STEP", " STEP "},    {225, "LPRINT", "LPRINT "}, {234, "REM", "REM "},
      {236, "GOTO", "GOTO "},     {237, "GOSUB", "GOSUB "},   {245, "PRINT", "PRINT "},
      {252, "UNPLOT", "UNPLOT "}, {254, "RETURN", "RETURN "}, {255, "COPY", "COPY "},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(zx81::IsZx81Keyword(c.code)) << int{c.code};
    EXPECT_EQ(zx81::Zx81KeywordName(c.code), c.name) << int{c.code};
    EXPECT_EQ(zx81::Zx81KeywordText(c.code), c.text) << int{c.code};
  }
}

TEST(Zx81KeywordText, CodesWithoutKeywordHaveNoText) {
  for (int code = 0; code < 256; ++code) {
    const auto c = static_cast<std::uint8_t>(code);
    const bool keyword = (code >= 64 && code <= 66) || (code >= 192 && code != 195);
    EXPECT_EQ(zx81::IsZx81Keyword(c), keyword) << code;
    EXPECT_EQ(zx81::Zx81KeywordText(c).empty(), !keyword) << code;
    EXPECT_EQ(zx81::Zx81KeywordName(c).empty(), !keyword) << code;
  }
}

TEST(Zx81KeywordText, BlanksFollowTheRule) {
  int leading = 0, trailing = 0;
  for (int code = 0; code < 256; ++code) {
    const auto c = static_cast<std::uint8_t>(code);
    leading += zx81::Zx81KeywordHasLeadingBlank(c);
    trailing += zx81::Zx81KeywordHasTrailingBlank(c);
    if (zx81::Zx81KeywordHasLeadingBlank(c)) {
      EXPECT_TRUE(zx81::Zx81KeywordHasTrailingBlank(c)) << code;
    }
  }
  // OR AND THEN TO STEP lead; the 66 keywords less the 3 low ones, the quote
  // image and the 4 operators trail.
  EXPECT_EQ(leading, 5);
  EXPECT_EQ(trailing, 66 - 3 - 1 - 4);
}

TEST(Zx81KeywordByName, FindsEveryKeywordAndNothingElse) {
  for (int code = 0; code < 256; ++code) {
    const auto c = static_cast<std::uint8_t>(code);
    if (zx81::IsZx81Keyword(c)) {
      EXPECT_EQ(zx81::Zx81KeywordByName(zx81::Zx81KeywordName(c)), c) << code;
    }
  }
  for (const char* name : {"", "PRINT ", "print", "GO TO", "?", "ELSE", "\""})
    EXPECT_EQ(zx81::Zx81KeywordByName(name), std::nullopt) << name;
}

TEST(MatchZx81Keyword, TakesTheWholeTextWithItsBlanks) {
  struct Case {
    const char* text;
    std::optional<zx81::Zx81KeywordMatch> match;
  };
  const Case cases[] = {
      {"PRINT A", zx81::Zx81KeywordMatch{245, 6}},
      {"PRINTA", std::nullopt},  // the blank belongs to the keyword
      {"PRINT", std::nullopt},
      {" AND B", zx81::Zx81KeywordMatch{218, 5}},
      {"AND B", std::nullopt},
      {"LPRINT X", zx81::Zx81KeywordMatch{225, 7}},
      {"<=3", zx81::Zx81KeywordMatch{219, 2}},
      {"<3", std::nullopt},
      {"**2", zx81::Zx81KeywordMatch{216, 2}},
      {"\"\"\"", zx81::Zx81KeywordMatch{192, 2}},
      {"PI*2", zx81::Zx81KeywordMatch{66, 2}},
      {"INKEY$=\"\"", zx81::Zx81KeywordMatch{65, 6}},
      {"RNDX", zx81::Zx81KeywordMatch{64, 3}},
      {"UNPLOT 1,2", zx81::Zx81KeywordMatch{252, 7}},
      {" TO 10", zx81::Zx81KeywordMatch{223, 4}},
      {" THEN GOTO 5", zx81::Zx81KeywordMatch{222, 6}},
      {"", std::nullopt},
      {"?", std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(zx81::MatchZx81Keyword(c.text), c.match) << c.text;
}

TEST(MatchZx81Keyword, FindsEveryKeywordByItsOwnText) {
  for (int code = 0; code < 256; ++code) {
    const auto c = static_cast<std::uint8_t>(code);
    if (!zx81::IsZx81Keyword(c))
      continue;
    const std::string text = std::string(zx81::Zx81KeywordText(c)) + "1";
    EXPECT_EQ(zx81::MatchZx81Keyword(text),
              (zx81::Zx81KeywordMatch{c, zx81::Zx81KeywordText(c).size()}))
        << code;
  }
}

}  // namespace

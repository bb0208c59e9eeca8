#include "zx80/tokens.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Case {
  // Kept as an int so that a failure message prints a number; a uint8_t would be streamed as a
  // character.
  int code;
  const char* text;
};

TEST(Zx80CharacterUtf8, EachRangeOfTheCharacterSet) {
  const Case cases[] = {
      {0, " "},   {1, "\""},         {2, "#"},   {11, "#"},  {12, "\xC2\xA3"}, {13, "$"},
      {17, ")"},  {18, "-"},         {22, "="},  {23, ">"},  {24, "<"},        {27, "."},
      {28, "0"},  {37, "9"},         {38, "A"},  {63, "Z"},  {128, " "},       {129, "\""},
      {130, "#"}, {140, "\xC2\xA3"}, {166, "A"}, {191, "Z"}, {64, ""},         {118, ""},
      {127, ""},  {192, ""},         {212, ""},  {255, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(zx80::Zx80CharacterUtf8(static_cast<std::uint8_t>(c.code)), std::string(c.text))
        << "code " << c.code;
  }
}

TEST(Zx80KeywordText, KeywordsOperatorsAndGaps) {
  const Case cases[] = {
      {212, "\"\""},   {213, " THEN "},     {214, " TO "}, {215, ";"},         {219, " NOT "},
      {226, "**"},     {227, "="},          {228, ">"},    {229, "<"},         {230, "LIST "},
      {236, "GO TO "}, {239, "RANDOMISE "}, {240, "LET "}, {241, ""},          {242, ""},
      {243, "NEXT "},  {244, "PRINT "},     {245, ""},     {249, "CONTINUE "}, {254, "REM "},
      {255, ""},       {211, ""},           {0, ""},       {126, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(zx80::Zx80KeywordText(static_cast<std::uint8_t>(c.code)), std::string(c.text))
        << "code " << c.code;
  }
}

}  // namespace

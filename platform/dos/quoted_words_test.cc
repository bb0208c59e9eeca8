/*
 * Checks splitting, decoding and escaping with tables of inputs and expected results. The
 * splitting table runs each line under both rule sets, so a row shows where they differ. The
 * escaping table also converts each result back, which ties the escaping and decoding functions
 * together.
 */
#include "platform/dos/quoted_words.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace platform {
namespace {

using Words = std::vector<std::string>;

// The words of `line` as written, or {"<open quote>"} when it does not split.
Words Split(const std::string& line, WordRules rules) {
  const auto spans = SplitWords(line, rules);
  // The marker keeps a refused line apart from an empty one, which splits into an empty list.
  if (!spans)
    return {"<no words>"};
  Words words;
  for (const WordSpan& span : *spans)
    words.push_back(line.substr(span.start, span.end - span.start));
  return words;
}

TEST(QuotedWords, ValuesOfWords) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"plain", "plain"},     {"\"a b\"", "a b"},
      {"\"\"", ""},           {"\"**|*\"|*N|*n|*E|*e\"", "*|\"|\n|\n|\x1B|\x1B"},
      {"\"*x*1*\"", "*x*1*"},  // a "*" before another byte, or last, stays
      {"\"a\"b\"", "a\"b"},    // a quote inside stays
      {"\"", "\""},            // a lone quote is no quoted word
      {"\"ab", "\"ab"},       {"ab\"", "ab\""},
      {"a**b", "a**b"},  // escapes mean something only inside quotes
  };
  for (const auto& [word, value] : cases)
    EXPECT_EQ(WordValue(word), value) << word;
}

TEST(QuotedWords, QuotedEndSkipsEscapes) {
  // The second and third rows differ by one byte: "*" before the quote hides it, while "**" is a
  // complete pair and leaves the next quote to close at 5.
  const std::vector<std::pair<std::string, std::size_t>> cases = {
      {"\"ab\" c", 4},
      {"\"a*\"b\"", 6},
      {"\"a**\"b\"", 5},
      {"\"*x\"", 4},
      {"\"ab*\"", std::string::npos},
      {"\"ab", std::string::npos},
      {"\"", std::string::npos},
  };
  for (const auto& [text, end] : cases)
    EXPECT_EQ(QuotedEnd(text, 0), end) << text;
}

TEST(QuotedWords, TheTwoRulesSplitLines) {
  struct Case {
    std::string line;
    Words template_words;
    Words shell_words;
  };
  // KEY="a b" c is two template words but three shell words, because a shell quote opens a quoted
  // word only at the word's start.
  const std::vector<Case> cases = {
      {" a\t b  ", {"a", "b"}, {"a", "b"}},
      {"\"a b\" c", {"\"a b\"", "c"}, {"\"a b\"", "c"}},
      {"KEY=\"a b\" c", {"KEY=\"a b\"", "c"}, {"KEY=\"a", "b\"", "c"}},
      {"\"a\"b", {"\"a\"b"}, {"\"a\"", "b"}},
      {"a\"b c\"", {"a\"b c\""}, {"a\"b", "c\""}},
      {"a;b", {"a;b"}, {"<no words>"}},
      {"a\nb", {"a\nb"}, {"<no words>"}},
      {"\"a\nb\"", {"\"a\nb\""}, {"<no words>"}},
      {"\"a*\" b", {"<no words>"}, {"<no words>"}},
      {"\"*\"x*\"\" o", {"\"*\"x*\"\"", "o"}, {"\"*\"x*\"\"", "o"}},
      {"", {}, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Split(c.line, WordRules::kTemplateLine), c.template_words) << c.line;
    EXPECT_EQ(Split(c.line, WordRules::kShellLine), c.shell_words) << c.line;
  }
}

TEST(EscapeQuotedText, EscapesWhatEndsAQuotedWord) {
  // The row *N guards against mixing up a literal "*" and "N" with an escaped line feed: the star
  // must be doubled to survive decoding.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", ""},
      {"Work:games/frog.p", "Work:games/frog.p"},
      {"a*b", "a**b"},
      {"say \"hi\"", "say *\"hi*\""},
      {"two\nlines", "two*Nlines"},
      {"*N", "**N"},
      {"\x1B[7m", "\x1B[7m"},
      {"; > < \t", "; > < \t"},
  };
  for (const auto& [text, escaped] : cases) {
    EXPECT_EQ(EscapeQuotedText(text), escaped) << text;
    EXPECT_EQ(UnescapeQuotedText(escaped), text) << escaped;
    EXPECT_EQ(WordValue("\"" + escaped + "\""), text) << escaped;
  }
}

TEST(UnescapeQuotedText, RefusesTextThatIsNoQuotedWord) {
  // In *** the first two stars form a pair and the third swallows the closing quote, just as the
  // one in ab* does.
  for (std::string text : {"a\"b", "a\nb", "ab*", "***"})
    EXPECT_EQ(UnescapeQuotedText(text), std::nullopt) << text;
  EXPECT_EQ(UnescapeQuotedText("*E*x*e"), "\x1B*x\x1B");
}

}  // namespace
}  // namespace platform

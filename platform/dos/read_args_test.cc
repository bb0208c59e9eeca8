#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/dos/dos.h"
#include "testing/test_files.h"

namespace {

using platform::LONG;

// The slots of a parse written as text, one per template item: "-" for an
// empty slot, "on" for a switch, the number of a /N item, "[a|b]" for a /M
// item, else the string.
struct Parsed {
  LONG error;  // 0 when the parse succeeded
  std::vector<std::string> slots;
};

// Splits at commas only, so an item keeps its aliases and modifiers: "FROM=SOURCE/A,TO=DEST/K"
// gives two items, and their order is the order of the slots.
std::vector<std::string> TemplateItems(const std::string& tmpl) {
  std::vector<std::string> items;
  std::stringstream stream(tmpl);
  std::string item;
  while (std::getline(stream, item, ','))
    items.push_back(item);
  return items;
}

// Takes the item by value so that it can upper-case its own copy; "b/s" is thus found to hold
// "/S". The modifier itself must be passed in upper case.
bool Has(std::string item, const char* modifier) {
  for (char& c : item)
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return item.find(modifier) != std::string::npos;
}

// Needs one array element for each template item, and must run before FreeArgs because it follows
// the addresses in the slots. The strings returned are copies and stay valid afterwards.
std::vector<std::string> Render(const std::string& tmpl, const LONG* array) {
  std::vector<std::string> slots;
  const auto items = TemplateItems(tmpl);
  for (std::size_t i = 0; i < items.size(); ++i) {
    const LONG slot = array[i];
    // Testing for zero first keeps the branches below from following a null address. A given
    // number 0 or an empty string still has a nonzero slot, as the slot holds its address.
    if (slot == 0) {
      slots.push_back("-");
    } else if (Has(items[i], "/S")) {
      // A switch must hold exactly DOSTRUE. Any other nonzero value becomes a text that no table
      // row expects, so the comparison fails.
      slots.push_back(slot == platform::DOSTRUE ? "on" : "odd switch value");
    } else if (Has(items[i], "/M")) {
      std::string text = "[";
      // A /M slot is the address of a list of pointers that ends with a null pointer, which is why
      // the loop needs no count.
      void** list = reinterpret_cast<void**>(slot);
      for (std::size_t k = 0; list[k] != nullptr; ++k) {
        if (k > 0)
          text += "|";
        // With /N as well, the list entries point to numbers instead of characters: "N/M/N" given
        // 1, -2 and 3 renders as "[1|-2|3]".
        text += Has(items[i], "/N") ? std::to_string(*static_cast<LONG*>(list[k]))
                                    : std::string(static_cast<char*>(list[k]));
      }
      slots.push_back(text + "]");
    } else if (Has(items[i], "/N")) {
      // The number is read through the slot, not from it, so that an item not given can be told
      // from the value 0.
      slots.push_back(std::to_string(*reinterpret_cast<LONG*>(slot)));
    } else {
      slots.push_back(reinterpret_cast<const char*>(slot));
    }
  }
  return slots;
}

// Returns the error and no slots on failure, or error 0 and the rendered slots on success. It uses
// EXPECT and not ASSERT because a fatal assertion can't return from a function that has a result.
Parsed Parse(const std::string& tmpl, const std::vector<std::string>& words) {
  platform::SetProgramArguments(words);
  // Room for templates of up to 16 items. The zeros matter: ReadArgs leaves the slot of an item
  // not given as it was, and Render takes 0 to mean empty.
  LONG array[16] = {};
  platform::RDArgs* args = platform::ReadArgs(tmpl.c_str(), array, nullptr);
  if (args == nullptr) {
    // Even when some words were valid before the error was met, the array must come back
    // untouched.
    for (LONG slot : array)
      EXPECT_EQ(slot, 0) << "a failed parse wrote a slot";
    return {platform::IoErr(), {}};
  }
  EXPECT_EQ(platform::IoErr(), 0);
  Parsed parsed{0, Render(tmpl, array)};
  // Safe only after Render has copied the strings and numbers out of the parse.
  platform::FreeArgs(args);
  return parsed;
}

// One table row: a row that expects an error leaves its slots empty, to match what Parse returns
// on failure.
struct Case {
  const char* name;
  std::string tmpl;
  std::vector<std::string> words;
  LONG error;
  std::vector<std::string> slots;
};

// Two required names followed by three switches. "81" shows that a switch may be named by digits,
// so an unquoted 81 is the switch and a quoted one is a value.
constexpr char kTamsel[] = "INFILE/A,OUTFILE/A,P/S,81/S,CHECKSUM/S";
// One required name and two items that are filled by keyword only, the second of them a number.
constexpr char kViewer[] = "FILE/A,FONTNAME/K,FONTSIZE/K/N";
constexpr LONG kOk = 0;

// Some rows turn on which item gets a word. With "FROM/M/A,TO/A" and a, b, c, the list gives up
// its last word so that TO gets c; with a alone nothing is left for one of them and the parse
// fails. With "CMD/A,ARGS/F", run fills CMD and the rest is joined by blanks, quotes kept and CMD
// no longer a keyword. In the row of escapes the expected string is split after \x1B because the f
// that follows would be read as another hex digit.
const Case kCases[] = {
    // Positional words fill the items in order.
    {"positional", kTamsel, {"a.p", "b.81"}, kOk, {"a.p", "b.81", "-", "-", "-"}},
    {"switches", kTamsel, {"a", "b", "81", "p", "CHECKSUM"}, kOk, {"a", "b", "on", "on", "on"}},
    {"switches first", kTamsel, {"P", "a", "b"}, kOk, {"a", "b", "on", "-", "-"}},
    {"keywords in any case",
     kTamsel,
     {"outfile", "o", "InFile", "i", "checksum"},
     kOk,
     {"i", "o", "-", "-", "on"}},
    {"KEY=value", kTamsel, {"OUTFILE=o", "infile=i"}, kOk, {"i", "o", "-", "-", "-"}},
    {"empty value after =", kTamsel, {"INFILE=", "o"}, kOk, {"", "o", "-", "-", "-"}},
    {"a keyword takes the next word whatever it is",
     kTamsel,
     {"INFILE", "P", "o"},
     kOk,
     {"P", "o", "-", "-", "-"}},
    {"a word with = that is no keyword is a value",
     kTamsel,
     {"a=b", "c"},
     kOk,
     {"a=b", "c", "-", "-", "-"}},
    {"quoted items are never keywords",
     kTamsel,
     {"\"P\"", "\"81\""},
     kOk,
     {"P", "81", "-", "-", "-"}},
    {"quoted item with blanks",
     kTamsel,
     {"\"my game.p\"", "out"},
     kOk,
     {"my game.p", "out", "-", "-", "-"}},
    {"escapes inside quotes",
     kTamsel,
     {"\"a**b*\"c*Nd*ne*Ef*eg\"", "\"*x*\""},
     kOk,
     {"a*b\"c\nd\ne\x1B"
      "f\x1Bg",
      "*x*", "-", "-", "-"}},
    {"an empty quoted item", kTamsel, {"\"\"", "o"}, kOk, {"", "o", "-", "-", "-"}},
    {"a lone quote is a plain word", kTamsel, {"\"", "o"}, kOk, {"\"", "o", "-", "-", "-"}},
    {"a half-quoted word is a plain word",
     kTamsel,
     {"\"ab", "c\""},
     kOk,
     {"\"ab", "c\"", "-", "-", "-"}},
    {"KEY=quoted value", kTamsel, {"INFILE=\"x*\"y\"", "o"}, kOk, {"x\"y", "o", "-", "-", "-"}},
    {"the quoted form of the keyword =",
     kTamsel,
     {"\"INFILE=x\"", "o"},
     kOk,
     {"INFILE=x", "o", "-", "-", "-"}},
    // Failures.
    {"nothing given", kTamsel, {}, platform::ERROR_REQUIRED_ARG_MISSING, {}},
    {"one name missing", kTamsel, {"a", "P"}, platform::ERROR_REQUIRED_ARG_MISSING, {}},
    {"surplus word", kTamsel, {"a", "b", "c"}, platform::ERROR_TOO_MANY_ARGS, {}},
    {"switch twice", kTamsel, {"a", "b", "P", "p"}, platform::ERROR_TOO_MANY_ARGS, {}},
    {"keyword twice", kTamsel, {"INFILE", "a", "INFILE", "b"}, platform::ERROR_TOO_MANY_ARGS, {}},
    {"keyword after its positional value",
     kTamsel,
     {"a", "INFILE", "b"},
     platform::ERROR_TOO_MANY_ARGS,
     {}},
    {"switch with a value", kTamsel, {"a", "b", "P=1"}, platform::ERROR_TOO_MANY_ARGS, {}},
    {"keyword at the end", kTamsel, {"a", "OUTFILE"}, platform::ERROR_KEY_NEEDS_ARG, {}},
    // /K and /N.
    {"viewer",
     kViewer,
     {"f.txt", "FONTNAME", "Spectrum", "FONTSIZE", "8"},
     kOk,
     {"f.txt", "Spectrum", "8"}},
    {"viewer = forms", kViewer, {"fontsize=-12", "fontname=x", "f"}, kOk, {"f", "x", "-12"}},
    {"viewer file only", kViewer, {"f"}, kOk, {"f", "-", "-"}},
    {"a /K item is never positional",
     kViewer,
     {"f", "Spectrum"},
     platform::ERROR_TOO_MANY_ARGS,
     {}},
    {"not a number", kViewer, {"f", "FONTSIZE", "8x"}, platform::ERROR_BAD_NUMBER, {}},
    {"empty number", kViewer, {"f", "FONTSIZE="}, platform::ERROR_BAD_NUMBER, {}},
    {"sign alone", kViewer, {"f", "FONTSIZE", "-"}, platform::ERROR_BAD_NUMBER, {}},
    {"number too large",
     kViewer,
     {"f", "FONTSIZE", "99999999999999999999"},
     platform::ERROR_BAD_NUMBER,
     {}},
    {"largest number",
     kViewer,
     {"f", "FONTSIZE", "9223372036854775807"},
     kOk,
     {"f", "-", "9223372036854775807"}},
    {"smallest number",
     kViewer,
     {"f", "FONTSIZE", "-9223372036854775808"},
     kOk,
     {"f", "-", "-9223372036854775808"}},
    {"plus sign", kViewer, {"f", "FONTSIZE", "+7"}, kOk, {"f", "-", "7"}},
    // Aliases.
    {"alias", "FROM=SOURCE/A,TO=DEST/K", {"dest", "d", "SOURCE", "s"}, kOk, {"s", "d"}},
    {"alias twice",
     "FROM=SOURCE/A",
     {"from", "a", "source", "b"},
     platform::ERROR_TOO_MANY_ARGS,
     {}},
    // /M.
    {"multiple", "FILES/M,ALL/S", {"a", "ALL", "b", "c"}, kOk, {"[a|b|c]", "on"}},
    {"multiple none", "FILES/M,ALL/S", {}, kOk, {"-", "-"}},
    {"multiple required none", "FILES/M/A", {}, platform::ERROR_REQUIRED_ARG_MISSING, {}},
    {"multiple by keyword and position", "FILES/M,ALL/S", {"FILES", "a", "b"}, kOk, {"[a|b]", "-"}},
    {"required item after /M takes the last word",
     "FROM/M/A,TO/A",
     {"a", "b", "c"},
     kOk,
     {"[a|b]", "c"}},
    {"required item after /M, too few words",
     "FROM/M/A,TO/A",
     {"a"},
     platform::ERROR_REQUIRED_ARG_MISSING,
     {}},
    {"multiple numbers", "N/M/N", {"1", "-2", "3"}, kOk, {"[1|-2|3]"}},
    {"multiple bad number", "N/M/N", {"1", "x"}, platform::ERROR_BAD_NUMBER, {}},
    // /F.
    {"rest of line", "CMD/A,ARGS/F", {"run", "a", "CMD", "\"b c\""}, kOk, {"run", "a CMD \"b c\""}},
    {"rest of line by keyword", "CMD/K,ARGS/F", {"ARGS", "x", "CMD", "y"}, kOk, {"-", "x CMD y"}},
    {"rest of line by KEY=", "CMD/K,ARGS/F", {"ARGS=x", "y"}, kOk, {"-", "x y"}},
    // Bad templates.
    {"empty template item", "A,,B", {}, platform::ERROR_BAD_TEMPLATE, {}},
    {"empty alias", "A=/S", {}, platform::ERROR_BAD_TEMPLATE, {}},
    {"unknown modifier", "A/Q", {}, platform::ERROR_BAD_TEMPLATE, {}},
    {"dangling slash", "A/", {}, platform::ERROR_BAD_TEMPLATE, {}},
    {"two /M items", "A/M,B/M", {}, platform::ERROR_BAD_TEMPLATE, {}},
    {"lower-case modifiers", "a/a/k,b/s", {"A", "x", "b"}, kOk, {"x", "on"}},
};

TEST(ReadArgs, Table) {
  // EXPECT lets the remaining rows run after a mismatch, and the row's name in the message tells
  // which one failed.
  for (const Case& c : kCases) {
    const Parsed parsed = Parse(c.tmpl, c.words);
    EXPECT_EQ(parsed.error, c.error) << c.name;
    EXPECT_EQ(parsed.slots, c.slots) << c.name;
  }
}

TEST(ReadArgs, SlotsOfItemsNotGivenKeepTheirValues) {
  platform::SetProgramArguments({"f"});
  // 77 and 88 stand for defaults a caller puts in before the call. They are plain values and not
  // addresses, so this array must not go through Render.
  LONG array[3] = {0, 77, 88};
  platform::RDArgs* args = platform::ReadArgs(kViewer, array, nullptr);
  ASSERT_NE(args, nullptr);
  EXPECT_STREQ(reinterpret_cast<const char*>(array[0]), "f");
  EXPECT_EQ(array[1], 77);
  EXPECT_EQ(array[2], 88);
  platform::FreeArgs(args);
}

// Text in the caller's structure is parsed in place of the program arguments, and the same
// structure comes back as the result.
TEST(ReadArgs, ACallersParseStructureWithItsOwnSource) {
  platform::SetProgramArguments({"ignored", "words", "here"});
  platform::RDArgs rdargs;
  // Runs of blanks, the tab and the newline only separate words. "a b" fills FILE, 12 goes to the
  // third slot by KEY=value, and x*Ny becomes x, a newline and y in the second slot.
  rdargs.source = "  \"a b\"   FONTSIZE=\"12\"\tFONTNAME \"x*Ny\"  \n";
  LONG array[3] = {};
  ASSERT_EQ(platform::ReadArgs(kViewer, array, &rdargs), &rdargs);
  EXPECT_EQ(Render(kViewer, array), (std::vector<std::string>{"a b", "x\ny", "12"}));
  platform::FreeArgs(&rdargs);
  // FreeArgs empties the strings of a caller's structure but leaves the structure itself to the
  // caller, who uses it again below.
  EXPECT_TRUE(rdargs.strings.empty());

  // In source text a quote left open is an error, whereas the table accepts a half-quoted argument
  // word as a plain word.
  rdargs.source = "\"open";
  EXPECT_EQ(platform::ReadArgs(kViewer, array, &rdargs), nullptr);
  EXPECT_EQ(platform::IoErr(), platform::ERROR_UNMATCHED_QUOTES);
}

// One prompt answered: the input is what can be read after the prompt, and the slots are empty
// when an error is expected.
struct PromptCase {
  const char* name;
  std::string input;
  LONG error;
  std::vector<std::string> slots;
};

TEST(ReadArgs, LoneQuestionMarkPromptsForALine) {
  // Just one line is taken as the answer, so "next line" in the first row fills no slot. A
  // question mark on that line is an ordinary word and does not prompt again.
  const PromptCase cases[] = {
      {"a line", "a.p \"out file\" P\nnext line\n", 0, {"a.p", "out file", "on", "-", "-"}},
      {"a last line without newline", "a b 81", 0, {"a", "b", "-", "on", "-"}},
      {"blanks and tabs", " \t a\t\tb  CHECKSUM \t\n", 0, {"a", "b", "-", "-", "on"}},
      {"keyword with quoted value", "INFILE=\"x y\" o\n", 0, {"x y", "o", "-", "-", "-"}},
      {"end of input", "", platform::ERROR_REQUIRED_ARG_MISSING, {}},
      {"an empty line", "\n", platform::ERROR_REQUIRED_ARG_MISSING, {}},
      {"an open quote", "\"a b\n", platform::ERROR_UNMATCHED_QUOTES, {}},
      {"a question mark on the line is a word", "? b\n", 0, {"?", "b", "-", "-", "-"}},
  };
  for (const PromptCase& c : cases) {
    zxtest::MemoryInput in(c.input);
    zxtest::MemoryOutput out;
    // The question mark must be the only word for the prompt to appear; the two streams stand in
    // for the terminal.
    platform::SetProgramArguments({"?"}, in.get(), out.get());
    LONG array[5] = {};
    platform::RDArgs* args = platform::ReadArgs(kTamsel, array, nullptr);
    // The prompt is the template followed by a colon and a blank, and it is written even when the
    // answer then fails to parse.
    EXPECT_EQ(out.Text(), std::string(kTamsel) + ": ") << c.name;
    if (args == nullptr) {
      EXPECT_EQ(platform::IoErr(), c.error) << c.name;
      // Catches a row that should have succeeded: its expected slots are not empty.
      EXPECT_TRUE(c.slots.empty()) << c.name;
    } else {
      EXPECT_EQ(c.error, 0) << c.name;
      EXPECT_EQ(Render(kTamsel, array), c.slots) << c.name;
    }
    // Also reached with a null pointer after a failed parse, which FreeArgs has to accept.
    platform::FreeArgs(args);
  }
  // Replaces the arguments set in the loop, whose streams ended with the last iteration.
  platform::SetProgramArguments({});
}

TEST(ReadArgs, AQuestionMarkAmongOtherWordsIsAValue) {
  zxtest::MemoryOutput out;
  platform::SetProgramArguments({"?", "b"}, stdin, out.get());
  LONG array[5] = {};
  platform::RDArgs* args = platform::ReadArgs(kTamsel, array, nullptr);
  ASSERT_NE(args, nullptr);
  EXPECT_EQ(Render(kTamsel, array), (std::vector<std::string>{"?", "b", "-", "-", "-"}));
  // Nothing was written, so no prompt appeared.
  EXPECT_EQ(out.Text(), "");
  platform::FreeArgs(args);
  platform::SetProgramArguments({});
}

TEST(ReadArgs, ValuesLiveUntilFreeArgs) {
  platform::SetProgramArguments({"first", "second"});
  LONG a[5] = {};
  platform::RDArgs* one = platform::ReadArgs(kTamsel, a, nullptr);
  // A second parse does not disturb the first one's values.
  platform::SetProgramArguments({"third", "fourth"});
  LONG b[5] = {};
  platform::RDArgs* two = platform::ReadArgs(kTamsel, b, nullptr);
  ASSERT_NE(one, nullptr);
  ASSERT_NE(two, nullptr);
  // Read after the second parse on purpose: the strings of the first must have stayed in place
  // although the program arguments were replaced in between.
  EXPECT_STREQ(reinterpret_cast<const char*>(a[0]), "first");
  EXPECT_STREQ(reinterpret_cast<const char*>(b[1]), "fourth");
  platform::FreeArgs(one);
  platform::FreeArgs(two);
  // Freeing null must do nothing.
  platform::FreeArgs(nullptr);
}

// No time is measured here; the sizes are chosen so that work growing with the square of the
// length would make the test very slow.
TEST(ReadArgs, LongCommandLinesCostTheirLength) {
  std::vector<std::string> words(200000, "word");
  words[0] = "first";
  platform::SetProgramArguments(words);
  LONG array[2] = {};
  platform::RDArgs* args = platform::ReadArgs("CMD/A,ARGS/F", array, nullptr);
  ASSERT_NE(args, nullptr);
  EXPECT_STREQ(reinterpret_cast<const char*>(array[0]), "first");
  const std::string rest = reinterpret_cast<const char*>(array[1]);
  // The rest holds 199999 words of 4 letters and 199998 blanks between them: 799996 + 199998 =
  // 999994, which is 5 * 200000 - 6.
  EXPECT_EQ(rest.size(), std::size_t{5 * 200000 - 6});
  EXPECT_EQ(rest.substr(0, 10), "word word ");
  platform::FreeArgs(args);

  // The same 200000 words now go into one list, so the last word is at index 199999 and the
  // closing null pointer at 200000.
  LONG list[1] = {};
  args = platform::ReadArgs("FILES/M", list, nullptr);
  ASSERT_NE(args, nullptr);
  EXPECT_STREQ(reinterpret_cast<char**>(list[0])[199999], "word");
  EXPECT_EQ(reinterpret_cast<char**>(list[0])[200000], nullptr);
  platform::FreeArgs(args);

  platform::RDArgs source;
  // A takes x, and the million blanks after it must be skipped and not become part of the rest of
  // the line, which is y alone.
  source.source = std::string(1000000, ' ') + "x" + std::string(1000000, ' ') + "y";
  args = platform::ReadArgs("A,B/F", array, &source);
  ASSERT_EQ(args, &source);
  EXPECT_STREQ(reinterpret_cast<const char*>(array[1]), "y");
  platform::FreeArgs(args);
  platform::SetProgramArguments({});
}

}  // namespace

namespace {

// The argument text as the platform's shell wrote it keeps quoted items
// values, exactly when it matches the argument words.
TEST(ReadArgs, TheArgumentTextAsWrittenKeepsQuotedItemsValues) {
  const std::string tmpl = "INFILE/A,OUTFILE/A,P/S,81/S,CHECKSUM/S";
  struct QuotedCase {
    const char* name;
    std::optional<std::string> written;
    std::vector<std::string> words;
    LONG error;
    std::vector<std::string> slots;
  };
  const QuotedCase cases[] = {
      {"a quoted P is a name",
       "\"P\" \"out.81\" P",
       {"P", "out.81", "P"},
       0,
       {"P", "out.81", "on", "-", "-"}},
      {"without the text the same words are the switch twice",
       std::nullopt,
       {"P", "out.81", "P"},
       platform::ERROR_TOO_MANY_ARGS,
       {}},
      {"a quoted name holding =",
       "\"p=x.p\" \"o\"",
       {"p=x.p", "o"},
       0,
       {"p=x.p", "o", "-", "-", "-"}},
      {"a name in quotes of its own",
       "\"*\"x*\"\" o",
       {"\"x\"", "o"},
       0,
       {"\"x\"", "o", "-", "-", "-"}},
      {"a quoted ? is a value, not the prompt",
       "\"?\" o",
       {"?", "o"},
       0,
       {"?", "o", "-", "-", "-"}},
      {"text that does not match the words is ignored",
       "\"P\" \"o\"",
       {"a.p", "o"},
       0,
       {"a.p", "o", "-", "-", "-"}},
      {"a different number of words is ignored",
       "\"P\"",
       {"P", "o"},
       platform::ERROR_REQUIRED_ARG_MISSING,
       {}},
      {"an unclosed quote is ignored", "\"P o", {"a.p", "o"}, 0, {"a.p", "o", "-", "-", "-"}},
      {"the text splits as the shell split it: a quote inside a word is a byte",
       "\"P\" a\"b",
       {"P", "a\"b"},
       0,
       {"P", "a\"b", "-", "-", "-"}},
  };
  for (const QuotedCase& c : cases) {
    const std::vector<std::string> words =
        c.written ? platform::WordsAsWritten(*c.written, c.words) : c.words;
    const Parsed parsed = Parse(tmpl, words);
    EXPECT_EQ(parsed.error, c.error) << c.name;
    EXPECT_EQ(parsed.slots, c.slots) << c.name;
  }
}

TEST(ReadArgs, TakeArgumentWordsReadsAndRemovesTheVariable) {
  // Writable arrays, because argv is made of char pointers and a string literal is const.
  char program[] = "tamsel";
  char first[] = "81";
  char second[] = "o";
  char* argv[] = {program, first, second, nullptr};
  setenv(platform::PLATFORM_ARGUMENTS_VARIABLE, "\"81\" \"o\"", 1);
  const std::vector<std::string> written = platform::TakeArgumentWords(3, argv);
  // The variable must be gone after the call, or programs started later would inherit a text
  // written for this one.
  EXPECT_EQ(std::getenv(platform::PLATFORM_ARGUMENTS_VARIABLE), nullptr);
  EXPECT_EQ(written, (std::vector<std::string>{"\"81\"", "\"o\""}));
  // The quotes make 81 the input name; as a bare word it would set the switch and leave a name
  // missing.
  EXPECT_EQ(Parse("INFILE/A,OUTFILE/A,P/S,81/S", written).slots,
            (std::vector<std::string>{"81", "o", "-", "-"}));
  // Without the variable: the argv words themselves.
  EXPECT_EQ(platform::TakeArgumentWords(3, argv), (std::vector<std::string>{"81", "o"}));
  // A text written for other words is dropped all the same.
  setenv(platform::PLATFORM_ARGUMENTS_VARIABLE, "\"x\"", 1);
  // One written word can't match the two in argv, so argv wins, and the variable is removed in
  // this case too.
  EXPECT_EQ(platform::TakeArgumentWords(3, argv), (std::vector<std::string>{"81", "o"}));
  EXPECT_EQ(std::getenv(platform::PLATFORM_ARGUMENTS_VARIABLE), nullptr);
}

}  // namespace

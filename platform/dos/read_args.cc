// Template argument parsing: ReadArgs and FreeArgs.
#include <strings.h>

#include <cerrno>
#include <cstdlib>
#include <limits>
#include <string_view>

#include "platform/dos/dos.h"
#include "platform/dos/quoted_words.h"

namespace platform {
namespace {

// One template item: its keywords and modifiers.
struct TemplateItem {
  // ParseTemplate leaves at least one name here and no empty ones; TO=AS/K gives TO and AS.
  std::vector<std::string> keywords;
  bool required = false;      // /A
  bool keyword_only = false;  // /K
  bool is_switch = false;     // /S
  bool number = false;        // /N
  bool multiple = false;      // /M
  bool rest = false;          // /F
};

// The words of a command line, as written (quotes still in place).
struct CommandLine {
  // Quotes have to stay because ParseWords never looks up a quoted word as a keyword.
  std::vector<std::string> words;
  // A line split into words keeps the line and where each word starts in it.
  bool from_line = false;
  std::string line;
  // Runs parallel to words and holds offsets into line; it is filled only when from_line is set.
  std::vector<std::size_t> starts;

  // The raw text from word `i` to the end (what a /F item takes): the rest
  // of the line, or the argument words joined by single blanks. Made only
  // when asked for, so that long command lines cost no more than their
  // length.
  std::string Rest(std::size_t i) const {
    // Cutting from the line itself keeps the blanks between words exactly as typed, which joining
    // the words would lose.
    if (from_line)
      return line.substr(starts[i]);
    std::string rest;
    for (std::size_t k = i; k < words.size(); ++k) {
      if (k > i)
        rest += ' ';
      rest += words[k];
    }
    return rest;
  }
};

// What the parse found for one item before it is written to the slots.
struct ItemValue {
  // Kept apart from the text because an empty value, as in KEY= or "", still counts as given.
  bool given = false;
  std::string text;               // single value
  std::vector<std::string> list;  // /M values
};

// The arguments and prompt streams that ReadArgs falls back on, shared by the whole process. The
// streams are borrowed: nothing here closes them, so they must stay open while ReadArgs may
// prompt.
struct ProgramArguments {
  std::vector<std::string> words;
  std::FILE* in = stdin;
  std::FILE* out = stdout;
};

ProgramArguments& Arguments() {
  static ProgramArguments arguments;
  return arguments;
}

// Comparing sizes first makes the count valid for both views, which need not end in a zero byte.
bool EqualNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

// Splits a template into items; nothing when it is malformed.
std::optional<std::vector<TemplateItem>> ParseTemplate(std::string_view tmpl) {
  std::vector<TemplateItem> items;
  // Only one /M may appear in the whole template; ParseWords relies on this when it shares out the
  // last words.
  bool seen_multiple = false;
  std::size_t start = 0;
  while (true) {
    const std::size_t comma = tmpl.find(',', start);
    std::string_view text = tmpl.substr(
        start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
    TemplateItem item;
    const std::size_t slash = text.find('/');
    std::string_view names = text.substr(0, slash);
    std::size_t name_start = 0;
    while (true) {
      const std::size_t eq = names.find('=', name_start);
      std::string_view name = names.substr(
          name_start, eq == std::string_view::npos ? std::string_view::npos : eq - name_start);
      // Refuses empty names, as in "A,,B", "A=" or a trailing comma. An empty template fails here
      // too, which is how ReadArgs turns down a null one.
      if (name.empty())
        return std::nullopt;
      item.keywords.emplace_back(name);
      if (eq == std::string_view::npos)
        break;
      name_start = eq + 1;
    }
    if (slash != std::string_view::npos) {
      std::string_view modifiers = text.substr(slash);
      // Modifiers are read in pairs of slash and letter. "/A/K" passes, while "/AK" fails at index
      // 2, where a slash is due, and "/A/" fails for lack of a letter.
      for (std::size_t i = 0; i < modifiers.size(); i += 2) {
        if (modifiers[i] != '/' || i + 1 >= modifiers.size())
          return std::nullopt;
        switch (modifiers[i + 1]) {
          case 'A':
          case 'a':
            item.required = true;
            break;
          case 'K':
          case 'k':
            item.keyword_only = true;
            break;
          case 'S':
          case 's':
            item.is_switch = true;
            break;
          case 'N':
          case 'n':
            item.number = true;
            break;
          case 'M':
          case 'm':
            if (seen_multiple)
              return std::nullopt;
            seen_multiple = true;
            item.multiple = true;
            break;
          case 'F':
          case 'f':
            item.rest = true;
            break;
          default:
            return std::nullopt;
        }
      }
    }
    items.push_back(std::move(item));
    if (comma == std::string_view::npos)
      break;
    start = comma + 1;
  }
  return items;
}

// Splits a prompt line (or a caller's source line) into words; nothing when a
// quote is not closed.
std::optional<CommandLine> SplitLine(std::string_view text) {
  // Trailing blanks and line ends are cut before splitting so that a /F item, which takes the raw
  // rest of the line, does not carry them.
  std::size_t end = text.size();
  while (end > 0 && (IsBlank(text[end - 1]) || text[end - 1] == '\n' || text[end - 1] == '\r'))
    --end;
  CommandLine line;
  line.from_line = true;
  line.line = std::string(text.substr(0, end));
  // The spans index the stored copy, so the recorded starts stay usable by Rest after the caller's
  // text is gone.
  auto spans = SplitWords(line.line, WordRules::kTemplateLine);
  if (!spans)
    return std::nullopt;
  for (const WordSpan& span : *spans) {
    line.words.push_back(line.line.substr(span.start, span.end - span.start));
    line.starts.push_back(span.start);
  }
  return line;
}

// Accepts an optional sign and then at least one decimal digit, with nothing before or after.
// *number is written only on success.
bool ParseNumber(std::string_view text, LONG* number) {
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  if (i >= text.size())
    return false;
  // Accumulate as a negative value so the most negative LONG fits.
  LONG value = 0;
  constexpr LONG kMin = std::numeric_limits<LONG>::min();
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9')
      return false;
    const int digit = text[i] - '0';
    // Tests for overflow before it can happen. If the minimum were -128, a value of -12 with digit
    // 8 compares with -120 / 10 = -12 and passes, giving -128; digit 9 compares with -119 / 10 =
    // -11 and is refused.
    if (value < (kMin + digit) / 10)
      return false;
    value = value * 10 - digit;
  }
  if (!negative) {
    // The most negative LONG has no positive counterpart, so negating it would overflow; it is
    // valid only with a minus sign.
    if (value == kMin)
      return false;
    value = -value;
  }
  *number = value;
  return true;
}

// The item whose keyword is `name`, or -1.
int FindKeyword(const std::vector<TemplateItem>& items, std::string_view name) {
  // The first item in template order wins if two share a keyword.
  for (std::size_t i = 0; i < items.size(); ++i) {
    for (const std::string& keyword : items[i].keywords) {
      if (EqualNoCase(keyword, name))
        return static_cast<int>(i);
    }
  }
  return -1;
}

// Parses `words` against `items` into `values`; returns 0 or the error code.
LONG ParseWords(const std::vector<TemplateItem>& items, const CommandLine& line,
                std::vector<ItemValue>& values) {
  const std::vector<std::string>& words = line.words;
  // Records which items were named by keyword. It is separate from ItemValue::given because a /M
  // item may already hold positional words and still accept its keyword once.
  std::vector<bool> by_keyword(items.size(), false);
  for (std::size_t w = 0; w < words.size(); ++w) {
    const std::string& raw = words[w];
    // Quoting a word is how a user passes a value that looks like a keyword: "TO" in quotes is
    // always positional.
    if (!IsQuotedWord(raw)) {
      const std::size_t eq = raw.find('=');
      // Without "=" eq is npos and the name is the whole word. A name that matches no item, as in
      // X=1, leaves the whole word to be placed as a positional value.
      const std::string_view name = std::string_view(raw).substr(0, eq);
      const int found = FindKeyword(items, name);
      if (found >= 0) {
        const TemplateItem& item = items[found];
        ItemValue& value = values[found];
        // Refuses a keyword used twice, as in TO=x TO=y, and a keyword for a single-value item
        // that a positional word has already filled.
        if (by_keyword[found] || (value.given && !item.multiple))
          return ERROR_TOO_MANY_ARGS;
        by_keyword[found] = true;
        if (item.is_switch) {
          if (eq != std::string::npos)
            return ERROR_TOO_MANY_ARGS;
          value.given = true;
          continue;
        }
        std::string text;
        if (item.rest) {
          if (eq != std::string::npos) {
            // Rest(w) begins with this same word, so eq is a valid index into it. The text is
            // taken raw: CMD=echo "a b" gives echo "a b" with its quotes.
            text = line.Rest(w).substr(eq + 1);
          } else if (w + 1 < words.size()) {
            text = line.Rest(w + 1);
          } else {
            return ERROR_KEY_NEEDS_ARG;
          }
          // Everything left has been consumed, so this ends the outer loop.
          w = words.size();
        } else if (eq != std::string::npos) {
          text = WordValue(std::string_view(raw).substr(eq + 1));
        } else if (w + 1 < words.size()) {
          // The next word is taken as the value even if it is itself a keyword: TO ALL sets TO to
          // ALL and leaves a switch ALL unset.
          text = WordValue(words[++w]);
        } else {
          return ERROR_KEY_NEEDS_ARG;
        }
        value.given = true;
        if (item.multiple)
          value.list.push_back(std::move(text));
        else
          value.text = std::move(text);
        continue;
      }
    }
    // A positional value.
    bool placed = false;
    // A positional word goes to the first item in template order that can still take one. A /M
    // item is never full, so it absorbs all later positional words, and items after it are served
    // by keyword or by the redistribution below.
    for (std::size_t i = 0; i < items.size() && !placed; ++i) {
      const TemplateItem& item = items[i];
      if (item.keyword_only || item.is_switch)
        continue;
      if (item.multiple) {
        values[i].given = true;
        values[i].list.push_back(WordValue(raw));
        placed = true;
      } else if (!values[i].given) {
        values[i].given = true;
        if (item.rest) {
          values[i].text = line.Rest(w);
          w = words.size();
        } else {
          values[i].text = WordValue(raw);
        }
        placed = true;
      }
    }
    if (!placed)
      return ERROR_TOO_MANY_ARGS;
  }

  // Required positional items after the /M item take its last words.
  for (std::size_t m = 0; m < items.size(); ++m) {
    if (!items[m].multiple)
      continue;
    std::vector<std::size_t> wanting;
    for (std::size_t i = m + 1; i < items.size(); ++i) {
      const TemplateItem& item = items[i];
      // Counts only items that a positional word could have filled; a missing /K item has to be
      // named and cannot borrow from the list.
      if (item.required && !item.keyword_only && !item.is_switch && !values[i].given)
        wanting.push_back(i);
    }
    std::vector<std::string>& list = values[m].list;
    const std::size_t keep = items[m].required ? 1 : 0;
    // All wanting items are served or none. With FROM/M/A,TO/A and the words a b c, keep is 1 and
    // first is 2, so TO gets c and FROM keeps a and b. With only a, 1 is less than 1 + 1, nothing
    // moves, and the check for required items fails.
    if (!wanting.empty() && list.size() >= wanting.size() + keep) {
      const std::size_t first = list.size() - wanting.size();
      for (std::size_t k = 0; k < wanting.size(); ++k) {
        values[wanting[k]].given = true;
        values[wanting[k]].text = std::move(list[first + k]);
      }
      list.resize(first);
      // A list emptied by the move counts as not given, so FillSlots leaves its slot alone.
      values[m].given = !list.empty();
    }
  }

  for (std::size_t i = 0; i < items.size(); ++i) {
    if (items[i].required && (!values[i].given || (items[i].multiple && values[i].list.empty())))
      return ERROR_REQUIRED_ARG_MISSING;
  }
  // Numbers are checked once every word has found its item.
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (!items[i].number || !values[i].given)
      continue;
    LONG number;
    if (items[i].multiple) {
      for (const std::string& text : values[i].list) {
        // The result is dropped here; this pass only makes sure that FillSlots can convert the
        // same texts later without a failure path.
        if (!ParseNumber(text, &number))
          return ERROR_BAD_NUMBER;
      }
    } else if (!ParseNumber(values[i].text, &number)) {
      return ERROR_BAD_NUMBER;
    }
  }
  return 0;
}

// Pointers that an earlier ReadArgs wrote to the caller's slots refer to this storage and must not
// be used afterwards. The source line is left in place.
void ClearStorage(RDArgs* rdargs) {
  rdargs->strings.clear();
  rdargs->numbers.clear();
  rdargs->lists.clear();
}

// Writes the parsed values to the slots, keeping their storage in `rdargs`.
void FillSlots(const std::vector<TemplateItem>& items, std::vector<ItemValue>& values, LONG* array,
               RDArgs* rdargs) {
  // array[i] belongs to the i-th template item, so the array needs one slot for each. Slots of
  // items not given are not touched, which lets the caller preset defaults.
  for (std::size_t i = 0; i < items.size(); ++i) {
    const TemplateItem& item = items[i];
    ItemValue& value = values[i];
    if (!value.given)
      continue;
    if (item.is_switch) {
      array[i] = DOSTRUE;
    } else if (item.multiple) {
      std::vector<void*>& list = rdargs->lists.emplace_back();
      for (std::string& text : value.list) {
        if (item.number) {
          LONG number = 0;
          ParseNumber(text, &number);
          list.push_back(&rdargs->numbers.emplace_back(number));
        } else {
          list.push_back(rdargs->strings.emplace_back(std::move(text)).data());
        }
      }
      // The null entry marks the end of the list for the caller. The address is taken only after
      // this last push_back, since growing the vector may move its data.
      list.push_back(nullptr);
      array[i] = reinterpret_cast<LONG>(list.data());
    } else if (item.number) {
      LONG number = 0;
      ParseNumber(value.text, &number);
      // The slot holds the number's address, not its value, so a given 0 differs from an untouched
      // zero slot. Adding later elements to this storage must not move earlier ones, or slots
      // already written would dangle.
      array[i] = reinterpret_cast<LONG>(&rdargs->numbers.emplace_back(number));
    } else {
      array[i] = reinterpret_cast<LONG>(rdargs->strings.emplace_back(std::move(value.text)).data());
    }
  }
}

// Prints the prompt and reads one line; nothing at the end of the input.
std::optional<std::string> PromptLine(const char* tmpl) {
  ProgramArguments& arguments = Arguments();
  std::fputs(tmpl, arguments.out);
  std::fputs(": ", arguments.out);
  // The prompt does not end in a line feed, so without a flush it could stay buffered while the
  // program waits for input.
  std::fflush(arguments.out);
  std::string line;
  // An int, so that EOF stays distinct from the byte 0xFF.
  int c;
  while ((c = std::fgetc(arguments.in)) != EOF) {
    if (c == '\n')
      return line;
    line += static_cast<char>(c);
  }
  // A last line without a line feed still counts. An empty typed line returned above is an empty
  // string, not nothing, and goes on to be parsed as no words.
  if (line.empty())
    return std::nullopt;
  return line;
}

}  // namespace

// Recovers the quotes that the argument words have lost. The written line is used only if it
// splits into the same number of words and each decodes to its counterpart; otherwise the plain
// words are returned unchanged. For the line "TO" x and the words TO and x, the first word comes
// back with its quotes, so ParseWords will not take it for a keyword.
std::vector<std::string> WordsAsWritten(std::string_view written, std::vector<std::string> words) {
  auto spans = SplitWords(written, WordRules::kShellLine);
  if (!spans || spans->size() != words.size())
    return words;
  std::vector<std::string> as_written;
  as_written.reserve(spans->size());
  for (std::size_t i = 0; i < spans->size(); ++i) {
    const std::string_view word =
        written.substr((*spans)[i].start, (*spans)[i].end - (*spans)[i].start);
    if (WordValue(word) != words[i])
      return words;
    as_written.emplace_back(word);
  }
  return as_written;
}

// Collects the arguments after the program name, with quotes restored from the environment
// variable when it is set. The variable is consumed: a second call would return the plain words.
std::vector<std::string> TakeArgumentWords(int argc, char** argv) {
  std::vector<std::string> words;
  for (int i = 1; i < argc; ++i)
    words.emplace_back(argv[i]);
  const char* written = std::getenv(PLATFORM_ARGUMENTS_VARIABLE);
  if (written == nullptr)
    return words;
  words = WordsAsWritten(written, std::move(words));
  // Must follow WordsAsWritten, because written points into the environment. Removing the variable
  // keeps programs started later from inheriting a line that describes this program's arguments.
  unsetenv(PLATFORM_ARGUMENTS_VARIABLE);
  return words;
}

void SetProgramArguments(std::vector<std::string> words, std::FILE* in, std::FILE* out) {
  ProgramArguments& arguments = Arguments();
  arguments.words = std::move(words);
  arguments.in = in;
  arguments.out = out;
}

// Parses the template, picks the words, matches them, and only then writes the slots. Every
// failure returns null before FillSlots runs, so the caller's array is unchanged and IoErr gives
// the reason; success resets that code to 0.
RDArgs* ReadArgs(const char* tmpl, LONG* array, RDArgs* rdargs) {
  auto items = ParseTemplate(tmpl == nullptr ? "" : tmpl);
  if (!items || array == nullptr) {
    SetIoErr(ERROR_BAD_TEMPLATE);
    return nullptr;
  }

  CommandLine line;
  if (rdargs != nullptr && rdargs->source) {
    auto split = SplitLine(*rdargs->source);
    if (!split) {
      SetIoErr(ERROR_UNMATCHED_QUOTES);
      return nullptr;
    }
    line = std::move(*split);
  } else {
    line.words = Arguments().words;
  }
  // A lone unquoted ? asks for the arguments interactively, whether it came from the source line
  // or the program. A ? typed at the prompt is an ordinary word, since this check runs once. tmpl
  // cannot be null here: a null template was refused above.
  if (line.words.size() == 1 && line.words[0] == "?") {
    auto typed = PromptLine(tmpl);
    if (!typed) {
      SetIoErr(ERROR_REQUIRED_ARG_MISSING);
      return nullptr;
    }
    auto split = SplitLine(*typed);
    if (!split) {
      SetIoErr(ERROR_UNMATCHED_QUOTES);
      return nullptr;
    }
    line = std::move(*split);
  }

  std::vector<ItemValue> values(items->size());
  if (const LONG error = ParseWords(*items, line, values); error != 0) {
    SetIoErr(error);
    return nullptr;
  }

  RDArgs* result = rdargs;
  if (result == nullptr) {
    result = new RDArgs;
    result->allocated_by_read_args = true;
  } else {
    // Cleared only after parsing has succeeded, so a failed call leaves the results of an earlier
    // one with the same RDArgs intact.
    ClearStorage(result);
  }
  FillSlots(*items, values, array, result);
  SetIoErr(0);
  return result;
}

void FreeArgs(RDArgs* rdargs) {
  if (rdargs == nullptr)
    return;
  // Only an RDArgs that ReadArgs created is deleted. A caller's own object is just emptied, stays
  // with the caller and can be passed to ReadArgs again. Either way the pointers in the slots end
  // here.
  if (rdargs->allocated_by_read_args) {
    delete rdargs;
    return;
  }
  ClearStorage(rdargs);
}

}  // namespace platform

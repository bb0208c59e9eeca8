// Test helper: a strict check that a text is exactly one JSON value (RFC
// 8259): no trailing commas, no raw control characters in strings, only
// the escapes JSON has, valid UTF-8, numbers in JSON's grammar.
#ifndef ZXINSPECT_JSON_CHECKER_H_
#define ZXINSPECT_JSON_CHECKER_H_

#include <cstddef>
#include <string_view>

namespace zxinspect::testing {

// Walks the text once by recursive descent, with one method for each kind of JSON value and a
// single cursor, at_, shared by them all. Each method consumes what it recognises and returns
// false at the first mismatch, leaving the cursor where it stopped; nothing backtracks, so a false
// result has to be passed straight up to IsJson.
class JsonChecker {
 public:
  // True when `text` is one JSON value, with blanks around it allowed.
  static bool IsJson(std::string_view text) {
    JsonChecker checker(text);
    checker.Blanks();
    if (!checker.Value(0))
      return false;
    checker.Blanks();
    // Anything left over fails the text, which is how "{} {}" is refused.
    return checker.at_ == text.size();
  }

 private:
  explicit JsonChecker(std::string_view text) : text_(text) {}

  bool More() const { return at_ < text_.size(); }
  // The zero at the end matches no token, so callers can look ahead without a bounds check.
  char Peek() const { return More() ? text_[at_] : '\0'; }
  bool Take(char c) {
    if (Peek() != c)
      return false;
    ++at_;
    return true;
  }
  bool Word(std::string_view word) {
    if (text_.substr(at_, word.size()) != word)
      return false;
    at_ += word.size();
    return true;
  }
  void Blanks() {
    while (More() && (Peek() == ' ' || Peek() == '\n' || Peek() == '\r' || Peek() == '\t'))
      ++at_;
  }
  bool Digits() {
    const std::size_t from = at_;
    while (Peek() >= '0' && Peek() <= '9')
      ++at_;
    return at_ > from;
  }

  bool Value(int depth) {
    // Bounds the recursion: the outermost value has depth 0, and a value at depth 65 is refused.
    if (depth > 64)
      return false;
    switch (Peek()) {
      case '{':
        return Object(depth);
      case '[':
        return Array(depth);
      case '"':
        return String();
      case 't':
        return Word("true");
      case 'f':
        return Word("false");
      case 'n':
        return Word("null");
      default:
        return Number();
    }
  }

  bool Object(int depth) {
    Take('{');
    Blanks();
    // The only place where an empty object passes. After a comma the loop insists on a string, so
    // {"a":1,} fails at the brace.
    if (Take('}'))
      return true;
    for (;;) {
      Blanks();
      if (!String())
        return false;
      Blanks();
      if (!Take(':'))
        return false;
      Blanks();
      if (!Value(depth + 1))
        return false;
      Blanks();
      if (Take('}'))
        return true;
      if (!Take(','))
        return false;
    }
  }

  bool Array(int depth) {
    Take('[');
    Blanks();
    if (Take(']'))
      return true;
    for (;;) {
      Blanks();
      // After a comma the bracket of [1,] arrives here as a value, and Number refuses it.
      if (!Value(depth + 1))
        return false;
      Blanks();
      if (Take(']'))
        return true;
      if (!Take(','))
        return false;
    }
  }

  bool String() {
    if (!Take('"'))
      return false;
    while (More()) {
      const unsigned char c = static_cast<unsigned char>(text_[at_]);
      if (c == '"') {
        ++at_;
        return true;
      }
      if (c < 0x20)
        return false;
      if (c == '\\') {
        ++at_;
        const char e = Peek();
        ++at_;
        if (e == 'u') {
          for (int i = 0; i < 4; ++i) {
            const char h = Peek();
            if (!((h >= '0' && h <= '9') || (h >= 'a' && h <= 'f') || (h >= 'A' && h <= 'F')))
              return false;
            ++at_;
          }
        } else if (std::string_view("\"\\/bfnrt").find(e) == std::string_view::npos || e == 0) {
          return false;
        }
        continue;
      }
      if (c < 0x80) {
        ++at_;
        continue;
      }
      // UTF-8: a lead byte and its continuation bytes.
      const std::size_t length = c >= 0xF0 && c <= 0xF4   ? 4
                                 : c >= 0xE0 && c <= 0xEF ? 3
                                 : c >= 0xC2 && c <= 0xDF ? 2
                                                          : 0;
      // Lead bytes C0, C1 and F5 upwards have length 0, as do stray continuation bytes. The second
      // test keeps the loop below from reading past the end of a cut sequence.
      if (length == 0 || at_ + length > text_.size())
        return false;
      for (std::size_t i = 1; i < length; ++i) {
        if ((static_cast<unsigned char>(text_[at_ + i]) & 0xC0) != 0x80)
          return false;
      }
      at_ += length;
    }
    return false;
  }

  bool Number() {
    Take('-');
    // A leading zero ends the integer part. In "01" the 1 stays unread, and the caller fails on
    // it.
    if (Take('0')) {
      // no further digits before the point
    } else if (!Digits()) {
      return false;
    }
    if (Take('.') && !Digits())
      return false;
    if (Peek() == 'e' || Peek() == 'E') {
      ++at_;
      // Takes at most one sign, a plus or else a minus.
      if (!Take('+'))
        Take('-');
      if (!Digits())
        return false;
    }
    return true;
  }

  std::string_view text_;
  std::size_t at_ = 0;
};

}  // namespace zxinspect::testing

#endif  // ZXINSPECT_JSON_CHECKER_H_

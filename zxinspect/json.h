// A small writer of JSON text: objects, arrays, strings, numbers, true,
// false and null, appended to a string with no blanks between the tokens.
// The caller nests the calls properly; the writer puts the commas.
#ifndef ZXINSPECT_JSON_H_
#define ZXINSPECT_JSON_H_

#include <string>
#include <string_view>
#include <vector>

namespace zxinspect {

class JsonWriter {
 public:
  explicit JsonWriter(std::string& out) : out_(out) {}

  void BeginObject();
  void EndObject();
  void BeginArray();
  void EndArray();
  // The key of the next member of the object being written.
  void Key(std::string_view key);
  // A string: the bytes of `text` taken as UTF-8, every byte that is not
  // part of valid UTF-8 written as U+FFFD; the quote, the backslash and
  // the control characters escaped.
  void String(std::string_view text);
  void Integer(long long value);
  // A finite number in the shortest form that reads back the same; null for
  // an infinity or NaN, which JSON cannot hold.
  void Number(double value);
  void Bool(bool value);
  void Null();

 private:
  // Writes the comma before a value that is not the first of its container.
  void Separate();
  // Writes `text` as a quoted, escaped string.
  void Quote(std::string_view text);

  std::string& out_;
  // One entry for each open container: true once it holds a value.
  std::vector<bool> filled_;
  bool after_key_ = false;
};

}  // namespace zxinspect

#endif  // ZXINSPECT_JSON_H_

/*
 * Appends JSON tokens to the caller's string as the calls come in, with no tree in between. Each
 * value and key first goes through Separate, which decides on the comma from two pieces of state:
 * the stack of open containers and the flag that a key was just written. Begin and End calls have
 * to pair up, because an End pops the stack unchecked.
 */
#include "zxinspect/json.h"

#include <charconv>
#include <cmath>
#include <cstdint>

#include "cli/cli.h"

namespace zxinspect {

void JsonWriter::Separate() {
  // A value after its key takes no comma. The flag is used up here, so the next key gets one.
  if (after_key_) {
    after_key_ = false;
    return;
  }
  if (!filled_.empty()) {
    if (filled_.back())
      out_ += ',';
    filled_.back() = true;
  }
}

void JsonWriter::BeginObject() {
  // Runs before the push, so that the comma and the mark belong to the enclosing container.
  Separate();
  out_ += '{';
  filled_.push_back(false);
}

void JsonWriter::EndObject() {
  out_ += '}';
  filled_.pop_back();
}

void JsonWriter::BeginArray() {
  Separate();
  out_ += '[';
  filled_.push_back(false);
}

void JsonWriter::EndArray() {
  out_ += ']';
  filled_.pop_back();
}

void JsonWriter::Key(std::string_view key) {
  Separate();
  Quote(key);
  out_ += ':';
  after_key_ = true;
}

void JsonWriter::String(std::string_view text) {
  Separate();
  Quote(text);
}

void JsonWriter::Quote(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  out_ += '"';
  std::size_t i = 0;
  while (i < text.size()) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '"' || c == '\\') {
      out_ += '\\';
      out_ += static_cast<char>(c);
      ++i;
    } else if (c < 0x20) {
      switch (c) {
        case '\n':
          out_ += "\\n";
          break;
        case '\t':
          out_ += "\\t";
          break;
        default:
          out_ += "\\u00";
          out_ += kHex[c >> 4];
          out_ += kHex[c & 15];
      }
      ++i;
    } else if (c < 0x80) {
      out_ += static_cast<char>(c);
      ++i;
    } else {
      char32_t code = 0;
      const std::size_t length = cli::Utf8SequenceLength(text.substr(i), code);
      if (length == 0) {
        out_ += "\xEF\xBF\xBD";  // U+FFFD
        // Only one byte is skipped, so the next is tried afresh: C0 AF becomes two replacement
        // characters.
        ++i;
      } else {
        out_.append(text.substr(i, length));
        i += length;
      }
    }
  }
  out_ += '"';
}

void JsonWriter::Integer(long long value) {
  Separate();
  char buffer[24];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  out_.append(buffer, result.ptr);
}

void JsonWriter::Number(double value) {
  // Comes before Separate because Null calls it too; a second call would add a stray comma.
  if (!std::isfinite(value)) {
    Null();
    return;
  }
  Separate();
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  out_.append(buffer, result.ptr);
}

void JsonWriter::Bool(bool value) {
  Separate();
  out_ += value ? "true" : "false";
}

void JsonWriter::Null() {
  Separate();
  out_ += "null";
}

}  // namespace zxinspect

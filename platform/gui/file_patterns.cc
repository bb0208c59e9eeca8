/*
 * Rewrites a platform pattern as a glob in one pass from left to right, and tests names for the
 * icon suffix. Case is folded in the glob itself, by giving each letter outside a copied set as a
 * pair, so the matcher need not ignore case.
 */
#include "platform/gui/file_patterns.h"

#include <strings.h>

#include <cctype>

namespace platform::gui {

std::string GlobFromPlatformPattern(std::string_view pattern) {
  if (pattern.empty())
    return "*";
  std::string glob;
  auto literal = [&glob](char c) {
    // The cctype functions need a non-negative value, which a plain char above 0x7F may not be.
    unsigned char u = static_cast<unsigned char>(c);
    if (std::isalpha(u)) {
      glob += '[';
      glob += static_cast<char>(std::tolower(u));
      glob += static_cast<char>(std::toupper(u));
      glob += ']';
    } else if (c == '*' || c == '{' || c == '}' || c == ',' || c == '\\' || c == '[' || c == ']') {
      glob += '[';
      glob += c;
      glob += ']';
    } else {
      glob += c;
    }
  };
  // Groups open so far; "|" and ")" are special only inside one.
  int depth = 0;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    char c = pattern[i];
    switch (c) {
      case '#':
        glob += '*';
        // "#" repeats the item after it: skip that item (a group, a set, an
        // escaped character or one character).
        if (i + 1 < pattern.size()) {
          char next = pattern[i + 1];
          if (next == '(' || next == '[') {
            char close = next == '(' ? ')' : ']';
            // Counts nested openers, so "#((a|b)c)x" skips to the outer ")" and leaves only "x".
            // Without a closer, the rest of the pattern is skipped.
            int nesting = 0;
            std::size_t j = i + 1;
            for (; j < pattern.size(); ++j) {
              if (pattern[j] == next)
                ++nesting;
              else if (pattern[j] == close && --nesting == 0)
                break;
            }
            i = j;
          } else if (next == '\'' && i + 2 < pattern.size()) {
            i += 2;
          } else {
            i += 1;
          }
        }
        break;
      case '?':
        glob += '?';
        break;
      case '(':
        ++depth;
        glob += '{';
        break;
      case ')':
        if (depth > 0) {
          --depth;
          glob += '}';
        } else {
          literal(c);
        }
        break;
      case '|':
        if (depth > 0)
          glob += ',';
        else
          literal(c);
        break;
      case '[': {
        // An unclosed "[" is a literal, written "[[]".
        std::size_t close = pattern.find(']', i + 1);
        if (close == std::string_view::npos) {
          literal(c);
        } else {
          glob.append(pattern.substr(i, close - i + 1));
          i = close;
        }
        break;
      }
      case '\'':
        if (i + 1 < pattern.size())
          literal(pattern[++i]);
        break;
      default:
        literal(c);
        break;
    }
  }
  // Closes groups the pattern left open: "(a" gives "{[aA]}".
  while (depth-- > 0)
    glob += '}';
  return glob;
}

bool IsIconName(std::string_view name) {
  constexpr std::string_view suffix = ".info";
  // The length test comes first, as the subtraction would wrap for names under five characters.
  return name.size() >= suffix.size() &&
         strncasecmp(name.data() + name.size() - suffix.size(), suffix.data(), suffix.size()) == 0;
}

}  // namespace platform::gui

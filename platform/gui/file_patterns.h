// The platform's file-name patterns in the host's file chooser. The
// platform writes them with AmigaDOS wildcards ("#?.(p|81|o)": any name
// ending in ".p", ".81" or ".o"); the chooser takes glob patterns
// ("*.{[pP],81,[oO]}"). Names are matched without regard to case, as the
// platform does.
#ifndef PLATFORM_GUI_FILE_PATTERNS_H_
#define PLATFORM_GUI_FILE_PATTERNS_H_

#include <string>
#include <string_view>

namespace platform::gui {

// The glob form of an AmigaDOS pattern:
//   "#?" -> "*" (any run of characters), "?" -> "?" (one character),
//   "#x" -> "*" for any other item x (a looser match: any run),
//   "(a|b)" -> "{a,b}", "[...]" is copied, "'x" is the literal x,
//   a letter -> "[xX]" (both cases), "*", "{", "}", "," and "\" stand for
//   themselves and are written as "[c]" (a set of one).
// An empty pattern matches every name: "*".
std::string GlobFromPlatformPattern(std::string_view pattern);

// True for the platform's icon files, which a requester with RejectIcons
// leaves out: names ending in ".info", in any case.
bool IsIconName(std::string_view name);

}  // namespace platform::gui

#endif  // PLATFORM_GUI_FILE_PATTERNS_H_

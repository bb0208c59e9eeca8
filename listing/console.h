// The console of a lister: its ISO 8859-1 texts and the file names inside
// them, written as the terminal they are shown on needs them (see
// cli::Terminal) and handed to a sink in one piece.
#ifndef LISTING_CONSOLE_H_
#define LISTING_CONSOLE_H_

#include <string>
#include <string_view>

#include "cli/cli.h"
#include "listing/streams.h"

namespace listing {

class Console {
 public:
  // Writes to `sink` (which must outlive the console) for `terminal`.
  Console(ByteSink& sink, cli::Terminal terminal) : sink_(sink), terminal_(terminal) {}
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;
  ~Console() { Flush(); }

  // A console text: UTF-8 on a UTF-8 terminal, the exact bytes elsewhere.
  void Text(std::string_view latin1) { pending_ += terminal_.Text(latin1); }
  // A file name inside a message: control characters shown as '?' on a
  // terminal, exactly as given elsewhere.
  void Name(std::string_view name) { pending_ += terminal_.Name(name); }
  // Hands what was written so far to the sink; false when it refused it.
  bool Flush();

  const cli::Terminal& terminal() const { return terminal_; }

 private:
  ByteSink& sink_;
  cli::Terminal terminal_;
  std::string pending_;
};

}  // namespace listing

#endif  // LISTING_CONSOLE_H_

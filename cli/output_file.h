// An output file written whole or not at all: the one rule of every
// program of the suite that writes a file the user named.
//
// A regular output (or a name that does not exist yet) is written into a
// new temporary file in the folder of the file finally written - for a
// symbolic link the folder of its target, so that the link stays a link
// and its target is replaced. Where the file system has O_TMPFILE the
// temporary file has no name until it is linked in place (so none can
// survive even SIGKILL); elsewhere it is ".<program>-" and a random tail,
// removed on failure, on the owner's end, and on SIGINT, SIGTERM and SIGHUP.
// It is created 0600 and given its final mode (the replaced file's
// permission bits, else 0666 less the umask) and the replaced file's group
// (and owner, where the system allows) before it takes the output's name.
// Until Commit an existing output is left exactly as it was.
//
// Refused, with nothing created or changed: an empty name, a folder, a
// missing folder on the way, a file that may not be written (even in a
// folder that may), a symbolic link to a missing file, a loop of links, and
// a regular file this process holds open (the input, by any name or link;
// see platform/file_claims.h).
//
// Any other output (NIL:, /dev/null, /dev/full, a FIFO, a terminal, "-"
// for standard output) is written directly.
#ifndef CLI_OUTPUT_FILE_H_
#define CLI_OUTPUT_FILE_H_

#include <sys/stat.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/file_claims.h"

namespace cli {

class OutputFile {
 public:
  // The temporary file's name starts "." + `program` + "-". The default
  // takes the name the process was started by.
  OutputFile();
  explicit OutputFile(std::string_view program);
  // Abandons an output that was opened and not committed: the temporary
  // file is removed, an existing output stays as it was.
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Opens the platform file name `name` (NIL:, T:name, a host path, "-")
  // for writing. False, with nothing created or changed, when it cannot be
  // opened; `*error` (when not null) then gets the reason, without the
  // name, ready to follow "cannot write NAME: " ("it is a folder", "it may
  // not be written", "it is the input file", "it is a link to a missing
  // file", or the system's text for the errno).
  bool Open(const std::string& name, std::string* error);

  // The descriptor to write the bytes to; -1 before Open.
  int fd() const { return fd_; }

  // True when the output is written directly (no temporary file).
  bool direct() const { return temporary_.empty() && !anonymous_; }

  // Finishes the output: mode and group set, the close, the rename (or the
  // link of the unnamed file). False when any of it fails, with the reason
  // in `*error` (when not null); the temporary file is then gone and an
  // existing output as it was. For a direct output: the close.
  bool Commit(std::string* error);

 private:
  // Closes the output and removes the temporary file.
  void Abandon();

  std::string program_;
  int fd_ = -1;
  // True when fd_ is standard output (never closed here).
  bool standard_output_ = false;
  // For a replaced output: the folder (an O_PATH descriptor), the
  // temporary file's name (empty for an unnamed O_TMPFILE file), the final
  // name in it, and the file replaced.
  int folder_ = -1;
  bool anonymous_ = false;
  // True while SIGXFSZ is ignored for this output.
  bool holds_size_signal_ = false;
  std::string temporary_;
  std::string final_;
  std::optional<struct stat> replaced_;
  // The mode the output gets at Commit.
  mode_t final_mode_ = 0;
  std::optional<platform::FileClaim> claim_;
};

// Writes `bytes` as the output `name` through an OutputFile (whole or not
// at all). False with the reason in `*error` (when not null).
bool WriteWholeFile(const std::string& name, std::span<const std::uint8_t> bytes,
                    std::string* error);

}  // namespace cli

#endif  // CLI_OUTPUT_FILE_H_

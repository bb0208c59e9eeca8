// Tamsel's output file: written whole or not at all.
//
// A regular output (or a name that does not exist yet) is written into a
// new temporary file, ".tamsel-" and a random tail, in the folder of the
// file finally written - for a symbolic link the folder of its target, so
// the link stays a link - and renamed over that file only after the last
// byte is written and the file closed without error. Until then a failure,
// the owner's end, or SIGINT, SIGTERM or SIGHUP removes the temporary file,
// and an existing output is left exactly as it was. The replacement gets
// the permission bits (and, where the system allows, the owner and group)
// of the file it replaces; a new file gets 0666 less the umask. An output
// with other hard links is replaced under the name given; its other names
// keep the old contents.
//
// Any other output (NIL:, /dev/null, /dev/full, a FIFO, a terminal) is
// opened and written directly.
#ifndef TAMSEL_OUTPUT_FILE_H_
#define TAMSEL_OUTPUT_FILE_H_

#include <sys/stat.h>

#include <optional>
#include <string>

#include "platform/file_claims.h"

class OutputFile {
 public:
  OutputFile() = default;
  // Abandons an output that was opened and not committed.
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Opens the platform file name `name` (NIL:, T:name, a host path) for
  // writing. False, with nothing created or changed, when it cannot be
  // opened: an empty name, a folder, a folder on the way missing, a file or
  // folder that may not be written, a regular file this process holds open
  // (the input, by any name or link), a loop of links.
  bool Open(const std::string& name);

  // The descriptor to write the bytes to; -1 before Open.
  int fd() const { return fd_; }

  // Finishes the output: the bits of the file it replaces, the close, the
  // rename. False when any of it fails; the temporary file is then gone
  // and an existing output as it was.
  bool Commit();

 private:
  // Closes the output and removes the temporary file.
  void Abandon();

  int fd_ = -1;
  // For a replaced output: the folder (an O_PATH descriptor), the
  // temporary file's name and the final name in it, and the file replaced.
  int folder_ = -1;
  std::string temporary_;
  std::string final_;
  std::optional<struct stat> replaced_;
  std::optional<platform::FileClaim> claim_;
};

#endif  // TAMSEL_OUTPUT_FILE_H_

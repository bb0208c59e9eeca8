// Standard streams with the platform's file semantics. On the platform a
// drawer cannot be opened as a file, and a file that a program holds open
// for reading cannot be opened for writing (the open fails, the object is in
// use) - so a tool can never truncate its own input. These calls give the
// command-line tools the same behaviour on Linux, and take platform names
// ("NIL:", "T:...") through the host name mapping. The claims are this
// process's file claims (platform/file_claims.h), shared with the DOS files
// layer and the shell's redirections.
#ifndef PLATFORM_STDIO_FILES_H_
#define PLATFORM_STDIO_FILES_H_

#include <cstdio>
#include <string_view>

namespace platform {

// Opens the file `name` (a platform name, see HostFileName) with a standard
// stream mode such as "rb" or "wb". A read-only mode holds a shared claim on
// the file, any other mode an exclusive one. Returns null, with errno set,
// when the name cannot be mapped, the file cannot be opened, it is a folder
// (EISDIR), the mode is none of fopen's (EINVAL), or the open conflicts with
// a claim this process already holds on the same regular file (EBUSY). A
// conflicting open for writing fails before the file is truncated.
std::FILE* OpenFile(std::string_view name, const char* mode);

// Closes a stream opened by OpenFile and drops its claim; returns fclose's
// result (0, or EOF when the stream could not be flushed or closed).
int CloseFile(std::FILE* stream);

}  // namespace platform

#endif  // PLATFORM_STDIO_FILES_H_

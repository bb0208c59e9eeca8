// A stand-in for the platform's DOS library and memory allocator: template
// argument parsing (ReadArgs/FreeArgs), files with the platform's locks and
// buffered byte I/O (Open/Close/Read/Write/FGetC/FPutC/Flush, DeleteFile),
// the secondary error code (IoErr) and zero-filled memory blocks
// (AllocMem/FreeMem).
//
// The calls keep the platform's names, argument order and results, so code
// written against them reads as it would on the platform. Everything
// is single-threaded: the error code and the program's open handles are
// per-program state.
#ifndef PLATFORM_DOS_DOS_H_
#define PLATFORM_DOS_DOS_H_

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_claims.h"

namespace platform {

// One argument slot, a number, a count or an error code: wide enough to hold
// a pointer, as on the platform.
using LONG = std::intptr_t;

// The platform's truth values as the DOS calls return them.
inline constexpr LONG DOSTRUE = -1;
inline constexpr LONG DOSFALSE = 0;

// Return codes of a program, as the shell reads them.
inline constexpr int RETURN_OK = 0;
inline constexpr int RETURN_ERROR = 10;
inline constexpr int RETURN_FAIL = 20;

// Secondary error codes (IoErr). 0 means no error.
inline constexpr LONG ERROR_NO_FREE_STORE = 103;
inline constexpr LONG ERROR_BAD_TEMPLATE = 114;
inline constexpr LONG ERROR_BAD_NUMBER = 115;
inline constexpr LONG ERROR_REQUIRED_ARG_MISSING = 116;
inline constexpr LONG ERROR_KEY_NEEDS_ARG = 117;
inline constexpr LONG ERROR_TOO_MANY_ARGS = 118;
inline constexpr LONG ERROR_UNMATCHED_QUOTES = 119;
inline constexpr LONG ERROR_OBJECT_IN_USE = 202;
inline constexpr LONG ERROR_DIR_NOT_FOUND = 204;
inline constexpr LONG ERROR_OBJECT_NOT_FOUND = 205;
inline constexpr LONG ERROR_ACTION_NOT_KNOWN = 209;
inline constexpr LONG ERROR_INVALID_COMPONENT_NAME = 210;
inline constexpr LONG ERROR_OBJECT_WRONG_TYPE = 212;
inline constexpr LONG ERROR_DISK_WRITE_PROTECTED = 214;
inline constexpr LONG ERROR_SEEK_ERROR = 219;
inline constexpr LONG ERROR_DISK_FULL = 221;
inline constexpr LONG ERROR_WRITE_PROTECTED = 223;
inline constexpr LONG ERROR_READ_PROTECTED = 224;

// The secondary error code of the last DOS call that set one. ReadArgs sets
// it on success (0) and on failure; Open, Close, Read, Write, FGetC, FPutC,
// Flush and DeleteFile set it on failure, and FGetC sets 0 when it reports
// the end of a file, so a -1 from FGetC is an error exactly when IoErr() is
// non-zero afterwards.
LONG IoErr();
// Sets the secondary error code; returns the previous one.
LONG SetIoErr(LONG code);

// ---------------------------------------------------------------------------
// Template argument parsing
//
// A template is a list of items separated by commas. Each item is one or more
// keywords separated by "=" (aliases: "FILE=F" answers to FILE and F), then
// any of these modifiers, each written "/X" (letters in any case):
//   /A  required: the parse fails when the item is not given
//   /K  keyword: the item is given only as "KEY value" or "KEY=value", never
//       by position
//   /S  switch: given by its keyword alone
//   /N  number: the value is a decimal number with an optional sign
//   /M  multiple: the item takes every positional word that no other item
//       takes (at most one /M item in a template)
//   /F  rest of line: the item takes everything from its value to the end
//       of the command line, keywords included, as one string
// Example: "FILE/A,FONTNAME/K,FONTSIZE/K/N".
//
// The command line is a list of words. A word that begins and ends with a
// double quote (and is at least two characters long) is a quoted item: its
// inner text, with the escapes "**" (a "*"), "*\"" (a quote), "*N"/"*n" (a
// newline) and "*E"/"*e" (the escape byte 0x1B) decoded (the platform's
// quoted words, platform/dos/quoted_words.h), is a value and never a
// keyword. Any other word is a keyword when it equals one (compared without
// regard to case), or when the part before its first "=" does ("KEY=value";
// the value may itself be quoted, and may be empty). A keyword item that is
// not a switch takes its value from the "=" form or else from the next word,
// whatever that word is. Every other word is a positional value: it fills the
// first item in template order that is not a /K or /S item and not yet
// filled, or joins the /M item. After all words, required items that follow
// the /M item in the template and are still empty take the last words of the
// /M item.
//
// The parse fails (ReadArgs returns null, IoErr tells why) when:
//   - the template is malformed: an empty keyword, an unknown modifier, two
//     /M items (ERROR_BAD_TEMPLATE)
//   - a positional word has no item left to fill (ERROR_TOO_MANY_ARGS)
//   - a keyword is given twice, or a switch is given a value with "="
//     (ERROR_TOO_MANY_ARGS)
//   - a keyword that needs a value is the last word (ERROR_KEY_NEEDS_ARG)
//   - a /N value is not a number that fits a LONG (ERROR_BAD_NUMBER)
//   - an /A item is missing (an /A/M item needs at least one word)
//     (ERROR_REQUIRED_ARG_MISSING)
//   - on a prompt line, a quote is not closed (ERROR_UNMATCHED_QUOTES)
//
// A command line that is the single word "?" prints the template followed by
// ": " on the prompt stream, flushes it and reads one line from the input
// stream; that line, split on blanks (spaces and tabs) into words, with
// double-quoted items kept whole (blanks inside them included), is parsed
// instead. End of the input before anything was read fails the parse
// (ERROR_REQUIRED_ARG_MISSING); a last line without a newline counts.

// Where ReadArgs gets the command line from: `words` are the program's
// argument words as written (main passes TakeArgumentWords(argc, argv):
// each word is one word, the shell has already split the line, and a word
// that the shell read in quotes keeps them); `in` and `out` are the streams
// of the "?" prompt. Before the first call the words are empty and the
// streams are stdin and stdout.
void SetProgramArguments(std::vector<std::string> words, std::FILE* in = stdin,
                         std::FILE* out = stdout);

// On the platform ReadArgs reads the argument text as the user wrote it,
// quotes included, so that a quoted name that equals a keyword ("P") or that
// holds "=" stays a value. A host argument word has lost its quotes; so the
// platform's shell (platform/shell) also hands a started program its
// argument text as written, in this environment variable.
inline constexpr char PLATFORM_ARGUMENTS_VARIABLE[] = "ZXTOOLS_ARGUMENTS";

// The words of `written`, an argument text as the platform's shell writes
// it, split as the shell splits argument words (quotes kept) - when they
// were written for `words`: their values (WordValue, quoted_words.h) are
// those words, one for one. Otherwise (a text inherited from a command line
// of another program, an open quote, another number of words) `words`
// themselves, so the text can never change what is parsed beyond keeping
// quoted items values.
std::vector<std::string> WordsAsWritten(std::string_view written, std::vector<std::string> words);

// The argument words main hands to SetProgramArguments: argv[1] ...
// argv[argc - 1] as WordsAsWritten gives them with the text of
// PLATFORM_ARGUMENTS_VARIABLE, which is then removed from the environment
// (it is for this program, not its children); without the variable, the
// argv words themselves.
std::vector<std::string> TakeArgumentWords(int argc, char** argv);

// The parse result: owns every string, number and list that the filled
// slots point to. A caller may pass its own RDArgs to ReadArgs (and must then
// keep it alive until FreeArgs); when its `source` is set, that line is
// parsed instead of the program's arguments, split as a prompt line is.
struct RDArgs {
  std::optional<std::string> source;

  // Internal: the storage behind the slots, and whether ReadArgs made this
  // object (then FreeArgs deletes it).
  // (Deques keep their elements in place as they grow.)
  std::deque<std::string> strings;
  std::deque<LONG> numbers;
  std::deque<std::vector<void*>> lists;
  bool allocated_by_read_args = false;
};

// Parses the command line against `tmpl` and fills `array`, which must hold
// one slot per template item, in template order. Only the slots of items that
// were given are written, so slots keep whatever the caller put there
// (clear them to zero first); on failure no slot is written. A given item's
// slot holds:
//   /S          DOSTRUE (non-zero)
//   /N          a pointer to a LONG holding the number
//   /M          a pointer to a null-terminated array of char* (with /N: of
//               LONG*)
//   otherwise   a char* to the value (a null-terminated string)
// Returns the parse result (the caller's `rdargs` when given, else a new
// one), or null on failure. The pointers stay valid until FreeArgs.
RDArgs* ReadArgs(const char* tmpl, LONG* array, RDArgs* rdargs);

// Releases what a ReadArgs result owns, and the result itself when ReadArgs
// made it. Null is allowed and does nothing.
void FreeArgs(RDArgs* rdargs);

// ---------------------------------------------------------------------------
// Files
//
// A file handle holds a lock on its file, as on the platform: MODE_OLDFILE a
// shared one, MODE_NEWFILE an exclusive one. An open that conflicts with a
// handle this program already holds on the same file (the same file through
// any name: a link, another spelling of the path) fails with
// ERROR_OBJECT_IN_USE, before anything is changed. Only regular files are
// locked; devices ("NIL:", /dev/full, a terminal) can be opened any number of
// times. A directory cannot be opened as a file (ERROR_OBJECT_WRONG_TYPE).
// Names are platform names and go through HostFileName ("NIL:", "T:...").
// The locks are this process's file claims (platform/file_claims.h), so a
// DOS handle, a stream opened through platform/stdio_files and a shell
// redirection all see each other.
//
// Every handle is buffered in blocks of FILE_BUFFER_SIZE bytes: FGetC and
// FPutC are inline and touch the system only when the block runs out or
// fills, and Read and Write move large counts straight between the caller's
// memory and the file. Read and Write share the buffer with FGetC and FPutC,
// so the calls can be mixed freely on one handle.

// Opens an existing file for reading; the handle holds a shared lock. (On
// this stand-in such a handle reads only: Write on it fails.)
inline constexpr LONG MODE_OLDFILE = 1005;
// Creates a file, or replaces (empties) an existing one, for writing; the
// handle holds an exclusive lock. (On this stand-in such a handle writes
// only: Read on it fails.)
inline constexpr LONG MODE_NEWFILE = 1006;

// The size of each handle's buffer block.
inline constexpr std::size_t FILE_BUFFER_SIZE = std::size_t{1} << 18;

// What FGetC returns at the end of a file or on an error, and FPutC on an
// error.
inline constexpr LONG ENDSTREAMCH = -1;

// An open file. The four buffer pointers are what the inline FGetC and
// FPutC work on; everything else is internal to the DOS layer.
struct FileHandle {
  // Bytes [read_pos, read_end) of the buffer are read but not yet taken.
  unsigned char* read_pos = nullptr;
  unsigned char* read_end = nullptr;
  // Bytes from the buffer's start up to write_pos wait to be written; there
  // is room up to write_end.
  unsigned char* write_pos = nullptr;
  unsigned char* write_end = nullptr;

  // Internal.
  int fd = -1;
  bool writing = false;       // opened with MODE_NEWFILE
  bool regular = false;       // a regular file (and so locked)
  bool write_failed = false;  // a write has failed: Close reports it
  FileClaim claim;            // the lock: empty for anything but a regular file
  unsigned char* buffer = nullptr;
};

// A file handle as the DOS calls pass it; null means none. This is all that
// BPTR means here (a lock on a file or drawer is platform::FileLock).
using BPTR = FileHandle*;

// Opens the file `name` with MODE_OLDFILE or MODE_NEWFILE. Returns the
// handle, or null with IoErr set: ERROR_OBJECT_NOT_FOUND (no such file, or
// "T:" has no usable folder), ERROR_DIR_NOT_FOUND (a folder on the way is
// missing or no folder), ERROR_OBJECT_IN_USE (a lock conflict: the file is
// left untouched), ERROR_OBJECT_WRONG_TYPE (a directory, or a symbolic link
// inside "T:", which is never followed),
// ERROR_READ_PROTECTED / ERROR_WRITE_PROTECTED (no permission),
// ERROR_DISK_WRITE_PROTECTED (read-only file system),
// ERROR_ACTION_NOT_KNOWN (another mode, or another failure).
BPTR Open(const char* name, LONG mode);

// Writes out what is buffered, closes the file and drops its lock. Returns
// DOSTRUE, or DOSFALSE with IoErr set when the buffered bytes could not be
// written or the close failed (the handle is gone either way). A null
// handle gives DOSTRUE.
LONG Close(BPTR file);

// Reads up to `length` bytes into `buffer`; fewer only at the end of the
// file. Returns the count read (0 at the end), or -1 on an error (IoErr set).
// A length of 0 reads nothing and returns 0 (`buffer` may then be null).
LONG Read(BPTR file, void* buffer, LONG length);

// Writes `length` bytes from `buffer` (through the handle's buffer when they
// fit, else straight to the file). Returns `length`, or -1 on an error
// (IoErr set).
LONG Write(BPTR file, const void* buffer, LONG length);

// Writes out what is buffered. Returns DOSTRUE, or DOSFALSE with IoErr set.
LONG Flush(BPTR file);

// True when the handle's file is a regular file (not a device, pipe or
// terminal) - what examining the handle tells on the platform.
bool IsRegularFile(BPTR file);

// Deletes the file `name`. Only a regular file or a link is deleted (a link
// itself, not what it points to); a directory or a device is refused
// (ERROR_OBJECT_WRONG_TYPE). Returns DOSTRUE, or DOSFALSE with IoErr set.
LONG DeleteFile(const char* name);

namespace dos_internal {
// The slow paths of FGetC and FPutC: refill or empty the buffer.
LONG FillAndGet(BPTR file);
LONG EmptyAndPut(BPTR file, LONG ch);
}  // namespace dos_internal

// The next byte of the file (0 to 255), or ENDSTREAMCH (-1) at the end of
// the file or on an error; IoErr() is 0 after the end and the error code
// after an error.
inline LONG FGetC(BPTR file) {
  if (file->read_pos != file->read_end)
    return *file->read_pos++;
  return dos_internal::FillAndGet(file);
}

// Writes the byte `ch` (its low 8 bits) through the buffer. Returns `ch`, or
// ENDSTREAMCH (-1) when the buffer could not be written out (IoErr set).
inline LONG FPutC(BPTR file, LONG ch) {
  if (file->write_pos != file->write_end) {
    *file->write_pos++ = static_cast<unsigned char>(ch);
    return ch;
  }
  return dos_internal::EmptyAndPut(file, ch);
}

// Cursors for tight byte loops. A FileReader's FGetC is FGetC on its handle
// and a FileWriter's FPutC is FPutC on its handle, byte for byte and result
// for result; the cursor only keeps the buffer position in itself (so in
// registers) instead of in the handle, which makes a loop of a few
// instructions per byte. Buffered() and Room() show the bytes that the next
// FGetC calls would give without touching the system, and the room the next
// FPutC calls would fill, so a loop may move such a run as one block (Skip,
// Advance) - the same as taking the bytes one by one. While a cursor is
// alive, make no other call on its handle; the cursor hands the position
// back when it goes.
class FileReader {
 public:
  explicit FileReader(BPTR file) : file_(file), pos_(file->read_pos), end_(file->read_end) {}
  ~FileReader() { file_->read_pos = pos_; }
  FileReader(const FileReader&) = delete;
  FileReader& operator=(const FileReader&) = delete;

  LONG FGetC() {
    if (pos_ != end_)
      return *pos_++;
    file_->read_pos = pos_;
    const LONG c = dos_internal::FillAndGet(file_);
    pos_ = file_->read_pos;
    end_ = file_->read_end;
    return c;
  }

  // The bytes the next FGetC calls give from the buffer.
  std::span<const unsigned char> Buffered() const {
    return {pos_, static_cast<std::size_t>(end_ - pos_)};
  }
  // Takes the first `count` bytes of Buffered() (count <= its size).
  void Skip(std::size_t count) { pos_ += count; }

 private:
  BPTR file_;
  unsigned char* pos_;
  unsigned char* end_;
};

class FileWriter {
 public:
  explicit FileWriter(BPTR file) : file_(file), pos_(file->write_pos), end_(file->write_end) {}
  ~FileWriter() { file_->write_pos = pos_; }
  FileWriter(const FileWriter&) = delete;
  FileWriter& operator=(const FileWriter&) = delete;

  LONG FPutC(LONG ch) {
    if (pos_ != end_) {
      *pos_++ = static_cast<unsigned char>(ch);
      return ch;
    }
    file_->write_pos = pos_;
    const LONG result = dos_internal::EmptyAndPut(file_, ch);
    pos_ = file_->write_pos;
    end_ = file_->write_end;
    return result;
  }

  // The room the next FPutC calls fill in the buffer.
  std::span<unsigned char> Room() const { return {pos_, static_cast<std::size_t>(end_ - pos_)}; }
  // Counts the first `count` bytes of Room() as written (count <= its size).
  void Advance(std::size_t count) { pos_ += count; }

 private:
  BPTR file_;
  unsigned char* pos_;
  unsigned char* end_;
};

// ---------------------------------------------------------------------------
// Memory

// A block of `size` bytes, cleared to zero, or null when the size is 0 or
// negative or no such block can be had (IoErr is then ERROR_NO_FREE_STORE).
// Large blocks are mapped straight from the system.
void* AllocMem(LONG size);

// Releases a block from AllocMem; `size` must be the size it was allocated
// with. Null is allowed and does nothing.
void FreeMem(void* block, LONG size);

}  // namespace platform

#endif  // PLATFORM_DOS_DOS_H_

// A whole ZX81 program file as text, and back, byte for byte.
//
// The text holds everything the memory image holds, in sections a user
// can edit. BASIC lines begin with their line number; every other line
// begins with "#", which no BASIC line can:
//   10 PRINT "HI"          a BASIC line as typed (ReadTypedLine);
//   #line N TEXT           a line a ZX81 cannot take as typed (a number
//                          0 or above 9999, codes where no typist puts
//                          them), its body in ParseBasicLine's exact form;
//   #program-bytes NN ...  bytes of the program area that are no line;
//   #autorun N             the program runs from line N once loaded;
//   #system NAME=VALUE     a system variable that differs from what make
//                          sets (a pointer as D_FILE+K, VARS+K, E_LINE+K or
//                          PROG+K, so that it follows an edit);
//   #memory-end ADDRESS    the end of the machine's memory (default
//                          32768, a 16K ZX81);
//   #allow-full            the program may leave less room than it needs;
//   #screen collapsed|full and 24 rows "|...|": the display file;
//   #display-bytes NN ...  a display file of no regular shape;
//   #variables and lines NAME=VALUE, NAME$="...", DIM A(2,3)=1,2,...,
//                          DIM A$(2)="AB", FOR I=1 TO 9 STEP 1 LINE 20;
//   #variables-bytes NN ...  the rest of the variables area as bytes;
//   #after NN ...          bytes the file holds behind E_LINE;
//   #image NN ...          a file of no regular layout, all its bytes;
//   #name NAME, #name-bytes NN ...  a .p81 file's tape name;
//   #notation zxbasic      first: the text is zxbasic's own (list writes
//                          it where its lines alone would read as another
//                          notation's: blanks in the code, \{1}).
// Numbers are written as the ZX81 prints them, followed by \[NN NN NN NN
// NN] when those digits would not give the same five bytes.
#ifndef ZXBASIC_FILE_TEXT_H_
#define ZXBASIC_FILE_TEXT_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "zx/program_file.h"

// The end of a 16K ZX81's memory, and the room a program must leave below
// it to load and run: the edit line (5 codes), the ROM's free-memory test
// (36 bytes above STKEND) and the machine stack (ERR_SP at 32764, the
// stack below it): E_LINE may be at most ZXBASIC_16K_END - 45.
inline constexpr unsigned ZXBASIC_16K_END = 32768;
inline constexpr unsigned ZXBASIC_RUN_ROOM = 45;

// The text of a memory image of `machine` (a .P file's bytes from 16393
// up, a .o file's from 16384 up). ImageMaker reads it back to exactly
// `image`. A ZX80 program's lines are written as zxbasic/zx80_text.h gives
// them, its variables as bytes; it has no display file in its image.
std::string ListImageText(std::span<const std::uint8_t> image, zx::Machine machine);

// What is wrong at a line (from 1) and column (from 1; 0 for the whole
// line) of a text.
struct FileTextError {
  std::size_t line = 0;
  std::size_t column = 0;
  std::string message;
};

// Builds an image from a text, one text line at a time, so that a text
// far larger than any program is refused at its first line that does not
// fit, without being held whole.
class ImageMaker {
 public:
  // `allow_full`: a program that leaves less room than ZXBASIC_RUN_ROOM
  // below the end of memory is made, with a warning. `autorun`: overrides
  // the text's #autorun.
  ImageMaker(zx::Machine machine, bool allow_full, std::optional<std::uint16_t> autorun);

  // Reads text line `number` (without its line feed). False once reading
  // stops: the program no longer fits the memory.
  bool AddLine(std::size_t number, std::string_view text);

  // The image, once every line is read; std::nullopt when errors() is not
  // empty.
  std::optional<std::vector<std::uint8_t>> Finish();

  // The first errors (at most kKept) and how many there were.
  static constexpr std::size_t kKept = 50;
  const std::vector<FileTextError>& errors() const { return errors_; }
  std::size_t error_count() const { return error_count_; }
  const std::vector<std::string>& warnings() const { return warnings_; }
  // The .p81 tape name the text gives (#name or #name-bytes).
  const std::optional<std::vector<std::uint8_t>>& name() const { return name_; }

  // Counts an error (and keeps it while fewer than kKept are kept).
  void Fail(std::size_t line, std::size_t column, std::string message);

 private:
  enum class Section { kProgram, kScreen, kVariables };
  void Directive(std::size_t number, std::string_view text);
  void VariableLine(std::size_t number, std::string_view text);
  void ScreenRow(std::size_t number, std::string_view text);
  bool CheckRoom(std::size_t number);

  zx::Machine machine_;
  bool allow_full_;
  std::optional<std::uint16_t> autorun_option_;
  std::optional<std::uint16_t> autorun_;
  std::size_t autorun_line_ = 0;
  Section section_ = Section::kProgram;
  std::vector<std::uint8_t> program_;
  // The address offset in program_ of each line start, by line number, for
  // #autorun: the first line of each number.
  std::vector<std::pair<std::uint16_t, std::size_t>> line_starts_;
  std::vector<std::uint8_t> display_;
  bool display_given_ = false;
  bool screen_full_ = false;
  int screen_rows_ = 0;
  std::size_t screen_line_ = 0;
  std::vector<std::uint8_t> variables_;
  bool variables_raw_ = false;
  std::vector<std::uint8_t> after_;
  std::optional<std::vector<std::uint8_t>> image_;  // #image
  struct Setting {
    std::size_t line;
    std::string name;
    std::string value;
  };
  std::vector<Setting> settings_;
  unsigned memory_end_ = ZXBASIC_16K_END;
  std::vector<FileTextError> errors_;
  std::size_t error_count_ = 0;
  std::vector<std::string> warnings_;
  bool stopped_ = false;
  std::optional<std::vector<std::uint8_t>> name_;
};

#endif  // ZXBASIC_FILE_TEXT_H_

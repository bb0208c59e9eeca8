// Everything zxinspect finds in one file, decoded but not yet written: the
// format and the length check, the system variables, the BASIC lines and
// what they hide, the variables and the screen, and the damage found on
// the way. The writers (text_report.h, json_report.h) show it.
#ifndef ZXINSPECT_REPORT_H_
#define ZXINSPECT_REPORT_H_

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "zxinspect/basic.h"
#include "zxinspect/image.h"
#include "zxinspect/screen.h"
#include "zxinspect/system_variables.h"
#include "zxinspect/variables.h"

namespace zxinspect {

// The system variables the walks are made by.
struct KeyVariables {
  unsigned D_FILE = 0;
  unsigned DF_CC = 0;  // ZX81
  unsigned VARS = 0;
  unsigned E_LINE = 0;
  unsigned STKBOT = 0;  // ZX81
  unsigned STKEND = 0;  // ZX81
  unsigned DF_EA = 0;   // ZX80
  unsigned DF_END = 0;  // ZX80
};

struct Report {
  Report() = default;
  // The decoded parts point into `bytes`: a report is moved, never copied.
  Report(Report&&) = default;
  Report& operator=(Report&&) = default;
  Report(const Report&) = delete;
  Report& operator=(const Report&) = delete;

  std::string file;  // the name as given
  FileFormat format = FileFormat::kZx81P;
  Machine machine = Machine::kZx81;
  // The first bytes of the file: all of them, or at least those
  // BytesNeeded names.
  std::vector<std::uint8_t> bytes;
  std::size_t file_size = 0;  // the length of the whole file
  ImageParts parts;
  // True when the file holds the whole system-variable block.
  bool whole_block = false;
  std::vector<SystemVariableValue> system_variables;
  KeyVariables key;
  LengthCheck length;
  BasicArea basic;
  // Nothing when VARS lies outside the file.
  std::optional<VariablesArea> variables;
  // Nothing when the display file is not in the file; `screen_note` says
  // why.
  std::optional<Screen> screen;
  std::string screen_note;
  // ZX81: the line NXTLIN points at, the line the program runs from once
  // loaded; nothing when NXTLIN points at no line's first byte (at D_FILE,
  // the program waits for a command).
  std::optional<BasicLine> autorun;
  Problems problems;
};

// Decodes the bytes of a file of `format`; `file` is its name, for the
// writers. `bytes` are the file's first bytes, as SplitImage wants them, of
// `file_size` in all. Never fails: whatever cannot be read is named in
// `problems`.
Report Inspect(std::string file, FileFormat format, std::vector<std::uint8_t> bytes,
               std::size_t file_size);
// The same for `bytes` holding the whole file.
inline Report Inspect(std::string file, FileFormat format, std::vector<std::uint8_t> bytes) {
  const std::size_t size = bytes.size();
  return Inspect(std::move(file), format, std::move(bytes), size);
}

}  // namespace zxinspect

#endif  // ZXINSPECT_REPORT_H_

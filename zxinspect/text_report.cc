#include "zxinspect/text_report.h"

#include <cstdio>
#include <cstring>
#include <string_view>

#include "zxinspect/numbers.h"
#include "zxinspect/text.h"

namespace zxinspect {
namespace {

// Bytes in each row of a machine-code dump.
constexpr std::size_t kDumpWidth = 16;
// Elements in each row of an array's values.
constexpr std::size_t kArrayRow = 10;
// How much text is held before it is written, when it is written as it grows.
constexpr std::size_t kSpillSize = 32768;

// Where the text goes: `out`, handed to `file` whenever it holds more than
// kSpillSize bytes (and then emptied), when there is a file.
struct Sink {
  std::string& out;
  std::FILE* file = nullptr;

  void Check() {
    if (file != nullptr && out.size() >= kSpillSize) {
      std::fwrite(out.data(), 1, out.size(), file);
      out.clear();
    }
  }
};

void AppendNumber(long long value, std::string& out) {
  out += std::to_string(value);
}

// Appends `value` right-aligned in `width` columns (wider values in full).
void AppendRight(unsigned long value, int width, std::string& out) {
  char text[24];
  char* const end = text + sizeof text;
  char* digits = end;
  do {
    *--digits = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  while (end - digits < width && digits > text)
    *--digits = ' ';
  out.append(digits, static_cast<std::size_t>(end - digits));
}

void AppendHex(std::uint8_t byte, std::string& out) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  out += kHex[byte >> 4];
  out += kHex[byte & 15];
}

// "N thing" or "N things".
std::string Count(std::size_t n, std::string_view one, std::string_view many) {
  return std::to_string(n) + " " + std::string(n == 1 ? one : many);
}

std::string_view MachineName(Machine machine) {
  return machine == Machine::kZx81 ? "ZX81" : "ZX80";
}

void AppendSummary(const Report& report, std::string& out) {
  out += report.file;
  out += ": ";
  out += MachineName(report.machine);
  out += " program (.";
  out += FormatName(report.format);
  out += "), ";
  out += Count(report.file_size, "byte", "bytes");
  out += '\n';
  if (report.format == FileFormat::kZx81P81) {
    out += "  name: ";
    AppendCodesText(report.machine, report.parts.name, out);
    out += " (" + Count(report.parts.name.size(), "byte", "bytes") + ")\n";
  }
  const Memory& memory = report.parts.memory;
  out += "  image: " + Count(report.parts.image_size, "byte", "bytes") + " from " +
         std::to_string(memory.base());
  if (!report.whole_block) {
    out += ", too short for the system variables\n";
    return;
  }
  const LengthCheck& length = report.length;
  out +=
      "; E_LINE " + std::to_string(report.key.E_LINE) + " makes " +
      Count(static_cast<std::size_t>(length.expected < 0 ? 0 : length.expected), "byte", "bytes") +
      ": ";
  switch (length.kind) {
    case LengthCheck::Kind::kExact:
      out += "the length matches, no trailer byte";
      break;
    case LengthCheck::Kind::kTrailer:
      out += "one trailer byte (0x";
      AppendHex(static_cast<std::uint8_t>(length.trailer), out);
      out += ")";
      break;
    case LengthCheck::Kind::kSurplus:
      out += Count(static_cast<std::size_t>(length.actual - length.expected), "byte", "bytes") +
             " surplus";
      break;
    case LengthCheck::Kind::kMissing:
      out += Count(static_cast<std::size_t>(length.expected - length.actual), "byte", "bytes") +
             " missing";
      break;
  }
  out += '\n';
}

void AppendSystemVariables(const Report& report, std::string& out) {
  out += "\nSystem variables\n";
  for (const SystemVariableValue& value : report.system_variables) {
    AppendRight(static_cast<unsigned long>(value.variable->address), 7, out);
    out += "  ";
    out += value.variable->name;
    if (value.variable->name.size() < 11)
      out.append(11 - value.variable->name.size(), ' ');
    if (!value.present) {
      out += "(not in the file)\n";
      continue;
    }
    switch (value.variable->shape) {
      case VariableShape::kByte:
      case VariableShape::kWord:
        AppendNumber(value.value, out);
        break;
      case VariableShape::kPair:
        AppendNumber(value.value, out);
        out += ", ";
        AppendNumber(value.second, out);
        break;
      case VariableShape::kBlock:
        for (std::size_t i = 0; i < value.bytes.size(); ++i) {
          if (i > 0)
            out += ' ';
          AppendHex(value.bytes[i], out);
        }
        break;
    }
    out += '\n';
  }
}

void AppendBasic(const Report& report, Sink& sink) {
  std::string& out = sink.out;
  const BasicArea& basic = report.basic;
  out += "\nBASIC: " + Count(basic.lines.size(), "line", "lines") + ", " +
         std::to_string(basic.start) + " to " + std::to_string(basic.end) + "\n";
  for (const BasicLine& line : basic.lines) {
    AppendRight(line.number, 6, out);
    out += ' ';
    AppendLineText(report.machine, line.body, out);
    out += '\n';
    sink.Check();
  }
}

void AppendHiddenNumbers(const Report& report, std::string& out) {
  if (report.machine != Machine::kZx81)
    return;
  const std::vector<HiddenNumber>& numbers = report.basic.hidden_numbers;
  out += "\nHidden numbers that differ from their digits: " + std::to_string(numbers.size()) + "\n";
  for (const HiddenNumber& number : numbers) {
    out += "  line " + std::to_string(number.line) + " at " + std::to_string(number.address) + ": ";
    if (number.text.empty())
      out += "(no digits)";
    else
      AppendCodesText(report.machine, number.text, out);
    out += " holds " + NumberText(report.machine, number.hidden) + " (";
    for (std::size_t i = 0; i < number.hidden.size(); ++i) {
      if (i > 0)
        out += ' ';
      AppendHex(number.hidden[i], out);
    }
    out += ")\n";
  }
}

void AppendDump(Machine machine, long address, std::span<const std::uint8_t> bytes, Sink& sink) {
  std::string& out = sink.out;
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (std::size_t row = 0; row < bytes.size(); row += kDumpWidth) {
    out += "    ";
    AppendRight(static_cast<unsigned long>(address) + row, 5, out);
    const std::size_t count = std::min(kDumpWidth, bytes.size() - row);
    // A blank, then " XX" for each byte, padded to a whole row, and two
    // blanks.
    char hex[1 + 3 * kDumpWidth + 2];
    std::memset(hex, ' ', sizeof hex);
    for (std::size_t i = 0; i < count; ++i) {
      hex[3 * i + 2] = kHex[bytes[row + i] >> 4];
      hex[3 * i + 3] = kHex[bytes[row + i] & 15];
    }
    out.append(hex, sizeof hex);
    AppendCharactersText(machine, bytes.subspan(row, count), out);
    out += '\n';
    sink.Check();
  }
}

void AppendMachineCode(const Report& report, Sink& sink) {
  std::string& out = sink.out;
  const std::vector<MachineCode>& blocks = report.basic.machine_code;
  out += "\nMachine code in REM lines: " + std::to_string(blocks.size()) + "\n";
  for (const MachineCode& block : blocks) {
    out += "  line " + std::to_string(block.line) + ", " +
           Count(block.bytes.size(), "byte", "bytes") + " from " + std::to_string(block.address) +
           ":\n";
    AppendDump(report.machine, block.address, block.bytes, sink);
  }
}

void AppendVariableName(const Report& report, const Variable& variable, std::string& out) {
  AppendNameText(report.machine, variable.name, out);
  if (variable.kind == VariableKind::kString || variable.kind == VariableKind::kCharacterArray)
    out += '$';
}

void AppendQuoted(const Report& report, std::span<const std::uint8_t> text, std::string& out) {
  out += '"';
  AppendCodesText(report.machine, text, out);
  out += '"';
}

// Appends the subscripts of element `index` of an array with
// `dimensions`, the last `drop` of them left out ("2,3"); false when that
// leaves none.
bool AppendSubscripts(const std::vector<unsigned>& dimensions, std::size_t index, std::size_t drop,
                      std::string& out) {
  if (dimensions.size() <= drop)
    return false;
  // At most 255 dimensions (one byte counts them).
  unsigned subscripts[256];
  const std::size_t count = std::min<std::size_t>(dimensions.size(), 256);
  for (std::size_t d = count; d-- > 0;) {
    const unsigned size = dimensions[d] == 0 ? 1 : dimensions[d];
    subscripts[d] = static_cast<unsigned>(index % size);
    index /= size;
  }
  for (std::size_t d = 0; d + drop < count; ++d) {
    if (d > 0)
      out += ',';
    AppendRight(subscripts[d] + 1, 0, out);
  }
  return true;
}

std::string Dimensions(const std::vector<unsigned>& dimensions) {
  std::string text;
  for (const unsigned size : dimensions) {
    if (!text.empty())
      text += ',';
    text += std::to_string(size);
  }
  return text;
}

void AppendNumberArray(const Report& report, const Variable& variable, std::string& out) {
  const std::size_t size = NumberSize(report.machine);
  const std::size_t count = variable.numbers.size() / size;
  // ZX80 arrays count from 0, ZX81 arrays from 1.
  const bool zx80 = report.machine == Machine::kZx80;
  // Elements in a row of the last subscript.
  const std::size_t last = variable.dimensions.empty()       ? 1
                           : zx80                            ? variable.dimensions.back() + 1
                           : variable.dimensions.back() == 0 ? 1
                                                             : variable.dimensions.back();
  const std::size_t row = std::min(last, kArrayRow);
  std::size_t n = 0;
  for (std::size_t i = 0; i < count; i += n) {
    // Up to `row` elements, never past the end of a row of the last subscript.
    n = std::min(row, std::min(count - i, last - i % last));
    out += "    ";
    AppendVariableName(report, variable, out);
    out += '(';
    if (AppendSubscripts(variable.dimensions, i, 1, out))
      out += ',';
    const std::size_t first = i % last + (zx80 ? 0 : 1);
    AppendRight(first, 0, out);
    if (n > 1) {
      out += "..";
      AppendRight(first + n - 1, 0, out);
    }
    out += ") =";
    for (std::size_t k = 0; k < n; ++k) {
      out += ' ';
      out += NumberText(report.machine, variable.numbers.subspan((i + k) * size, size));
    }
    out += '\n';
  }
}

void AppendCharacterArray(const Report& report, const Variable& variable, std::string& out) {
  const std::size_t last = variable.dimensions.empty() || variable.dimensions.back() == 0
                               ? 0
                               : variable.dimensions.back();
  if (last == 0)
    return;
  for (std::size_t i = 0; i < variable.text.size(); i += last) {
    out += "    ";
    AppendVariableName(report, variable, out);
    if (variable.dimensions.size() > 1) {
      out += '(';
      AppendSubscripts(variable.dimensions, i, 1, out);
      out += ')';
    }
    out += " = ";
    AppendQuoted(report, variable.text.subspan(i, std::min(last, variable.text.size() - i)), out);
    out += '\n';
  }
}

void AppendVariable(const Report& report, const Variable& variable, std::string& out) {
  const Machine machine = report.machine;
  const std::size_t size = NumberSize(machine);
  out += "  ";
  AppendVariableName(report, variable, out);
  switch (variable.kind) {
    case VariableKind::kNumber:
      out += " = " + NumberText(machine, variable.numbers) + "\n";
      break;
    case VariableKind::kString:
      out += " = ";
      AppendQuoted(report, variable.text, out);
      out += '\n';
      break;
    case VariableKind::kNumberArray:
      out += "(" + Dimensions(variable.dimensions) + "), ";
      out += VariableKindWords(variable.kind);
      out += '\n';
      AppendNumberArray(report, variable, out);
      break;
    case VariableKind::kCharacterArray:
      out += "(" + Dimensions(variable.dimensions) + "), ";
      out += VariableKindWords(variable.kind);
      out += '\n';
      AppendCharacterArray(report, variable, out);
      break;
    case VariableKind::kForLoop:
      out += " = " + NumberText(machine, variable.numbers.subspan(0, size)) + ", FOR-NEXT limit " +
             NumberText(machine, variable.numbers.subspan(size, size));
      if (machine == Machine::kZx81)
        out += " step " + NumberText(machine, variable.numbers.subspan(2 * size, size));
      out += ", line " + std::to_string(variable.line) + "\n";
      break;
  }
}

void AppendVariables(const Report& report, Sink& sink) {
  std::string& out = sink.out;
  if (!report.variables) {
    out += "\nVariables: VARS lies outside the file\n";
    return;
  }
  const VariablesArea& area = *report.variables;
  out += "\nVariables: " + std::to_string(area.variables.size()) + ", " +
         std::to_string(area.address) + " to ";
  if (area.end_marker >= 0)
    out += std::to_string(area.end_marker);
  else
    out += report.parts.memory.EndName();
  out += '\n';
  for (const Variable& variable : area.variables) {
    AppendVariable(report, variable, out);
    sink.Check();
  }
}

void AppendScreen(const Report& report, std::string& out) {
  if (!report.screen) {
    out += "\nScreen: " + report.screen_note + "\n";
    return;
  }
  const Screen& screen = *report.screen;
  out += "\nScreen: ";
  out += screen.full ? "full" : "collapsed";
  out += " display file at " + std::to_string(screen.address) + ", " +
         Count(static_cast<std::size_t>(screen.rows_read), "row", "rows") + "\n";
  std::string rule;
  for (int i = 0; i < kScreenColumns; ++i)
    rule += "\u2500";
  out += "  \u250C" + rule + "\u2510\n";
  for (const std::vector<std::uint8_t>& row : screen.rows) {
    out += "  \u2502";
    AppendCodesText(report.machine, row, out);
    out.append(kScreenColumns - row.size(), ' ');
    out += "\u2502\n";
  }
  out += "  \u2514" + rule + "\u2518\n";
}

void AppendProblems(const Report& report, std::string& out) {
  if (report.problems.empty()) {
    out += "\nProblems: none\n";
    return;
  }
  out += "\nProblems: " + std::to_string(report.problems.size()) + "\n";
  for (const std::string& problem : report.problems)
    out += "  " + problem + "\n";
}

void Write(const Report& report, Sink& sink) {
  std::string& out = sink.out;
  AppendSummary(report, out);
  AppendSystemVariables(report, out);
  if (report.whole_block) {
    AppendBasic(report, sink);
    AppendHiddenNumbers(report, out);
    AppendMachineCode(report, sink);
    AppendVariables(report, sink);
    AppendScreen(report, out);
  }
  AppendProblems(report, out);
}

}  // namespace

void AppendTextReport(const Report& report, std::string& out) {
  // About what a report of a file takes, so the text grows in few steps.
  out.reserve(out.size() + 8 * report.parts.memory.size() + 8192);
  Sink sink{out};
  Write(report, sink);
}

void WriteTextReport(const Report& report, std::FILE* file) {
  std::string out;
  out.reserve(kSpillSize + 8192);
  Sink sink{out, file};
  Write(report, sink);
  std::fwrite(out.data(), 1, out.size(), file);
}

}  // namespace zxinspect

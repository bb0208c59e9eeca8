#include "zxinspect/text_report.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <memory>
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

// The room PutRight needs.
constexpr std::size_t kRightRoom = 24;

// Writes `value` right-aligned in `width` columns (wider values in full; a
// width of at most 4 more than 20 digits) at `at`; the end.
char* PutRight(char* at, unsigned long value, int width) {
  int count = 1;
  for (unsigned long rest = value / 10; rest != 0; rest /= 10)
    ++count;
  if (count < width) {
    std::memset(at, ' ', static_cast<std::size_t>(width - count));
    at += width - count;
  }
  char* digit = at + count;
  do {
    *--digit = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  return at + count;
}

// The room PutSubscripts needs for an array of `dimensions`.
std::size_t SubscriptsRoom(const std::vector<unsigned>& dimensions) {
  return 11 * dimensions.size();
}

// Writes the subscripts of element `index` of an array with `dimensions`,
// the last `drop` of them left out ("2,3"), at `at`; the end.
char* PutSubscripts(const std::vector<unsigned>& dimensions, std::size_t index, std::size_t drop,
                    char* at) {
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
      *at++ = ',';
    at = PutRight(at, subscripts[d] + 1UL, 0);
  }
  return at;
}

// The text as it is made: a buffer that grows, handed to `file` (when
// there is one) whenever it holds kSpillSize bytes or more at the end of a
// line, and then emptied. Text is written into Room(n), n bytes at the end
// that may be overwritten, and kept up to the end given to Keep.
class Out {
 public:
  explicit Out(std::FILE* file) : file_(file) { Grow(kSpillSize + 4096); }

  char* Room(std::size_t n) {
    if (capacity_ - size_ < n) [[unlikely]]
      Grow(n);
    return data_.get() + size_;
  }
  void Keep(const char* end) { size_ = static_cast<std::size_t>(end - data_.get()); }

  void Put(char c) {
    *Room(1) = c;
    ++size_;
  }
  void Put(std::string_view text) {
    std::memcpy(Room(text.size()), text.data(), text.size());
    size_ += text.size();
  }
  void Blanks(std::size_t n) {
    std::memset(Room(n), ' ', n);
    size_ += n;
  }
  // `value` in decimal.
  void Number(long long value) {
    char* at = Room(24);
    Keep(std::to_chars(at, at + 24, value).ptr);
  }
  // `value` right-aligned in `width` columns (wider values in full).
  void Right(unsigned long value, int width) { Keep(PutRight(Room(kRightRoom + 4), value, width)); }
  void Hex(std::uint8_t byte) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    char* at = Room(2);
    at[0] = kHex[byte >> 4];
    at[1] = kHex[byte & 15];
    size_ += 2;
  }
  // "N thing" or "N things".
  void Count(std::size_t n, std::string_view one, std::string_view many) {
    Number(static_cast<long long>(n));
    Put(' ');
    Put(n == 1 ? one : many);
  }
  void Codes(Machine machine, std::span<const std::uint8_t> codes) {
    Keep(PutCodesText(machine, codes, Room(CodesTextRoom(codes.size()))));
  }

  // Hands the text to the file when it holds kSpillSize bytes or more.
  void Check() {
    if (file_ != nullptr && size_ >= kSpillSize)
      Flush();
  }
  void Flush() {
    std::fwrite(data_.get(), 1, size_, file_);
    size_ = 0;
  }
  std::string_view text() const { return std::string_view(data_.get(), size_); }

 private:
  void Grow(std::size_t n) {
    const std::size_t capacity = std::max(2 * capacity_, size_ + n);
    std::unique_ptr<char[]> data = std::make_unique_for_overwrite<char[]>(capacity);
    if (size_ > 0)
      std::memcpy(data.get(), data_.get(), size_);
    data_ = std::move(data);
    capacity_ = capacity;
  }

  std::FILE* file_;
  std::unique_ptr<char[]> data_;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

std::string_view MachineName(Machine machine) {
  return machine == Machine::kZx81 ? "ZX81" : "ZX80";
}

void WriteSummary(const Report& report, Out& out) {
  out.Put(report.file);
  out.Put(": ");
  out.Put(MachineName(report.machine));
  out.Put(" program (.");
  out.Put(FormatName(report.format));
  out.Put("), ");
  out.Count(report.file_size, "byte", "bytes");
  out.Put('\n');
  if (report.format == FileFormat::kZx81P81) {
    out.Put("  name: ");
    out.Codes(report.machine, report.parts.name);
    out.Put(" (");
    out.Count(report.parts.name.size(), "byte", "bytes");
    out.Put(")\n");
  }
  const Memory& memory = report.parts.memory;
  out.Put("  image: ");
  out.Count(report.parts.image_size, "byte", "bytes");
  out.Put(" from ");
  out.Number(memory.base());
  if (!report.whole_block) {
    out.Put(", too short for the system variables\n");
    return;
  }
  const LengthCheck& length = report.length;
  out.Put("; E_LINE ");
  out.Number(report.key.E_LINE);
  if (length.out_of_range) {
    out.Put(" is out of range (below ");
    out.Number(memory.base());
    out.Put("): ");
  } else {
    out.Put(" makes ");
    out.Count(static_cast<std::size_t>(length.expected), "byte", "bytes");
    out.Put(": ");
  }
  switch (length.kind) {
    case LengthCheck::Kind::kExact:
      out.Put("the length matches, no trailer byte");
      break;
    case LengthCheck::Kind::kTrailer:
      out.Put("one trailer byte (0x");
      out.Hex(static_cast<std::uint8_t>(length.trailer));
      out.Put(")");
      break;
    case LengthCheck::Kind::kSurplus:
      out.Count(static_cast<std::size_t>(length.actual - length.expected), "byte", "bytes");
      out.Put(" surplus");
      break;
    case LengthCheck::Kind::kMissing:
      out.Count(static_cast<std::size_t>(length.expected - length.actual), "byte", "bytes");
      out.Put(" missing");
      break;
  }
  out.Put('\n');
  if (report.autorun) {
    out.Put("  autorun: line ");
    out.Number(report.autorun->number);
    out.Put(" (NXTLIN ");
    out.Number(report.autorun->address);
    out.Put("): the program runs itself once loaded\n");
  }
}

void WriteSystemVariables(const Report& report, Out& out) {
  out.Put("\nSystem variables\n");
  for (const SystemVariableValue& value : report.system_variables) {
    out.Right(static_cast<unsigned long>(value.variable->address), 7);
    out.Put("  ");
    out.Put(value.variable->name);
    if (value.variable->name.size() < 11)
      out.Blanks(11 - value.variable->name.size());
    if (!value.present) {
      out.Put("(not in the file)\n");
      continue;
    }
    switch (value.variable->shape) {
      case VariableShape::kByte:
      case VariableShape::kWord:
        out.Number(value.value);
        if (report.autorun && value.variable->name == "NXTLIN") {
          out.Put(" (line ");
          out.Number(report.autorun->number);
          out.Put(", run once loaded)");
        }
        break;
      case VariableShape::kPair:
        out.Number(value.value);
        out.Put(", ");
        out.Number(value.second);
        break;
      case VariableShape::kBlock:
        for (std::size_t i = 0; i < value.bytes.size(); ++i) {
          if (i > 0)
            out.Put(' ');
          out.Hex(value.bytes[i]);
        }
        break;
    }
    out.Put('\n');
  }
}

void WriteBasic(const Report& report, Out& out) {
  const BasicArea& basic = report.basic;
  out.Put("\nBASIC: ");
  out.Count(basic.lines.size(), "line", "lines");
  out.Put(", ");
  out.Number(basic.start);
  out.Put(" to ");
  out.Number(basic.end);
  out.Put('\n');
  for (const BasicLine& line : basic.lines) {
    // The number, a blank, the text and NEWLINE in one room.
    char* at = out.Room(kRightRoom + 1 + CodesTextRoom(line.body.size()) + 1);
    at = PutRight(at, line.number, 6);
    *at++ = ' ';
    at = PutLineText(report.machine, line.body, at);
    *at++ = '\n';
    out.Keep(at);
    out.Check();
  }
}

void WriteHiddenNumbers(const Report& report, Out& out) {
  if (report.machine != Machine::kZx81)
    return;
  const std::vector<HiddenNumber>& numbers = report.basic.hidden_numbers;
  out.Put("\nHidden numbers that differ from their digits: ");
  out.Number(static_cast<long long>(numbers.size()));
  out.Put('\n');
  for (const HiddenNumber& number : numbers) {
    out.Put("  line ");
    out.Number(number.line);
    out.Put(" at ");
    out.Number(number.address);
    out.Put(": ");
    if (number.text.empty())
      out.Put("(no digits)");
    else
      out.Codes(report.machine, number.text);
    out.Put(" holds ");
    out.Put(NumberText(report.machine, number.hidden));
    out.Put(" (");
    for (std::size_t i = 0; i < number.hidden.size(); ++i) {
      if (i > 0)
        out.Put(' ');
      out.Hex(number.hidden[i]);
    }
    out.Put(")\n");
  }
}

void WriteDump(Machine machine, long address, std::span<const std::uint8_t> bytes, Out& out) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  // A blank, then " XX" for each byte, padded to a whole row, and two
  // blanks.
  constexpr std::size_t kHexWidth = 1 + 3 * kDumpWidth + 2;
  for (std::size_t row = 0; row < bytes.size(); row += kDumpWidth) {
    const std::size_t count = std::min(kDumpWidth, bytes.size() - row);
    // The row in one room: the address, the bytes, their characters.
    char* at = out.Room(4 + kRightRoom + kHexWidth + CodesTextRoom(count) + 1);
    std::memcpy(at, "    ", 4);
    at = PutRight(at + 4, static_cast<unsigned long>(address) + row, 5);
    std::memset(at, ' ', kHexWidth);
    for (std::size_t i = 0; i < count; ++i) {
      at[3 * i + 2] = kHex[bytes[row + i] >> 4];
      at[3 * i + 3] = kHex[bytes[row + i] & 15];
    }
    at = PutCharactersText(machine, bytes.subspan(row, count), at + kHexWidth);
    *at++ = '\n';
    out.Keep(at);
    out.Check();
  }
}

void WriteMachineCode(const Report& report, Out& out) {
  const std::vector<MachineCode>& blocks = report.basic.machine_code;
  out.Put("\nMachine code in REM lines: ");
  out.Number(static_cast<long long>(blocks.size()));
  out.Put('\n');
  for (const MachineCode& block : blocks) {
    out.Put("  line ");
    out.Number(block.line);
    out.Put(", ");
    out.Count(block.bytes.size(), "byte", "bytes");
    out.Put(" from ");
    out.Number(block.address);
    out.Put(":\n");
    WriteDump(report.machine, block.address, block.bytes, out);
  }
}

// The name of a variable as shown: its letters and digits, and "$" for a
// string or an array of characters.
std::string VariableName(const Report& report, const Variable& variable) {
  std::string name;
  AppendNameText(report.machine, variable.name, name);
  if (variable.kind == VariableKind::kString || variable.kind == VariableKind::kCharacterArray)
    name += '$';
  return name;
}

void WriteQuoted(const Report& report, std::span<const std::uint8_t> text, Out& out) {
  out.Put('"');
  out.Codes(report.machine, text);
  out.Put('"');
}

void WriteDimensions(const std::vector<unsigned>& dimensions, Out& out) {
  for (std::size_t d = 0; d < dimensions.size(); ++d) {
    if (d > 0)
      out.Put(',');
    out.Number(dimensions[d]);
  }
}

// The rows of an array of numbers, each begun with the array's `name`.
void WriteNumberArray(const Report& report, const Variable& variable, std::string_view name,
                      Out& out) {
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
    out.Put("    ");
    out.Put(name);
    out.Put('(');
    if (variable.dimensions.size() > 1) {
      out.Keep(
          PutSubscripts(variable.dimensions, i, 1, out.Room(SubscriptsRoom(variable.dimensions))));
      out.Put(',');
    }
    const std::size_t first = i % last + (zx80 ? 0 : 1);
    out.Number(static_cast<long long>(first));
    if (n > 1) {
      out.Put("..");
      out.Number(static_cast<long long>(first + n - 1));
    }
    out.Put(") =");
    for (std::size_t k = 0; k < n; ++k) {
      out.Put(' ');
      out.Put(NumberText(report.machine, variable.numbers.subspan((i + k) * size, size)));
    }
    out.Put('\n');
    out.Check();
  }
}

// The rows of an array of characters, each begun with the array's `name`.
void WriteCharacterArray(const Report& report, const Variable& variable, std::string_view name,
                         Out& out) {
  const std::size_t last = variable.dimensions.empty() || variable.dimensions.back() == 0
                               ? 0
                               : variable.dimensions.back();
  if (last == 0)
    return;
  const bool subscripts = variable.dimensions.size() > 1;
  // The subscripts of the row but the last, counted up row by row (the
  // last one fastest), as 0-based values.
  std::vector<unsigned> outer(subscripts ? variable.dimensions.size() - 1 : 0, 0);
  for (std::size_t i = 0; i < variable.text.size(); i += last) {
    const std::span<const std::uint8_t> text =
        variable.text.subspan(i, std::min(last, variable.text.size() - i));
    // The row in one room: the name, its subscripts, the quoted text.
    char* at = out.Room(4 + name.size() + 2 + SubscriptsRoom(variable.dimensions) + 4 +
                        CodesTextRoom(text.size()) + 2);
    std::memcpy(at, "    ", 4);
    std::memcpy(at + 4, name.data(), name.size());
    at += 4 + name.size();
    if (subscripts) {
      *at++ = '(';
      for (std::size_t d = 0; d < outer.size(); ++d) {
        if (d > 0)
          *at++ = ',';
        at = PutRight(at, outer[d] + 1UL, 0);
      }
      *at++ = ')';
      // The next row: the rightmost subscript that has not reached its
      // dimension goes up, the ones to its right start again.
      for (std::size_t d = outer.size(); d-- > 0;) {
        const unsigned size = variable.dimensions[d] == 0 ? 1 : variable.dimensions[d];
        if (++outer[d] < size)
          break;
        outer[d] = 0;
      }
    }
    std::memcpy(at, " = \"", 4);
    at = PutCodesText(report.machine, text, at + 4);
    *at++ = '"';
    *at++ = '\n';
    out.Keep(at);
    out.Check();
  }
}

void WriteVariable(const Report& report, const Variable& variable, Out& out) {
  const Machine machine = report.machine;
  const std::size_t size = NumberSize(machine);
  const std::string name = VariableName(report, variable);
  out.Put("  ");
  out.Put(name);
  switch (variable.kind) {
    case VariableKind::kNumber:
      out.Put(" = ");
      out.Put(NumberText(machine, variable.numbers));
      out.Put('\n');
      break;
    case VariableKind::kString:
      out.Put(" = ");
      WriteQuoted(report, variable.text, out);
      out.Put('\n');
      break;
    case VariableKind::kNumberArray:
    case VariableKind::kCharacterArray:
      out.Put('(');
      WriteDimensions(variable.dimensions, out);
      out.Put("), ");
      out.Put(VariableKindWords(variable.kind));
      out.Put('\n');
      if (variable.kind == VariableKind::kNumberArray)
        WriteNumberArray(report, variable, name, out);
      else
        WriteCharacterArray(report, variable, name, out);
      break;
    case VariableKind::kForLoop:
      out.Put(" = ");
      out.Put(NumberText(machine, variable.numbers.subspan(0, size)));
      out.Put(", FOR-NEXT limit ");
      out.Put(NumberText(machine, variable.numbers.subspan(size, size)));
      if (machine == Machine::kZx81) {
        out.Put(" step ");
        out.Put(NumberText(machine, variable.numbers.subspan(2 * size, size)));
      }
      out.Put(", line ");
      out.Number(variable.line);
      out.Put('\n');
      break;
  }
}

void WriteVariables(const Report& report, Out& out) {
  if (!report.variables) {
    out.Put("\nVariables: VARS lies outside the file\n");
    return;
  }
  const VariablesArea& area = *report.variables;
  out.Put("\nVariables: ");
  out.Number(static_cast<long long>(area.variables.size()));
  out.Put(", ");
  out.Number(area.address);
  out.Put(" to ");
  if (area.end_marker >= 0)
    out.Number(area.end_marker);
  else
    out.Put(report.parts.memory.EndName());
  out.Put('\n');
  for (const Variable& variable : area.variables) {
    WriteVariable(report, variable, out);
    out.Check();
  }
}

void WriteScreen(const Report& report, Out& out) {
  if (!report.screen) {
    out.Put("\nScreen: ");
    out.Put(report.screen_note);
    out.Put('\n');
    return;
  }
  const Screen& screen = *report.screen;
  out.Put("\nScreen: ");
  out.Put(screen.full ? "full" : "collapsed");
  out.Put(" display file at ");
  out.Number(screen.address);
  out.Put(", ");
  out.Count(static_cast<std::size_t>(screen.rows_read), "row", "rows");
  out.Put('\n');
  // A line of the frame: `left`, kScreenColumns of U+2500 and `right`.
  const auto rule = [&](std::string_view left, std::string_view right) {
    out.Put("  ");
    out.Put(left);
    for (int i = 0; i < kScreenColumns; ++i)
      out.Put("\u2500");
    out.Put(right);
    out.Put('\n');
  };
  rule("\u250C", "\u2510");
  for (const std::vector<std::uint8_t>& row : screen.rows) {
    out.Put("  \u2502");
    out.Codes(report.machine, row);
    out.Blanks(kScreenColumns - row.size());
    out.Put("\u2502\n");
  }
  rule("\u2514", "\u2518");
}

void WriteProblems(const Report& report, Out& out) {
  if (report.problems.empty()) {
    out.Put("\nProblems: none\n");
    return;
  }
  out.Put("\nProblems: ");
  out.Number(static_cast<long long>(report.problems.size()));
  out.Put('\n');
  for (const std::string& problem : report.problems) {
    out.Put("  ");
    out.Put(problem);
    out.Put('\n');
    out.Check();
  }
}

void Write(const Report& report, Out& out) {
  WriteSummary(report, out);
  WriteSystemVariables(report, out);
  if (report.whole_block) {
    WriteBasic(report, out);
    WriteHiddenNumbers(report, out);
    WriteMachineCode(report, out);
    WriteVariables(report, out);
    WriteScreen(report, out);
  }
  WriteProblems(report, out);
}

}  // namespace

void AppendTextReport(const Report& report, std::string& out) {
  Out text(nullptr);
  Write(report, text);
  out += text.text();
}

void WriteTextReport(const Report& report, std::FILE* file) {
  Out text(file);
  Write(report, text);
  text.Flush();
}

}  // namespace zxinspect

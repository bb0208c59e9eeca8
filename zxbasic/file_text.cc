#include "zxbasic/file_text.h"

#include <algorithm>
#include <cstdio>
#include <variant>

#include "zx/program_file.h"
#include "zx80/system_variables.h"
#include "zx81/number.h"
#include "zx81/number_literal.h"
#include "zx81/program.h"
#include "zx81/saved_program.h"
#include "zx81/system_variables.h"
#include "zxbasic/text_form.h"
#include "zxbasic/zx80_text.h"

namespace {

// What sets the two machines' images apart.
struct MachineFacts {
  zx::Machine machine;
  unsigned base;     // the address of the image's first byte
  unsigned prog;     // the program area's first address
  unsigned vars_at;  // the addresses of VARS, E_LINE and (ZX81) D_FILE
  unsigned e_line_at;
  unsigned d_file_at;  // 0: no display file in the image (ZX80)
  unsigned run_room;   // ZXBASIC_RUN_ROOM, or 0
};
constexpr MachineFacts kZx81Facts{zx::Machine::kZx81, 16393, 16509, 16400, 16404, 16396,
                                  ZXBASIC_RUN_ROOM};
constexpr MachineFacts kZx80Facts{zx::Machine::kZx80, 16384, 16424, 16392, 16394, 0, 0};
const MachineFacts& FactsOf(zx::Machine machine) {
  return machine == zx::Machine::kZx80 ? kZx80Facts : kZx81Facts;
}
constexpr unsigned kAddressSpaceEnd = 65536;
constexpr std::uint8_t kVariablesEnd = 0x80;
constexpr std::size_t kBytesPerRow = 32;
constexpr int kScreenRows = 24;
constexpr std::size_t kScreenColumns = 32;
// Variable kinds: the top three bits of a variable's first byte.
constexpr unsigned kString = 2;
constexpr unsigned kNumber = 3;
constexpr unsigned kNumberArray = 4;
constexpr unsigned kLongNumber = 5;
constexpr unsigned kCharacterArray = 6;
constexpr unsigned kForLoop = 7;
constexpr std::uint8_t kFirstLetter = 38;
constexpr std::uint8_t kFirstDigitCode = 28;

unsigned Word(std::span<const std::uint8_t> bytes, std::size_t offset) {
  return bytes[offset] | (bytes[offset + 1] << 8);
}
void PutWord(std::uint8_t* at, unsigned value) {
  at[0] = static_cast<std::uint8_t>(value & 0xFF);
  at[1] = static_cast<std::uint8_t>((value >> 8) & 0xFF);
}

std::string HexBytes(std::span<const std::uint8_t> bytes) {
  std::string text;
  char byte[4];
  for (const std::uint8_t b : bytes) {
    std::snprintf(byte, sizeof byte, text.empty() ? "%02X" : " %02X", b);
    text += byte;
  }
  return text;
}

// "#NAME NN NN ..." rows of at most kBytesPerRow bytes.
void AppendByteRows(std::string& text, std::string_view directive,
                    std::span<const std::uint8_t> bytes, bool even_none = false) {
  for (std::size_t k = 0; k < bytes.size(); k += kBytesPerRow) {
    text += directive;
    text += ' ';
    text += HexBytes(bytes.subspan(k, std::min(kBytesPerRow, bytes.size() - k)));
    text += '\n';
  }
  if (bytes.empty() && (even_none || directive == "#image")) {
    text += directive;
    text += '\n';
  }
}

int HexValue(char c) {
  if (c >= '0' && c <= '9')
    return c - '0';
  if (c >= 'A' && c <= 'F')
    return c - 'A' + 10;
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  return -1;
}

// Bytes written "NN NN ..." (blanks between); false when the text is not.
bool ReadHexBytes(std::string_view text, std::vector<std::uint8_t>& out) {
  std::size_t k = 0;
  while (k < text.size()) {
    if (text[k] == ' ') {
      ++k;
      continue;
    }
    if (k + 1 >= text.size())
      return false;
    const int high = HexValue(text[k]);
    const int low = HexValue(text[k + 1]);
    if (high < 0 || low < 0 || (k + 2 < text.size() && text[k + 2] != ' '))
      return false;
    out.push_back(static_cast<std::uint8_t>(high * 16 + low));
    k += 2;
  }
  return true;
}

// A number as the text of a variable: as the ZX81 prints it, with its
// bytes behind when those digits would give others.
std::optional<zx81::Zx81Number> NumberFromText(std::string_view text, std::size_t& used);

std::string NumberText(const zx81::Zx81Number& number) {
  std::string text = zx81::FormatZx81Number(number);
  std::size_t used = 0;
  const auto back = NumberFromText(text, used);
  if (!back || *back != number || used != text.size()) {
    char hidden[24];
    std::snprintf(hidden, sizeof hidden, "\\[%02X %02X %02X %02X %02X]", number[0], number[1],
                  number[2], number[3], number[4]);
    text += hidden;
  }
  return text;
}

// Reads "[-]LITERAL[\[NN NN NN NN NN]]" from the start of `text`; `used`
// the characters read.
std::optional<zx81::Zx81Number> NumberFromText(std::string_view text, std::size_t& used) {
  std::size_t k = 0;
  const bool negative = !text.empty() && text[0] == '-';
  if (negative)
    ++k;
  const std::size_t length = zx81::NumberLiteralTextLength(text.substr(k));
  if (length == 0)
    return std::nullopt;
  auto value = zx81::NumberLiteralValue(text.substr(k, length));
  k += length;
  if (text.substr(k, 2) == "\\[") {
    const std::size_t close = text.find(']', k);
    std::vector<std::uint8_t> bytes;
    if (close == std::string_view::npos ||
        !ReadHexBytes(text.substr(k + 2, close - k - 2), bytes) ||
        bytes.size() != zx81::ZX81_NUMBER_LENGTH)
      return std::nullopt;
    zx81::Zx81Number given;
    std::copy(bytes.begin(), bytes.end(), given.begin());
    used = close + 1;
    return given;
  }
  if (!value)
    return std::nullopt;
  if (negative && (*value)[0] != 0)
    (*value)[1] ^= zx81::ZX81_NUMBER_SIGN_BIT;
  used = k;
  return value;
}

// The name of a system variable in the text: the machine's name, or for
// the unnamed bytes UNUSED_ADDRESS and DEBOUNCE.
struct SystemName {
  std::string name;
  const zx::SystemVariable* variable;  // nullptr: the two bytes at 16507
};

std::vector<SystemName> BuildSystemNames(zx::Machine machine) {
  std::vector<SystemName> built;
  const auto table =
      machine == zx::Machine::kZx80 ? zx80::SystemVariableTable() : zx81::SystemVariableTable();
  for (const zx::SystemVariable& variable : table) {
    std::string name(variable.name);
    if (!name.empty() && name[0] == '(') {
      name = name.substr(1, name.size() - 2);
      if (name == "unused")
        name = "UNUSED_" + std::to_string(variable.address);
      std::transform(name.begin(), name.end(), name.begin(),
                     [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; });
    }
    built.push_back({name, &variable});
  }
  if (machine == zx::Machine::kZx81)
    built.push_back({"UNUSED_16507", nullptr});
  return built;
}

const std::vector<SystemName>& SystemNames(zx::Machine machine) {
  static const std::vector<SystemName> zx81_names = BuildSystemNames(zx::Machine::kZx81);
  static const std::vector<SystemName> zx80_names = BuildSystemNames(zx::Machine::kZx80);
  return machine == zx::Machine::kZx80 ? zx80_names : zx81_names;
}

int NameAddress(const SystemName& name) {
  return name.variable ? name.variable->address : 16507;
}
int NameSize(const SystemName& name) {
  return name.variable ? name.variable->size : 2;
}
bool IsBlock(const SystemName& name) {
  return !name.variable || name.variable->shape == zx::VariableShape::kBlock;
}
bool IsPair(const SystemName& name) {
  return name.variable && name.variable->shape == zx::VariableShape::kPair;
}
// The variables that hold addresses in the program's areas: written
// relative to an area, so that they follow an edit.
bool IsPointer(zx::Machine machine, std::string_view name) {
  if (machine == zx::Machine::kZx80)
    return name == "P_PTR" || name == "D_FILE" || name == "DF_EA" || name == "DF_END" ||
           name == "X_PTR" || name == "DEST" || name == "CH_ADD";
  return name == "DF_CC" || name == "DEST" || name == "CH_ADD" || name == "X_PTR" ||
         name == "STKBOT" || name == "STKEND" || name == "NXTLIN" || name == "MEM";
}
// The layout: make sets these from the areas' sizes.
bool IsLayout(zx::Machine machine, std::string_view name) {
  return (machine == zx::Machine::kZx81 && name == "D_FILE") || name == "VARS" || name == "E_LINE";
}

// Where the areas begin.
struct Layout {
  unsigned d_file = 0;
  unsigned vars = 0;
  unsigned e_line = 0;
};

std::string PointerText(unsigned value, const Layout& layout, unsigned prog) {
  if (value >= layout.e_line)
    return "E_LINE+" + std::to_string(value - layout.e_line);
  if (value >= layout.vars)
    return "VARS+" + std::to_string(value - layout.vars);
  if (value >= layout.d_file)
    return "D_FILE+" + std::to_string(value - layout.d_file);
  if (value >= prog)
    return "PROG+" + std::to_string(value - prog);
  return std::to_string(value);
}

// The system variables make sets for the areas' sizes.
std::vector<std::uint8_t> FreshSystemVariables(zx::Machine machine, std::size_t program_size,
                                               const Layout& layout,
                                               std::optional<unsigned> autorun_address) {
  if (machine == zx::Machine::kZx80) {
    // As a ZX80 leaves them once a program is saved from the command line.
    std::vector<std::uint8_t> bytes(40, 0);
    bytes[0] = 0xFF;                                    // ERR_NR: no report
    bytes[1] = 0x88;                                    // FLAGS
    PutWord(&bytes[16386 - 16384], 0xFFFE);             // PPC: no line running
    PutWord(&bytes[16388 - 16384], layout.e_line + 1);  // P_PTR
    PutWord(&bytes[16392 - 16384], layout.vars);
    PutWord(&bytes[16394 - 16384], layout.e_line);
    PutWord(&bytes[16396 - 16384], layout.e_line + 2);  // D_FILE behind the edit line
    PutWord(&bytes[16398 - 16384], layout.e_line + 3);  // DF_EA
    PutWord(&bytes[16400 - 16384], layout.e_line + 3);  // DF_END
    bytes[16402 - 16384] = 2;                           // DF_SZ
    PutWord(&bytes[16410 - 16384], 0x07B0);             // T_ADDR
    bytes[16420 - 16384] = 0x21;                        // S_POSN: column 33,
    bytes[16421 - 16384] = 0x17;                        // line 23
    PutWord(&bytes[16422 - 16384], layout.e_line + 1);  // CH_ADD
    return bytes;
  }
  zx81::SavedProgram saved;
  saved.autorun_address = autorun_address;
  const auto block = zx81::SavedSystemVariables(program_size, saved);
  std::vector<std::uint8_t> bytes(block.begin(), block.end());
  constexpr unsigned kBase = 16393;
  PutWord(&bytes[16400 - kBase], layout.vars);
  PutWord(&bytes[16404 - kBase], layout.e_line);
  PutWord(&bytes[16406 - kBase], layout.e_line + zx81::kSavedEditLineSize - 1);
  PutWord(&bytes[16410 - kBase], layout.e_line + zx81::kSavedEditLineSize);
  PutWord(&bytes[16412 - kBase], layout.e_line + zx81::kSavedEditLineSize);
  return bytes;
}

// ----------------------------------------------------------------------
// Variables.

bool IsNameCharacter(std::uint8_t code) {
  return code >= kFirstDigitCode && code < kFirstLetter + 26;
}
char CodeLetter(std::uint8_t code) {
  if (code >= kFirstLetter)
    return static_cast<char>('A' + (code - kFirstLetter));
  return static_cast<char>('0' + (code - kFirstDigitCode));
}

// The text of the variable at the start of `area`, and its length; 0 when
// it is of no kind the ZX81 makes.
std::size_t VariableText(std::span<const std::uint8_t> area, std::string& text) {
  const std::uint8_t first = area[0];
  const unsigned kind = first >> 5;
  const unsigned low = first & 0x1F;
  if (low < 6)
    return 0;
  const char letter = static_cast<char>('A' + (low - 6));
  const std::size_t n = area.size();
  auto number_at = [&](std::size_t offset) {
    zx81::Zx81Number number;
    std::copy_n(area.begin() + static_cast<std::ptrdiff_t>(offset), 5, number.begin());
    return NumberText(number);
  };
  switch (kind) {
    case kNumber:
      if (n < 6)
        return 0;
      text = std::string(1, letter) + "=" + number_at(1);
      return 6;
    case kLongNumber: {
      std::string name(1, letter);
      std::size_t k = 1;
      for (;; ++k) {
        if (k >= n)
          return 0;
        const std::uint8_t code = area[k] & 0x7F;
        if (!IsNameCharacter(code))
          return 0;
        name += CodeLetter(code);
        if (area[k] & 0x80)
          break;
      }
      ++k;
      if (k + 5 > n)
        return 0;
      text = name + "=" + number_at(k);
      return k + 5;
    }
    case kForLoop:
      if (n < 18)
        return 0;
      text = "FOR " + std::string(1, letter) + "=" + number_at(1) + " TO " + number_at(6) +
             " STEP " + number_at(11) + " LINE " + std::to_string(Word(area, 16));
      return 18;
    case kString: {
      if (n < 3)
        return 0;
      const std::size_t length = Word(area, 1);
      if (3 + length > n)
        return 0;
      text = std::string(1, letter) + "$=\"" + ListCharacters(area.subspan(3, length), true) + "\"";
      return 3 + length;
    }
    case kNumberArray:
    case kCharacterArray: {
      if (n < 4)
        return 0;
      const std::size_t rest = Word(area, 1);
      if (3 + rest > n || rest < 1)
        return 0;
      const std::size_t dims = area[3];
      if (dims == 0 || 1 + 2 * dims > rest)
        return 0;
      std::size_t count = 1;
      std::string shape;
      for (std::size_t d = 0; d < dims; ++d) {
        const unsigned size = Word(area, 4 + 2 * d);
        if (size == 0)
          return 0;
        count *= size;
        if (count > 65536)
          return 0;
        shape += (d ? "," : "") + std::to_string(size);
      }
      const std::size_t element = kind == kNumberArray ? 5 : 1;
      if (1 + 2 * dims + count * element != rest)
        return 0;
      const std::size_t data = 4 + 2 * dims;
      if (kind == kNumberArray) {
        text = "DIM " + std::string(1, letter) + "(" + shape + ")=";
        for (std::size_t k = 0; k < count; ++k)
          text += (k ? "," : "") + number_at(data + 5 * k);
      } else {
        text = "DIM " + std::string(1, letter) + "$(" + shape + ")=\"" +
               ListCharacters(area.subspan(data, count), true) + "\"";
      }
      return 3 + rest;
    }
    default:
      return 0;
  }
}

// The bytes of a variable's text; a message when it is none.
std::variant<std::vector<std::uint8_t>, std::string> VariableBytes(std::string_view text) {
  std::vector<std::uint8_t> out;
  std::size_t k = 0;
  auto starts = [&](std::string_view word) {
    if (text.substr(k, word.size()) != word)
      return false;
    k += word.size();
    return true;
  };
  auto letter = [&]() -> int {
    if (k < text.size() && text[k] >= 'A' && text[k] <= 'Z')
      return text[k++] - 'A';
    return -1;
  };
  auto number = [&](std::vector<std::uint8_t>& into) {
    std::size_t used = 0;
    const auto value = NumberFromText(text.substr(k), used);
    if (!value)
      return false;
    into.insert(into.end(), value->begin(), value->end());
    k += used;
    return true;
  };
  auto word16 = [&](unsigned value) {
    out.push_back(static_cast<std::uint8_t>(value & 0xFF));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
  };
  auto unsigned_number = [&](unsigned& value) {
    const std::size_t start = k;
    value = 0;
    while (k < text.size() && text[k] >= '0' && text[k] <= '9' && value <= 65535)
      value = value * 10 + static_cast<unsigned>(text[k++] - '0');
    return k > start && value <= 65535;
  };
  auto quoted = [&](std::vector<std::uint8_t>& codes) -> std::optional<std::string> {
    if (k >= text.size() || text[k] != '"')
      return std::string("a double quote opens the characters");
    auto read = ReadCharacters(text, k + 1, true);
    if (auto* error = std::get_if<TextError>(&read))
      return error->message;
    codes = std::get<CharactersRead>(read).codes;
    k = std::get<CharactersRead>(read).end + 1;
    return std::nullopt;
  };
  const std::string kinds =
      "a variable is written NAME=NUMBER, NAME$=\"...\", DIM A(2)=1,2, DIM A$(2)=\"AB\" or "
      "FOR I=1 TO 9 STEP 1 LINE 10";
  if (starts("FOR ")) {
    const int l = letter();
    if (l < 0 || !starts("="))
      return kinds;
    out.push_back(static_cast<std::uint8_t>((kForLoop << 5) | static_cast<unsigned>(l + 6)));
    unsigned line = 0;
    if (!number(out) || !starts(" TO ") || !number(out) || !starts(" STEP ") || !number(out) ||
        !starts(" LINE ") || !unsigned_number(line))
      return kinds;
    word16(line);
  } else if (starts("DIM ")) {
    const int l = letter();
    if (l < 0)
      return kinds;
    const bool characters = starts("$");
    if (!starts("("))
      return kinds;
    std::vector<unsigned> dims;
    do {
      unsigned size = 0;
      if (!unsigned_number(size) || size == 0)
        return std::string("an array's sizes are numbers from 1 to 65535");
      dims.push_back(size);
    } while (starts(","));
    if (!starts(")=") || dims.size() > 255)
      return kinds;
    std::size_t count = 1;
    for (const unsigned size : dims) {
      count *= size;
      if (count > 65536)
        return std::string("this array is larger than the memory");
    }
    std::vector<std::uint8_t> data;
    if (characters) {
      if (auto error = quoted(data))
        return *error;
      if (data.size() != count)
        return "the array holds " + std::to_string(count) + " characters, not " +
               std::to_string(data.size());
    } else {
      for (std::size_t e = 0; e < count; ++e) {
        if ((e > 0 && !starts(",")) || !number(data))
          return "the array holds " + std::to_string(count) + " numbers, separated by commas";
      }
    }
    const std::size_t rest = 1 + 2 * dims.size() + data.size();
    if (rest > 65535)
      return std::string("this array is larger than the memory");
    out.push_back(static_cast<std::uint8_t>(((characters ? kCharacterArray : kNumberArray) << 5) |
                                            static_cast<unsigned>(l + 6)));
    word16(static_cast<unsigned>(rest));
    out.push_back(static_cast<std::uint8_t>(dims.size()));
    for (const unsigned size : dims)
      word16(size);
    out.insert(out.end(), data.begin(), data.end());
  } else {
    const int l = letter();
    if (l < 0)
      return kinds;
    if (starts("$=")) {
      std::vector<std::uint8_t> data;
      if (auto error = quoted(data))
        return *error;
      if (data.size() > 65535)
        return std::string("this string is longer than the memory");
      out.push_back(static_cast<std::uint8_t>((kString << 5) | static_cast<unsigned>(l + 6)));
      word16(static_cast<unsigned>(data.size()));
      out.insert(out.end(), data.begin(), data.end());
    } else {
      std::vector<std::uint8_t> rest_of_name;
      while (k < text.size() &&
             ((text[k] >= 'A' && text[k] <= 'Z') || (text[k] >= '0' && text[k] <= '9'))) {
        const char c = text[k++];
        rest_of_name.push_back(static_cast<std::uint8_t>(c >= 'A' ? kFirstLetter + (c - 'A')
                                                                  : kFirstDigitCode + (c - '0')));
      }
      if (!starts("="))
        return kinds;
      if (rest_of_name.empty()) {
        out.push_back(static_cast<std::uint8_t>((kNumber << 5) | static_cast<unsigned>(l + 6)));
      } else {
        out.push_back(static_cast<std::uint8_t>((kLongNumber << 5) | static_cast<unsigned>(l + 6)));
        rest_of_name.back() |= 0x80;
        out.insert(out.end(), rest_of_name.begin(), rest_of_name.end());
      }
      if (!number(out))
        return std::string("a number as the ZX81 prints it follows the =");
    }
  }
  if (k != text.size())
    return "the variable ends at column " + std::to_string(k + 1) + " (" + kinds + ")";
  return out;
}

// ----------------------------------------------------------------------
// The ZX80's variables: 16-bit integers, strings ended by the quote code.

constexpr std::uint8_t kZx80Quote = 1;

std::string Zx80Integer(std::span<const std::uint8_t> area, std::size_t offset) {
  const int value = static_cast<std::int16_t>(area[offset] | area[offset + 1] << 8);
  return std::to_string(value);
}

// The text of the ZX80 variable at the start of `area`, and its length; 0
// when it is of no kind the ZX80 makes.
std::size_t Zx80VariableText(std::span<const std::uint8_t> area, std::string& text) {
  const std::uint8_t first = area[0];
  const unsigned low = first & 0x1F;
  if (low < 6)
    return 0;
  const std::string letter(1, static_cast<char>('A' + (low - 6)));
  const std::size_t n = area.size();
  switch (first >> 5) {
    case 3:  // a number, one-letter name
      if (n < 3)
        return 0;
      text = letter + "=" + Zx80Integer(area, 1);
      return 3;
    case 2: {  // a number, longer name
      std::string name = letter;
      std::size_t k = 1;
      for (;; ++k) {
        if (k >= n)
          return 0;
        const std::uint8_t code = area[k] & 0x7F;
        if (!IsNameCharacter(code))
          return 0;
        name += CodeLetter(code);
        if (area[k] & 0x80)
          break;
      }
      ++k;
      if (k + 2 > n)
        return 0;
      text = name + "=" + Zx80Integer(area, k);
      return k + 2;
    }
    case 4: {  // a string, ended by the quote
      std::size_t end = 1;
      while (end < n && area[end] != kZx80Quote)
        ++end;
      if (end >= n)
        return 0;
      BasicLine quoted;
      quoted.body.reserve(end + 1);
      quoted.body.push_back(kZx80Quote);
      for (std::size_t c = 1; c < end; ++c)
        quoted.body.push_back(area[c]);
      quoted.body.push_back(kZx80Quote);
      text = letter + "$=" + ListZx80Line(quoted).substr(2);
      return end + 1;
    }
    case 5: {  // an array of numbers
      if (n < 2)
        return 0;
      const std::size_t elements = area[1] + 1u;
      if (2 + 2 * elements > n)
        return 0;
      text = "DIM " + letter + "(" + std::to_string(elements - 1) + ")=";
      for (std::size_t k = 0; k < elements; ++k)
        text += (k ? "," : "") + Zx80Integer(area, 2 + 2 * k);
      return 2 + 2 * elements;
    }
    case 7:  // a FOR loop: value, limit, line
      if (n < 7)
        return 0;
      text = "FOR " + letter + "=" + Zx80Integer(area, 1) + " TO " + Zx80Integer(area, 3) +
             " LINE " + std::to_string(Word(area, 5));
      return 7;
    default:
      return 0;
  }
}

// The bytes of a ZX80 variable's text; a message when it is none.
std::variant<std::vector<std::uint8_t>, std::string> Zx80VariableBytes(std::string_view text) {
  const std::string kinds =
      "a ZX80 variable is written NAME=NUMBER, NAME$=\"...\", DIM A(2)=1,2,3 or "
      "FOR I=1 TO 9 LINE 10";
  std::vector<std::uint8_t> out;
  std::size_t k = 0;
  auto starts = [&](std::string_view word) {
    if (text.substr(k, word.size()) != word)
      return false;
    k += word.size();
    return true;
  };
  auto letter = [&]() -> int {
    if (k < text.size() && text[k] >= 'A' && text[k] <= 'Z')
      return text[k++] - 'A';
    return -1;
  };
  auto integer = [&](bool is_signed) {
    const bool negative = is_signed && k < text.size() && text[k] == '-';
    if (negative)
      ++k;
    const std::size_t start = k;
    long value = 0;
    while (k < text.size() && text[k] >= '0' && text[k] <= '9' && value <= 65535)
      value = value * 10 + (text[k++] - '0');
    if (negative)
      value = -value;
    if (k == start || value > (is_signed ? 32767 : 65535) || value < -32768)
      return false;
    const auto bits = static_cast<unsigned>(value) & 0xFFFF;
    out.push_back(static_cast<std::uint8_t>(bits & 0xFF));
    out.push_back(static_cast<std::uint8_t>(bits >> 8));
    return true;
  };
  auto first = [&](unsigned kind, int l) {
    out.push_back(static_cast<std::uint8_t>((kind << 5) | static_cast<unsigned>(l + 6)));
  };
  if (starts("FOR ")) {
    const int l = letter();
    if (l < 0 || !starts("="))
      return kinds;
    first(7, l);
    if (!integer(true) || !starts(" TO ") || !integer(true) || !starts(" LINE ") || !integer(false))
      return kinds;
  } else if (starts("DIM ")) {
    const int l = letter();
    if (l < 0 || !starts("("))
      return kinds;
    first(5, l);
    unsigned highest = 0;
    const std::size_t start = k;
    while (k < text.size() && text[k] >= '0' && text[k] <= '9' && highest <= 255)
      highest = highest * 10 + static_cast<unsigned>(text[k++] - '0');
    if (k == start || highest > 255 || !starts(")="))
      return std::string("a ZX80 array's highest subscript is a number from 0 to 255");
    out.push_back(static_cast<std::uint8_t>(highest));
    for (unsigned e = 0; e <= highest; ++e) {
      if ((e > 0 && !starts(",")) || !integer(true))
        return "the array holds " + std::to_string(highest + 1) +
               " numbers from -32768 to 32767, separated by commas";
    }
  } else {
    const int l = letter();
    if (l < 0)
      return kinds;
    if (starts("$=")) {
      const auto read = ParseZx80Line("0 " + std::string(text.substr(k)));
      const auto* line = std::get_if<BasicLine>(&read);
      if (line == nullptr || line->body.size() < 2 || line->body.front() != kZx80Quote ||
          line->body.back() != kZx80Quote ||
          std::find(line->body.begin() + 1, line->body.end() - 1, kZx80Quote) !=
              line->body.end() - 1)
        return std::string(
            "a ZX80 string is written in double quotes, as the ZX80 lister "
            "writes a string in a line");
      first(4, l);
      out.insert(out.end(), line->body.begin() + 1, line->body.end());
      k = text.size();
    } else {
      std::vector<std::uint8_t> rest_of_name;
      while (k < text.size() &&
             ((text[k] >= 'A' && text[k] <= 'Z') || (text[k] >= '0' && text[k] <= '9'))) {
        const char c = text[k++];
        rest_of_name.push_back(static_cast<std::uint8_t>(c >= 'A' ? kFirstLetter + (c - 'A')
                                                                  : kFirstDigitCode + (c - '0')));
      }
      if (!starts("="))
        return kinds;
      if (rest_of_name.empty()) {
        first(3, l);
      } else {
        first(2, l);
        rest_of_name.back() |= 0x80;
        out.insert(out.end(), rest_of_name.begin(), rest_of_name.end());
      }
      if (!integer(true))
        return std::string("a ZX80 number is an integer from -32768 to 32767");
    }
  }
  if (k != text.size())
    return "the variable ends at column " + std::to_string(k + 1) + " (" + kinds + ")";
  return out;
}

// ----------------------------------------------------------------------
// Listing.

struct ListedImage {
  std::string text;
};

bool IsRegularScreen(std::span<const std::uint8_t> display, bool& full) {
  if (display.empty() || display[0] != zx81::ZX81_NEWLINE)
    return false;
  std::size_t k = 1;
  full = true;
  for (int row = 0; row < kScreenRows; ++row) {
    std::size_t length = 0;
    while (k < display.size() && display[k] != zx81::ZX81_NEWLINE) {
      ++k;
      ++length;
    }
    if (k >= display.size() || length > kScreenColumns)
      return false;
    full = full && length == kScreenColumns;
    ++k;
  }
  return k == display.size();
}

std::string ListImage(std::span<const std::uint8_t> image, const MachineFacts& facts) {
  std::string text;
  const std::size_t size = image.size();
  const unsigned kBase = facts.base;
  const unsigned kProg = facts.prog;
  const bool zx80 = facts.machine == zx::Machine::kZx80;
  if (size < kProg - kBase) {
    AppendByteRows(text, "#image", image);
    return text;
  }
  Layout layout;
  layout.vars = Word(image, facts.vars_at - kBase);
  layout.e_line = Word(image, facts.e_line_at - kBase);
  layout.d_file = zx80 ? layout.vars : Word(image, facts.d_file_at - kBase);
  const std::size_t end = kBase + size;
  if (!(kProg <= layout.d_file && layout.d_file <= layout.vars && layout.vars <= layout.e_line &&
        layout.e_line <= end)) {
    AppendByteRows(text, "#image", image);
    return text;
  }
  if (layout.e_line + facts.run_room > ZXBASIC_16K_END) {
    unsigned memory_end = ZXBASIC_16K_END;
    while (memory_end < kAddressSpaceEnd && layout.e_line + facts.run_room > memory_end)
      memory_end += 16384;
    text += "#memory-end " + std::to_string(memory_end) + "\n";
    if (layout.e_line + facts.run_room > memory_end)
      text += "#allow-full\n";
  }
  // The program area.
  const auto program = image.subspan(kProg - kBase, layout.d_file - kProg);
  std::vector<std::pair<std::uint16_t, std::size_t>> starts;
  std::string lines;
  std::size_t offset = 0;
  while (zx80 && offset < program.size()) {
    if (program.size() - offset < 2)
      break;
    std::size_t k = offset + 2;
    while (k < program.size() && program[k] != 118)
      k += program[k] == 126 ? 4 : 1;
    if (k >= program.size())
      break;
    BasicLine line{
        static_cast<std::uint16_t>(program[offset] << 8 | program[offset + 1]),
        std::vector<std::uint8_t>(program.begin() + static_cast<std::ptrdiff_t>(offset + 2),
                                  program.begin() + static_cast<std::ptrdiff_t>(k))};
    lines += ListZx80Line(line) + "\n";
    starts.emplace_back(line.number, offset);
    offset = k + 1;
  }
  while (!zx80 && offset < program.size()) {
    if (program.size() - offset < zx81::ZX81_LINE_HEADER_SIZE)
      break;
    const zx81::Zx81LineHeader header = zx81::ReadZx81LineHeader(&program[offset]);
    const std::size_t next = offset + zx81::ZX81_LINE_HEADER_SIZE + header.length;
    if (header.length == 0 || next > program.size() || program[next - 1] != zx81::ZX81_NEWLINE)
      break;
    const auto body = program.subspan(offset + zx81::ZX81_LINE_HEADER_SIZE, header.length - 1);
    BasicLine line{header.number, std::vector<std::uint8_t>(body.begin(), body.end())};
    const std::string listed = ListBasicLine(line);
    auto reads_back = [&](const std::string& candidate) {
      const auto typed = ReadTypedLine(candidate);
      return std::holds_alternative<BasicLine>(typed) && std::get<BasicLine>(typed) == line;
    };
    if (reads_back(listed)) {
      lines += listed + "\n";
    } else if (const std::string escaped = ListTypedBasicLine(line); reads_back(escaped)) {
      lines += escaped + "\n";
    } else {
      lines += "#line " + listed + "\n";
    }
    starts.emplace_back(header.number, offset);
    offset = next;
  }
  text += lines;
  AppendByteRows(text, "#program-bytes", program.subspan(offset));

  // The autorun line and the system variables.
  const unsigned nxtlin = zx80 ? 0 : Word(image, 16425 - kBase);
  std::optional<unsigned> autorun_address;
  std::optional<std::uint16_t> autorun;
  for (const auto& [number, start] : starts) {
    if (kProg + start == nxtlin) {
      const std::uint16_t wanted = number;
      const auto first = std::find_if(starts.begin(), starts.end(),
                                      [&](const auto& s) { return s.first == wanted; });
      if (first->second == start) {
        autorun = number;
        autorun_address = nxtlin;
      }
      break;
    }
  }
  if (autorun)
    text += "#autorun " + std::to_string(*autorun) + "\n";
  const auto fresh = FreshSystemVariables(facts.machine, program.size(), layout, autorun_address);
  for (const SystemName& name : SystemNames(facts.machine)) {
    const std::size_t at = static_cast<std::size_t>(NameAddress(name)) - kBase;
    const std::size_t bytes = static_cast<std::size_t>(NameSize(name));
    if (std::equal(image.begin() + static_cast<std::ptrdiff_t>(at),
                   image.begin() + static_cast<std::ptrdiff_t>(at + bytes),
                   fresh.begin() + static_cast<std::ptrdiff_t>(at)))
      continue;
    std::string value;
    if (IsBlock(name))
      value = HexBytes(image.subspan(at, bytes));
    else if (IsPair(name))
      value = std::to_string(image[at]) + "," + std::to_string(image[at + 1]);
    else if (bytes == 1)
      value = std::to_string(image[at]);
    else if (IsPointer(facts.machine, name.name))
      value = PointerText(Word(image, at), layout, kProg);
    else
      value = std::to_string(Word(image, at));
    text += "#system " + name.name + "=" + value + "\n";
  }
  // The display file.
  const auto display = image.subspan(layout.d_file - kBase, layout.vars - layout.d_file);
  const bool collapsed_empty = display.size() == zx81::kCollapsedDisplaySize &&
                               std::all_of(display.begin(), display.end(),
                                           [](std::uint8_t c) { return c == zx81::ZX81_NEWLINE; });
  bool full = false;
  if (collapsed_empty || zx80) {
  } else if (IsRegularScreen(display, full)) {
    text += full ? "#screen full\n" : "#screen collapsed\n";
    std::size_t k = 1;
    for (int row = 0; row < kScreenRows; ++row) {
      std::size_t stop = k;
      while (display[stop] != zx81::ZX81_NEWLINE)
        ++stop;
      text += "|" + ListCharacters(display.subspan(k, stop - k), false) + "|\n";
      k = stop + 1;
    }
  } else {
    AppendByteRows(text, "#display-bytes", display, true);
  }

  // The variables.
  const auto area = image.subspan(layout.vars - kBase, layout.e_line - layout.vars);
  std::size_t at = 0;
  std::string variables;
  while (at < area.size() && area[at] != kVariablesEnd) {
    std::string line;
    const std::size_t length =
        zx80 ? Zx80VariableText(area.subspan(at), line) : VariableText(area.subspan(at), line);
    if (length == 0)
      break;
    const auto back = zx80 ? Zx80VariableBytes(line) : VariableBytes(line);
    const auto* bytes = std::get_if<std::vector<std::uint8_t>>(&back);
    if (bytes == nullptr ||
        !std::equal(bytes->begin(), bytes->end(), area.begin() + static_cast<std::ptrdiff_t>(at),
                    area.begin() + static_cast<std::ptrdiff_t>(at + length)) ||
        bytes->size() != length)
      break;
    variables += line + "\n";
    at += length;
  }
  const bool ends_regularly = at + 1 == area.size() && area[at] == kVariablesEnd;
  if (!variables.empty() || !ends_regularly) {
    text += "#variables\n" + variables;
    if (!ends_regularly)
      AppendByteRows(text, "#variables-bytes", area.subspan(at));
    if (area.empty() || (!ends_regularly && at == area.size()))
      text += "#variables-bytes\n";
  }
  AppendByteRows(text, "#after", image.subspan(layout.e_line - kBase));
  return text;
}

}  // namespace

std::string ListImageText(std::span<const std::uint8_t> image, zx::Machine machine) {
  std::string text = ListImage(image, FactsOf(machine));
  // What cannot be given back exactly is given as its bytes.
  ImageMaker maker(machine, false, std::nullopt);
  std::size_t number = 0;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    maker.AddLine(++number, std::string_view(text).substr(start, end - start));
    start = end + 1;
  }
  const auto made = maker.Finish();
  if (!made || !std::equal(made->begin(), made->end(), image.begin(), image.end())) {
    text.clear();
    AppendByteRows(text, "#image", image);
  }
  return text;
}

// ----------------------------------------------------------------------
// Making.

ImageMaker::ImageMaker(zx::Machine machine, bool allow_full, std::optional<std::uint16_t> autorun)
    : machine_(machine), allow_full_(allow_full), autorun_option_(autorun) {}

void ImageMaker::Fail(std::size_t line, std::size_t column, std::string message) {
  ++error_count_;
  if (errors_.size() < kKept)
    errors_.push_back({line, column, std::move(message)});
}

bool ImageMaker::CheckRoom(std::size_t number) {
  const MachineFacts& facts = FactsOf(machine_);
  const std::size_t display = facts.d_file_at == 0 ? display_.size()
                              : display_given_     ? display_.size()
                                                   : zx81::kCollapsedDisplaySize;
  const std::size_t variables = variables_.size() + (variables_raw_ ? 0 : 1);
  const std::size_t e_line = facts.prog + program_.size() + display + variables;
  const std::size_t limit = allow_full_ ? kAddressSpaceEnd : memory_end_ - facts.run_room;
  if (e_line <= limit)
    return true;
  const std::size_t over = e_line - limit;
  if (allow_full_ || memory_end_ >= kAddressSpaceEnd)
    Fail(number, 1,
         "the program no longer fits the ZX81's 64K of addresses here (" + std::to_string(over) +
             " bytes over); nothing after this line was read");
  else
    Fail(number, 1,
         "the program no longer leaves the room it needs to load and run here: E_LINE would be " +
             std::to_string(e_line) + ", " + std::to_string(over) + " bytes above " +
             std::to_string(limit) + " (memory ends at " + std::to_string(memory_end_) +
             "; the edit line, the ROM's free-memory test and the machine stack need the " +
             std::to_string(facts.run_room) +
             " bytes below; --allow-full makes it anyway); nothing after this line was read");
  stopped_ = true;
  return false;
}

bool ImageMaker::AddLine(std::size_t number, std::string_view text) {
  if (stopped_)
    return false;
  if (image_ && !(text.substr(0, 6) == "#image")) {
    Fail(number, 1, "#image gives all of the file's bytes: nothing else may stand beside it");
    return true;
  }
  if (text.empty()) {
    Fail(number, 1, "an empty line: every line begins with its line number or with #");
    return true;
  }
  if (text[0] == '#') {
    Directive(number, text);
    return CheckRoom(number);
  }
  if (section_ == Section::kScreen) {
    ScreenRow(number, text);
    return true;
  }
  if (section_ == Section::kVariables && !(text[0] >= '0' && text[0] <= '9')) {
    VariableLine(number, text);
    return CheckRoom(number);
  }
  const bool zx80 = machine_ == zx::Machine::kZx80;
  const auto read = zx80 ? ParseZx80Line(text) : ReadTypedLine(text);
  if (const auto* error = std::get_if<TextError>(&read)) {
    Fail(number, error->column, error->message);
    return true;
  }
  const BasicLine& line = std::get<BasicLine>(read);
  line_starts_.emplace_back(line.number, program_.size());
  if (zx80) {
    program_.push_back(static_cast<std::uint8_t>(line.number >> 8));
    program_.push_back(static_cast<std::uint8_t>(line.number & 0xFF));
    program_.insert(program_.end(), line.body.begin(), line.body.end());
    program_.push_back(118);
    return CheckRoom(number);
  }
  const std::size_t length = line.body.size() + 1;
  program_.push_back(static_cast<std::uint8_t>(line.number >> 8));
  program_.push_back(static_cast<std::uint8_t>(line.number & 0xFF));
  program_.push_back(static_cast<std::uint8_t>(length & 0xFF));
  program_.push_back(static_cast<std::uint8_t>((length >> 8) & 0xFF));
  program_.insert(program_.end(), line.body.begin(), line.body.end());
  program_.push_back(zx81::ZX81_NEWLINE);
  return CheckRoom(number);
}

void ImageMaker::ScreenRow(std::size_t number, std::string_view text) {
  if (text[0] != '|') {
    Fail(number, 1, "a screen row is written |...| (24 rows follow #screen)");
    return;
  }
  const auto read = ReadCharacters(text, 1, false);
  if (const auto* error = std::get_if<TextError>(&read)) {
    Fail(number, error->column, error->message);
    return;
  }
  const CharactersRead& row = std::get<CharactersRead>(read);
  if (row.end + 1 != text.size()) {
    Fail(number, row.end + 2, "nothing follows a screen row's closing |");
    return;
  }
  if (row.codes.size() > kScreenColumns ||
      std::find(row.codes.begin(), row.codes.end(), zx81::ZX81_NEWLINE) != row.codes.end()) {
    Fail(number, 1, "a screen row holds at most 32 characters, and no NEWLINE code");
    return;
  }
  display_.insert(display_.end(), row.codes.begin(), row.codes.end());
  if (screen_full_)
    display_.insert(display_.end(), kScreenColumns - row.codes.size(), 0);
  display_.push_back(zx81::ZX81_NEWLINE);
  if (++screen_rows_ == kScreenRows)
    section_ = Section::kProgram;
}

void ImageMaker::VariableLine(std::size_t number, std::string_view text) {
  if (variables_raw_) {
    Fail(number, 1, "no variable follows #variables-bytes");
    return;
  }
  auto bytes = machine_ == zx::Machine::kZx80 ? Zx80VariableBytes(text) : VariableBytes(text);
  if (const auto* error = std::get_if<std::string>(&bytes)) {
    Fail(number, 1, *error);
    return;
  }
  const auto& got = std::get<std::vector<std::uint8_t>>(bytes);
  variables_.insert(variables_.end(), got.begin(), got.end());
}

void ImageMaker::Directive(std::size_t number, std::string_view text) {
  const std::size_t blank = text.find(' ');
  const std::string_view name = text.substr(0, blank);
  const std::string_view rest = blank == std::string_view::npos ? "" : text.substr(blank + 1);
  auto bytes_of = [&](std::vector<std::uint8_t>& into) {
    if (!ReadHexBytes(rest, into))
      Fail(number, blank + 2, std::string(name) + " is followed by bytes in hexadecimal, as 0B 3F");
  };
  if (section_ == Section::kScreen) {
    Fail(number, 1,
         "the screen has 24 rows |...|; this is row " + std::to_string(screen_rows_ + 1));
    section_ = Section::kProgram;
  }
  const bool zx80 = machine_ == zx::Machine::kZx80;
  if (name == "#notation") {
    if (rest != "zxbasic")
      Fail(number, blank + 2,
           "#notation names zxbasic's own text only (a text of another notation is named with "
           "--notation)");
    return;
  }
  if (name == "#machine") {
    if (rest != "zx80" && rest != "zx81")
      Fail(number, blank + 2, "#machine is zx81 or zx80");
    else if ((rest == "zx80") != zx80)
      Fail(number, blank + 2,
           zx80 ? "this text is a ZX81 program's, not a ZX80 one's"
                : "this text is a ZX80 program's (#machine zx80): make it as a .o file or with "
                  "--machine zx80");
    return;
  }
  if (zx80 && (name == "#line" || name == "#screen" || name == "#display-bytes" ||
               name == "#autorun" || name == "#name" || name == "#name-bytes")) {
    Fail(number, 1, std::string(name) + " has no place in a ZX80 program's text");
    return;
  }
  if (name == "#line") {
    const auto read = ParseBasicLine(rest);
    if (const auto* error = std::get_if<TextError>(&read)) {
      Fail(number, error->column + 6, error->message);
      return;
    }
    const BasicLine& line = std::get<BasicLine>(read);
    line_starts_.emplace_back(line.number, program_.size());
    const std::size_t length = line.body.size() + 1;
    program_.push_back(static_cast<std::uint8_t>(line.number >> 8));
    program_.push_back(static_cast<std::uint8_t>(line.number & 0xFF));
    program_.push_back(static_cast<std::uint8_t>(length & 0xFF));
    program_.push_back(static_cast<std::uint8_t>((length >> 8) & 0xFF));
    program_.insert(program_.end(), line.body.begin(), line.body.end());
    program_.push_back(zx81::ZX81_NEWLINE);
  } else if (name == "#name" || name == "#name-bytes") {
    std::vector<std::uint8_t> codes;
    if (name == "#name") {
      const auto made = zx::Zx81NameFromText(rest);
      if (!made) {
        Fail(number, blank + 2, "this name cannot be written in ZX81 characters");
        return;
      }
      codes = *made;
    } else {
      bytes_of(codes);
    }
    name_ = codes;
  } else if (name == "#program-bytes") {
    bytes_of(program_);
  } else if (name == "#autorun") {
    unsigned value = 0;
    std::size_t k = 0;
    while (k < rest.size() && rest[k] >= '0' && rest[k] <= '9' && value <= 65535)
      value = value * 10 + static_cast<unsigned>(rest[k++] - '0');
    if (k == 0 || k != rest.size() || value > 65535) {
      Fail(number, blank + 2, "#autorun is followed by a line number");
      return;
    }
    autorun_ = static_cast<std::uint16_t>(value);
    autorun_line_ = number;
  } else if (name == "#system") {
    const std::size_t equals = rest.find('=');
    if (equals == std::string_view::npos) {
      Fail(number, blank + 2, "#system is followed by NAME=VALUE");
      return;
    }
    settings_.push_back(
        {number, std::string(rest.substr(0, equals)), std::string(rest.substr(equals + 1))});
  } else if (name == "#memory-end") {
    if (rest == "32768" || rest == "49152" || rest == "65536")
      memory_end_ = static_cast<unsigned>(std::stoul(std::string(rest)));
    else
      Fail(number, blank + 2, "#memory-end is 32768 (16K), 49152 (32K) or 65536");
  } else if (name == "#allow-full") {
    allow_full_ = true;
  } else if (name == "#screen") {
    if (display_given_) {
      Fail(number, 1, "the display file is given twice");
      return;
    }
    if (rest != "full" && rest != "collapsed") {
      Fail(number, blank + 2, "#screen is followed by full or collapsed");
      return;
    }
    display_given_ = true;
    screen_full_ = rest == "full";
    display_.push_back(zx81::ZX81_NEWLINE);
    section_ = Section::kScreen;
    screen_line_ = number;
  } else if (name == "#display-bytes") {
    display_given_ = true;
    bytes_of(display_);
  } else if (name == "#variables") {
    section_ = Section::kVariables;
  } else if (name == "#variables-bytes") {
    variables_raw_ = true;
    bytes_of(variables_);
  } else if (name == "#after") {
    bytes_of(after_);
  } else if (name == "#image") {
    if (!image_) {
      if (!program_.empty() || display_given_ || !variables_.empty() || !settings_.empty() ||
          autorun_) {
        Fail(number, 1, "#image gives all of the file's bytes: nothing else may stand beside it");
        return;
      }
      image_.emplace();
    }
    bytes_of(*image_);
  } else {
    Fail(number, 1,
         "unknown directive " + std::string(name) +
             " (the directives are #line, #program-bytes, #autorun, #system, #memory-end, "
             "#allow-full, #screen, #display-bytes, #variables, #variables-bytes, #after, #image)");
  }
}

std::optional<std::vector<std::uint8_t>> ImageMaker::Finish() {
  if (section_ == Section::kScreen)
    Fail(screen_line_, 1,
         "the screen has 24 rows |...|; only " + std::to_string(screen_rows_) + " follow");
  if (image_ && error_count_ == 0)
    return image_;
  const MachineFacts& facts = FactsOf(machine_);
  const unsigned kBase = facts.base;
  const unsigned kProg = facts.prog;
  const bool zx80 = machine_ == zx::Machine::kZx80;
  if (!display_given_ && !zx80)
    display_.assign(zx81::kCollapsedDisplaySize, zx81::ZX81_NEWLINE);
  if (!variables_raw_)
    variables_.push_back(kVariablesEnd);
  Layout layout;
  layout.d_file = static_cast<unsigned>(kProg + program_.size());
  layout.vars = static_cast<unsigned>(layout.d_file + display_.size());
  layout.e_line = static_cast<unsigned>(layout.vars + variables_.size());
  const std::optional<std::uint16_t> autorun = autorun_option_ ? autorun_option_ : autorun_;
  std::optional<unsigned> autorun_address;
  if (autorun && zx80) {
    Fail(autorun_option_ ? 0 : autorun_line_, 0,
         "a ZX80 program cannot be made to run once loaded (the ZX80 keeps no line to go on at)");
  } else if (autorun) {
    for (const auto& [line_number, start] : line_starts_) {
      if (line_number == *autorun) {
        autorun_address = static_cast<unsigned>(kProg + start);
        break;
      }
    }
    if (!autorun_address)
      Fail(autorun_option_ ? 0 : autorun_line_, 0,
           "there is no line " + std::to_string(*autorun) + " to start at");
  }
  auto sysvars = FreshSystemVariables(machine_, program_.size(), layout, autorun_address);
  for (const Setting& setting : settings_) {
    const auto& names = SystemNames(machine_);
    const auto found = std::find_if(names.begin(), names.end(),
                                    [&](const SystemName& n) { return n.name == setting.name; });
    if (found == names.end()) {
      Fail(setting.line, 9, "no system variable is called " + setting.name);
      continue;
    }
    if (IsLayout(machine_, setting.name)) {
      Fail(setting.line, 9, setting.name + " is set by make from the sizes of the program's areas");
      continue;
    }
    const std::size_t at = static_cast<std::size_t>(NameAddress(*found)) - kBase;
    const std::size_t size = static_cast<std::size_t>(NameSize(*found));
    const std::string& value = setting.value;
    const std::size_t column = 10 + setting.name.size();
    if (IsBlock(*found)) {
      std::vector<std::uint8_t> bytes;
      if (!ReadHexBytes(value, bytes) || bytes.size() != size) {
        Fail(setting.line, column,
             setting.name + " holds " + std::to_string(size) + " bytes, in hexadecimal");
        continue;
      }
      std::copy(bytes.begin(), bytes.end(), sysvars.begin() + static_cast<std::ptrdiff_t>(at));
      continue;
    }
    auto decimal = [](std::string_view digits, unsigned& out) {
      out = 0;
      if (digits.empty() || digits.size() > 5)
        return false;
      for (const char c : digits) {
        if (c < '0' || c > '9')
          return false;
        out = out * 10 + static_cast<unsigned>(c - '0');
      }
      return true;
    };
    if (IsPair(*found)) {
      const std::size_t comma = value.find(',');
      unsigned first = 0;
      unsigned second = 0;
      if (comma == std::string::npos || !decimal(std::string_view(value).substr(0, comma), first) ||
          !decimal(std::string_view(value).substr(comma + 1), second) || first > 255 ||
          second > 255) {
        Fail(setting.line, column, setting.name + " holds two numbers from 0 to 255, as 33,24");
        continue;
      }
      sysvars[at] = static_cast<std::uint8_t>(first);
      sysvars[at + 1] = static_cast<std::uint8_t>(second);
      continue;
    }
    unsigned base = 0;
    std::string_view digits = value;
    const std::pair<std::string_view, unsigned> bases[] = {{"E_LINE+", layout.e_line},
                                                           {"VARS+", layout.vars},
                                                           {"D_FILE+", layout.d_file},
                                                           {"PROG+", kProg}};
    for (const auto& [prefix, address] : bases) {
      if (digits.substr(0, prefix.size()) == prefix) {
        base = address;
        digits.remove_prefix(prefix.size());
        break;
      }
    }
    unsigned number = 0;
    const unsigned largest = size == 1 ? 255 : 65535;
    if (!decimal(digits, number) || base + number > largest) {
      Fail(setting.line, column,
           setting.name + " holds a number from 0 to " + std::to_string(largest) +
               (size == 2 ? " (an address may be written D_FILE+K, VARS+K, E_LINE+K or PROG+K)"
                          : ""));
      continue;
    }
    if (size == 1)
      sysvars[at] = static_cast<std::uint8_t>(number);
    else
      PutWord(&sysvars[at], base + number);
  }
  if (error_count_ > 0)
    return std::nullopt;
  if (layout.e_line + ZXBASIC_RUN_ROOM > memory_end_)
    warnings_.push_back("the program leaves less room than it needs to load and run: E_LINE is " +
                        std::to_string(layout.e_line) + ", " +
                        std::to_string(layout.e_line + ZXBASIC_RUN_ROOM - memory_end_) +
                        " bytes above " + std::to_string(memory_end_ - ZXBASIC_RUN_ROOM));
  std::vector<std::uint8_t> image(sysvars.begin(), sysvars.end());
  image.insert(image.end(), program_.begin(), program_.end());
  image.insert(image.end(), display_.begin(), display_.end());
  image.insert(image.end(), variables_.begin(), variables_.end());
  image.insert(image.end(), after_.begin(), after_.end());
  return image;
}

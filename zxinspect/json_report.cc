#include "zxinspect/json_report.h"

#include "zxinspect/json.h"
#include "zxinspect/numbers.h"
#include "zxinspect/text.h"

namespace zxinspect {
namespace {

// Two lower-case digits a byte, high half first, so 0x0B gives "0b" and leading zeros are kept.
std::string Hex(std::span<const std::uint8_t> bytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string text;
  text.reserve(bytes.size() * 2);
  for (const std::uint8_t byte : bytes) {
    text += kHex[byte >> 4];
    text += kHex[byte & 15];
  }
  return text;
}

std::string CodesText(Machine machine, std::span<const std::uint8_t> codes) {
  std::string text;
  AppendCodesText(machine, codes, text);
  return text;
}

const char* LengthStatus(LengthCheck::Kind kind) {
  switch (kind) {
    case LengthCheck::Kind::kExact:
      return "exact";
    case LengthCheck::Kind::kTrailer:
      return "trailer";
    case LengthCheck::Kind::kSurplus:
      return "surplus";
    case LengthCheck::Kind::kMissing:
      return "missing";
  }
  // Reached only when the kind matches none of the cases; the function then still returns a valid
  // string.
  return "";
}

class Writer {
 public:
  // Keeps a reference to the report, which has to outlive the writer. Output is added after
  // whatever `out` already holds.
  Writer(const Report& report, std::string& out) : report_(report), json_(out) {}

  void Write() {
    json_.BeginObject();
    Summary();
    SystemVariables();
    if (report_.whole_block) {
      Basic();
      Variables();
      ScreenPart();
      json_.Key("screen_note");
      if (report_.screen)
        json_.Null();
      else
        json_.String(report_.screen_note);
    } else {
      // These are the keys that Basic, Variables and ScreenPart write, plus the note. A script
      // thus finds the same top-level members in either case; a key added to one branch belongs in
      // the other too.
      for (const char* key :
           {"basic", "hidden_numbers", "machine_code", "variables", "screen", "screen_note"}) {
        json_.Key(key);
        json_.Null();
      }
    }
    json_.Key("problems");
    json_.BeginArray();
    for (const std::string& problem : report_.problems)
      json_.String(problem);
    json_.EndArray();
    json_.EndObject();
  }

 private:
  void Member(const char* key, long long value) {
    json_.Key(key);
    json_.Integer(value);
  }
  void Member(const char* key, std::string_view value) {
    json_.Key(key);
    json_.String(value);
  }
  // A number of the machine: its value and the text the machine prints.
  void NumberMembers(const char* key, const char* text_key, std::span<const std::uint8_t> bytes) {
    json_.Key(key);
    // Number writes null when the value is not finite, while the text member below is still
    // written.
    json_.Number(NumberValue(report_.machine, bytes));
    Member(text_key, NumberText(report_.machine, bytes));
  }

  void Summary() {
    Member("file", report_.file);
    Member("machine", report_.machine == Machine::kZx81 ? "ZX81" : "ZX80");
    Member("format", FormatName(report_.format));
    Member("size", static_cast<long long>(report_.file_size));
    json_.Key("name");
    if (report_.format == FileFormat::kZx81P81)
      json_.String(CodesText(report_.machine, report_.parts.name));
    else
      json_.Null();
    const Memory& memory = report_.parts.memory;
    json_.Key("image");
    json_.BeginObject();
    Member("offset", static_cast<long long>(report_.parts.image_offset));
    Member("base", memory.base());
    Member("size", static_cast<long long>(report_.parts.image_size));
    json_.EndObject();
    json_.Key("length");
    if (!report_.whole_block) {
      json_.Null();
      json_.Key("autorun");
      json_.Null();
      return;
    }
    const LengthCheck& length = report_.length;
    json_.BeginObject();
    Member("e_line", report_.key.E_LINE);
    // E_LINE below the image's start gives no length.
    json_.Key("expected");
    if (length.out_of_range)
      json_.Null();
    else
      json_.Integer(length.expected);
    Member("status", LengthStatus(length.kind));
    Member("difference", length.actual - length.expected);
    json_.Key("trailer");
    if (length.kind == LengthCheck::Kind::kTrailer)
      json_.Integer(length.trailer);
    else
      json_.Null();
    json_.EndObject();
    // The line the program runs from once loaded (NXTLIN).
    json_.Key("autorun");
    if (report_.autorun) {
      json_.BeginObject();
      Member("line", report_.autorun->number);
      Member("address", report_.autorun->address);
      json_.EndObject();
    } else {
      json_.Null();
    }
  }

  void SystemVariables() {
    json_.Key("system_variables");
    json_.BeginArray();
    for (const SystemVariableValue& value : report_.system_variables) {
      json_.BeginObject();
      Member("name", value.variable->name);
      Member("address", value.variable->address);
      Member("size", value.variable->size);
      json_.Key("value");
      // A variable that is not present keeps its name, address and size in the list, and only its
      // value is null.
      if (!value.present) {
        json_.Null();
      } else {
        // Each shape writes exactly one value, a pair being wrapped in an array. A new shape
        // without a case here would leave the key with nothing after it and break the JSON.
        switch (value.variable->shape) {
          case VariableShape::kByte:
          case VariableShape::kWord:
            json_.Integer(value.value);
            break;
          case VariableShape::kPair:
            json_.BeginArray();
            json_.Integer(value.value);
            json_.Integer(value.second);
            json_.EndArray();
            break;
          case VariableShape::kBlock:
            json_.String(Hex(value.bytes));
            break;
        }
      }
      json_.EndObject();
    }
    json_.EndArray();
  }

  // Writes three sibling members, not one: the lines go inside "basic", while the hidden numbers
  // and the machine code follow as arrays of their own at the top level.
  void Basic() {
    const BasicArea& basic = report_.basic;
    json_.Key("basic");
    json_.BeginObject();
    Member("start", basic.start);
    Member("end", basic.end);
    json_.Key("lines");
    json_.BeginArray();
    for (const BasicLine& line : basic.lines) {
      json_.BeginObject();
      Member("number", line.number);
      Member("address", line.address);
      Member("length", line.length);
      std::string text;
      AppendLineText(report_.machine, line.body, text);
      Member("text", text);
      // The raw bytes go beside the readable text, so a script can work from the line's exact
      // contents.
      Member("bytes", Hex(line.body));
      json_.Key("ended");
      json_.Bool(line.ended);
      json_.EndObject();
    }
    json_.EndArray();
    json_.EndObject();

    json_.Key("hidden_numbers");
    json_.BeginArray();
    for (const HiddenNumber& number : basic.hidden_numbers) {
      json_.BeginObject();
      Member("line", number.line);
      Member("address", number.address);
      Member("text", CodesText(report_.machine, number.text));
      NumberMembers("hidden", "hidden_text", number.hidden);
      Member("bytes", Hex(number.hidden));
      json_.EndObject();
    }
    json_.EndArray();

    json_.Key("machine_code");
    json_.BeginArray();
    for (const MachineCode& block : basic.machine_code) {
      json_.BeginObject();
      Member("line", block.line);
      Member("address", block.address);
      Member("bytes", Hex(block.bytes));
      json_.EndObject();
    }
    json_.EndArray();
  }

  // The word struct is needed because inside this class the method's name hides the type's.
  void Variable(const struct Variable& variable) {
    const Machine machine = report_.machine;
    const std::size_t size = NumberSize(machine);
    json_.BeginObject();
    Member("kind", VariableKindKey(variable.kind));
    std::string name;
    AppendNameText(machine, variable.name, name);
    // The dollar sign is added here for both kinds that hold text, so a string and a number of the
    // same name stay apart.
    if (variable.kind == VariableKind::kString || variable.kind == VariableKind::kCharacterArray)
      name += '$';
    Member("name", name);
    Member("address", variable.address);
    switch (variable.kind) {
      case VariableKind::kNumber:
        NumberMembers("value", "text", variable.numbers);
        break;
      case VariableKind::kString:
        Member("value", CodesText(machine, variable.text));
        break;
      case VariableKind::kNumberArray:
      case VariableKind::kCharacterArray: {
        json_.Key("dimensions");
        json_.BeginArray();
        for (const unsigned dimension : variable.dimensions)
          json_.Integer(dimension);
        json_.EndArray();
        json_.Key("values");
        json_.BeginArray();
        if (variable.kind == VariableKind::kNumberArray) {
          // Takes whole numbers only: a last element cut short is dropped, so with a size of 5, 12
          // bytes give two values.
          for (std::size_t i = 0; i + size <= variable.numbers.size(); i += size)
            json_.Number(NumberValue(machine, variable.numbers.subspan(i, size)));
        } else {
          // The last dimension is the length of each string. With dimensions 2 and 3, six codes
          // give two strings of three, and five codes give one of three and one of two. A length
          // of 0 writes no strings, as the step of the loop would otherwise never advance.
          const std::size_t last = variable.dimensions.empty() ? 0 : variable.dimensions.back();
          for (std::size_t i = 0; last > 0 && i < variable.text.size(); i += last) {
            json_.String(CodesText(
                machine, variable.text.subspan(i, std::min(last, variable.text.size() - i))));
          }
        }
        json_.EndArray();
        if (variable.kind == VariableKind::kNumberArray) {
          json_.Key("texts");
          json_.BeginArray();
          // Steps exactly as the loop for "values" does, so equal indexes in both arrays mean the
          // same element.
          for (std::size_t i = 0; i + size <= variable.numbers.size(); i += size)
            json_.String(NumberText(machine, variable.numbers.subspan(i, size)));
          json_.EndArray();
        }
        break;
      }
      case VariableKind::kForLoop:
        // Value, limit and step lie one after another in `numbers`. It has to hold three of them
        // for the ZX81 and two for the ZX80, since subspan does not check its range; the ZX80 has
        // no step, hence the null.
        NumberMembers("value", "value_text", variable.numbers.subspan(0, size));
        NumberMembers("limit", "limit_text", variable.numbers.subspan(size, size));
        if (machine == Machine::kZx81) {
          NumberMembers("step", "step_text", variable.numbers.subspan(2 * size, size));
        } else {
          json_.Key("step");
          json_.Null();
        }
        Member("line", variable.line);
        break;
    }
    json_.EndObject();
  }

  void Variables() {
    json_.Key("variables");
    if (!report_.variables) {
      json_.Null();
      return;
    }
    const VariablesArea& area = *report_.variables;
    json_.BeginObject();
    Member("address", area.address);
    json_.Key("end_marker");
    // A negative marker stands for none.
    if (area.end_marker >= 0)
      json_.Integer(area.end_marker);
    else
      json_.Null();
    json_.Key("list");
    json_.BeginArray();
    for (const struct Variable& variable : area.variables)
      Variable(variable);
    json_.EndArray();
    json_.EndObject();
  }

  void ScreenPart() {
    json_.Key("screen");
    if (!report_.screen) {
      json_.Null();
      return;
    }
    const Screen& screen = *report_.screen;
    json_.BeginObject();
    Member("address", screen.address);
    Member("kind", screen.full ? "full" : "collapsed");
    Member("rows_read", screen.rows_read);
    json_.Key("rows");
    json_.BeginArray();
    for (const std::vector<std::uint8_t>& row : screen.rows)
      json_.String(CodesText(report_.machine, row));
    json_.EndArray();
    json_.Key("codes");
    json_.BeginArray();
    // A second pass over the same rows, so codes[i] holds the bytes behind rows[i].
    for (const std::vector<std::uint8_t>& row : screen.rows)
      json_.String(Hex(row));
    json_.EndArray();
    json_.EndObject();
  }

  const Report& report_;
  JsonWriter json_;
};

}  // namespace

void AppendJsonReport(const Report& report, std::string& out) {
  // The writer lives for this one call. Line breaks inside texts are escaped, so the newline added
  // below is the only one.
  Writer(report, out).Write();
  out += '\n';
}

// The report object has no "error" key at its top level, so a script can tell the two kinds of
// line apart by it.
void AppendJsonError(std::string_view file, std::string_view error, std::string& out) {
  JsonWriter json(out);
  json.BeginObject();
  json.Key("file");
  json.String(file);
  json.Key("error");
  json.String(error);
  json.EndObject();
  out += '\n';
}

}  // namespace zxinspect

#include "zxinspect/variables.h"

#include <cstdio>
#include <string>

namespace zxinspect {
namespace {

// The first letter's code from the low five bits of a variable's first byte.
std::uint8_t Letter(std::uint8_t first) {
  return static_cast<std::uint8_t>((first & 0x1F) + 0x20);
}

struct KindNames {
  std::string_view key;
  std::string_view words;
};

// In the order of VariableKind.
constexpr KindNames kKindNames[] = {
    {"number", "number"},
    {"string", "string"},
    {"number_array", "array of numbers"},
    {"character_array", "array of characters"},
    {"for", "FOR-NEXT variable"},
};

// Walks one area; each Step reads the variable at `at_` or says why not.
class Walk {
 public:
  Walk(Machine machine, const Memory& memory, long vars, Problems& problems)
      : machine_(machine), memory_(memory), at_(vars), problems_(problems) {
    area_.address = vars;
  }

  VariablesArea Run() {
    while (memory_.Has(at_)) {
      const std::uint8_t first = memory_.At(at_);
      if (first == kVariablesEnd) {
        area_.end_marker = at_;
        return std::move(area_);
      }
      if (!(machine_ == Machine::kZx81 ? StepZx81(first) : StepZx80(first)))
        return std::move(area_);
    }
    problems_.push_back("the variables area from " + std::to_string(area_.address) +
                        " has no end marker (0x80) before " + std::string(memory_.EndName()));
    return std::move(area_);
  }

 private:
  // Reports the variable at at_ cut short by the end of the file (or of
  // memory).
  bool CutShort(VariableKind kind) {
    problems_.push_back("the " + std::string(VariableKindWords(kind)) + " at " +
                        std::to_string(at_) + " runs past " + std::string(memory_.EndName()));
    return false;
  }

  bool Unknown(std::uint8_t first) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "0x%02X", first);
    problems_.push_back("the variables area holds a code of no kind of variable (" +
                        std::string(hex) + ") at " + std::to_string(at_) +
                        "; the rest of it is not read");
    return false;
  }

  // The name's further characters from `from` up to the one with bit 7
  // set; their count, or -1 when the file ends first.
  long LongName(long from, Variable& variable) {
    long at = from;
    while (memory_.Has(at)) {
      const std::uint8_t code = memory_.At(at);
      variable.name.push_back(code & 0x7F);
      ++at;
      if (code & 0x80)
        return at - from;
    }
    return -1;
  }

  void Add(Variable variable, long size) {
    area_.variables.push_back(std::move(variable));
    at_ += size;
  }

  // A number of `size` bytes, behind the further characters of its name
  // when it has a `long_name`.
  bool Number(Variable v, bool long_name, long size) {
    v.kind = VariableKind::kNumber;
    const long rest = long_name ? LongName(at_ + 1, v) : 0;
    if (rest < 0 || !memory_.Has(at_ + 1 + rest, size))
      return CutShort(v.kind);
    v.numbers = memory_.Span(at_ + 1 + rest, size);
    Add(std::move(v), 1 + rest + size);
    return true;
  }

  // A FOR-NEXT variable: `count` numbers of `size` bytes, then the line.
  bool ForLoop(Variable v, long count, long size) {
    v.kind = VariableKind::kForLoop;
    if (!memory_.Has(at_ + 1, count * size + 2))
      return CutShort(v.kind);
    v.numbers = memory_.Span(at_ + 1, count * size);
    v.line = memory_.Word(at_ + 1 + count * size);
    Add(std::move(v), 1 + count * size + 2);
    return true;
  }

  bool StepZx81(std::uint8_t first) {
    Variable v;
    v.address = at_;
    v.name.push_back(Letter(first));
    switch (first >> 5) {
      case 3:  // 011: number, one-letter name
        return Number(std::move(v), false, 5);
      case 5:  // 101: number, longer name
        return Number(std::move(v), true, 5);
      case 2: {  // 010: string
        v.kind = VariableKind::kString;
        if (!memory_.Has(at_ + 1, 2))
          return CutShort(v.kind);
        const long length = memory_.Word(at_ + 1);
        v.text = memory_.Span(at_ + 3, length);
        if (!memory_.Has(at_ + 3, length)) {
          area_.variables.push_back(std::move(v));
          return CutShort(VariableKind::kString);
        }
        Add(std::move(v), 3 + length);
        return true;
      }
      case 4:    // 100: array of numbers
      case 6: {  // 110: array of characters
        v.kind = (first >> 5) == 4 ? VariableKind::kNumberArray : VariableKind::kCharacterArray;
        const long element = v.kind == VariableKind::kNumberArray ? 5 : 1;
        if (!memory_.Has(at_ + 1, 3))
          return CutShort(v.kind);
        const long length = memory_.Word(at_ + 1);
        const long count = memory_.At(at_ + 3);
        if (!memory_.Has(at_ + 4, 2 * count))
          return CutShort(v.kind);
        long elements = 1;
        for (long i = 0; i < count; ++i) {
          const unsigned size = memory_.Word(at_ + 4 + 2 * i);
          v.dimensions.push_back(size);
          elements *= size;
          if (elements > 65536)
            elements = 65536;  // more than any memory holds
        }
        const long data = at_ + 4 + 2 * count;
        const long wanted = 1 + 2 * count + element * elements;
        if (length != wanted) {
          problems_.push_back("the " + std::string(VariableKindWords(v.kind)) + " at " +
                              std::to_string(at_) + " has the length " + std::to_string(length) +
                              ", its dimensions make it " + std::to_string(wanted));
        }
        // The elements that both the length field and the dimensions cover.
        long present = length - 1 - 2 * count;
        if (present > element * elements)
          present = element * elements;
        if (present < 0)
          present = 0;
        present -= present % element;
        const std::span<const std::uint8_t> values = memory_.Span(data, present);
        if (v.kind == VariableKind::kNumberArray)
          v.numbers = values.subspan(0, values.size() - values.size() % 5);
        else
          v.text = values;
        const bool whole = memory_.Has(at_ + 3, length);
        area_.variables.push_back(std::move(v));
        if (!whole)
          return CutShort(area_.variables.back().kind);
        at_ += 3 + length;
        return true;
      }
      case 7:  // 111: FOR-NEXT control variable: value, limit, step
        return ForLoop(std::move(v), 3, 5);
      default:
        return Unknown(first);
    }
  }

  bool StepZx80(std::uint8_t first) {
    Variable v;
    v.address = at_;
    v.name.push_back(Letter(first));
    switch (first >> 5) {
      case 3:  // 011: number, one-letter name
        return Number(std::move(v), false, 2);
      case 2:  // 010: number, longer name
        return Number(std::move(v), true, 2);
      case 4: {  // 100: string, ended by the quote
        v.kind = VariableKind::kString;
        long at = at_ + 1;
        while (memory_.Has(at) && memory_.At(at) != 1)
          ++at;
        v.text = memory_.Span(at_ + 1, at - at_ - 1);
        if (!memory_.Has(at)) {
          area_.variables.push_back(std::move(v));
          return CutShort(VariableKind::kString);
        }
        const long size = at + 1 - at_;
        Add(std::move(v), size);
        return true;
      }
      case 5: {  // 101: array of numbers
        v.kind = VariableKind::kNumberArray;
        if (!memory_.Has(at_ + 1))
          return CutShort(v.kind);
        const long elements = memory_.At(at_ + 1) + 1L;
        v.dimensions.push_back(static_cast<unsigned>(elements - 1));
        v.numbers = memory_.Span(at_ + 2, 2 * elements);
        v.numbers = v.numbers.subspan(0, v.numbers.size() - v.numbers.size() % 2);
        if (!memory_.Has(at_ + 2, 2 * elements)) {
          area_.variables.push_back(std::move(v));
          return CutShort(VariableKind::kNumberArray);
        }
        Add(std::move(v), 2 + 2 * elements);
        return true;
      }
      case 7:  // 111: FOR-NEXT control variable: value, limit
        return ForLoop(std::move(v), 2, 2);
      default:
        return Unknown(first);
    }
  }

  Machine machine_;
  const Memory& memory_;
  long at_;
  Problems& problems_;
  VariablesArea area_;
};

}  // namespace

std::string_view VariableKindKey(VariableKind kind) {
  return kKindNames[static_cast<int>(kind)].key;
}

std::string_view VariableKindWords(VariableKind kind) {
  return kKindNames[static_cast<int>(kind)].words;
}

std::size_t NumberSize(Machine machine) {
  return machine == Machine::kZx81 ? 5 : 2;
}

VariablesArea ReadVariables(Machine machine, const Memory& memory, long vars, Problems& problems) {
  return Walk(machine, memory, vars, problems).Run();
}

}  // namespace zxinspect

#include "zx/variables.h"

#include <cstdio>
#include <string>
#include <utility>

namespace zx {
namespace {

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

}  // namespace

std::string_view VariableKindKey(VariableKind kind) {
  return kKindNames[static_cast<int>(kind)].key;
}

std::string_view VariableKindWords(VariableKind kind) {
  return kKindNames[static_cast<int>(kind)].words;
}

VariablesWalk::VariablesWalk(const Memory& memory, long vars, Problems& problems)
    : memory_(memory), at_(vars), problems_(problems) {
  area_.address = vars;
}

VariablesArea VariablesWalk::Run(Step step) {
  while (memory_.Has(at_)) {
    const std::uint8_t first = memory_.At(at_);
    if (first == kVariablesEnd) {
      area_.end_marker = at_;
      return std::move(area_);
    }
    if (!step(*this, first))
      return std::move(area_);
  }
  problems_.push_back("the variables area from " + std::to_string(area_.address) +
                      " has no end marker (0x80) before " + std::string(memory_.EndName()));
  return std::move(area_);
}

Variable VariablesWalk::Begin(std::uint8_t first) const {
  Variable variable;
  variable.address = at_;
  variable.name.push_back(static_cast<std::uint8_t>((first & 0x1F) + 0x20));
  return variable;
}

bool VariablesWalk::CutShort(VariableKind kind) {
  problems_.push_back("the " + std::string(VariableKindWords(kind)) + " at " + std::to_string(at_) +
                      " runs past " + std::string(memory_.EndName()));
  return false;
}

bool VariablesWalk::Unknown(std::uint8_t first) {
  char hex[8];
  std::snprintf(hex, sizeof hex, "0x%02X", first);
  problems_.push_back("the variables area holds a code of no kind of variable (" +
                      std::string(hex) + ") at " + std::to_string(at_) +
                      "; the rest of it is not read");
  return false;
}

void VariablesWalk::WrongLength(VariableKind kind, long length, long wanted) {
  problems_.push_back("the " + std::string(VariableKindWords(kind)) + " at " + std::to_string(at_) +
                      " has the length " + std::to_string(length) + ", its dimensions make it " +
                      std::to_string(wanted));
}

long VariablesWalk::LongName(long from, Variable& variable) const {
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

void VariablesWalk::Add(Variable variable, long size) {
  area_.variables.push_back(std::move(variable));
  at_ += size;
}

bool VariablesWalk::Finish(Variable variable, long size) {
  const VariableKind kind = variable.kind;
  const bool whole = memory_.Has(at_, size);
  area_.variables.push_back(std::move(variable));
  if (!whole)
    return CutShort(kind);
  at_ += size;
  return true;
}

bool VariablesWalk::Number(Variable v, bool long_name, long size) {
  v.kind = VariableKind::kNumber;
  const long rest = long_name ? LongName(at_ + 1, v) : 0;
  if (rest < 0 || !memory_.Has(at_ + 1 + rest, size))
    return CutShort(v.kind);
  v.numbers = memory_.Span(at_ + 1 + rest, size);
  Add(std::move(v), 1 + rest + size);
  return true;
}

bool VariablesWalk::ForLoop(Variable v, long count, long size) {
  v.kind = VariableKind::kForLoop;
  if (!memory_.Has(at_ + 1, count * size + 2))
    return CutShort(v.kind);
  v.numbers = memory_.Span(at_ + 1, count * size);
  v.line = memory_.Word(at_ + 1 + count * size);
  Add(std::move(v), 1 + count * size + 2);
  return true;
}

}  // namespace zx

#include "zxinspect/report.h"

#include <algorithm>
#include <string>
#include <utility>

#include "zx80/program.h"
#include "zx81/program.h"

namespace zxinspect {
namespace {

std::string Named(const char* name, unsigned value) {
  return std::string(name) + " (" + std::to_string(value) + ")";
}

// Reports `name` outside from..to (inclusive).
void CheckRange(const char* name, long value, long from, const char* from_name, long to,
                Problems& problems) {
  // At most one message comes out. A value equal to `to` passes: memory.end() is the address just
  // behind the last byte, where an area may end.
  if (value < from) {
    problems.push_back(Named(name, static_cast<unsigned>(value)) + " lies below " + from_name +
                       " (" + std::to_string(from) + ")");
  } else if (value > to) {
    problems.push_back(Named(name, static_cast<unsigned>(value)) +
                       " lies behind the end of the file (" + std::to_string(to) + ")");
  }
}

// Reports `name` below `below_name`.
void CheckOrder(const char* below_name, unsigned below, const char* name, unsigned value,
                Problems& problems) {
  // Equal addresses pass, as the area between them may be empty.
  if (value < below)
    problems.push_back(Named(name, value) + " lies below " + Named(below_name, below));
}

// Gives 0 both for a name this machine lacks and for a variable not present in the file, so
// callers cannot tell these from a stored 0.
unsigned Value(const Report& report, std::string_view name) {
  for (const SystemVariableValue& value : report.system_variables) {
    if (value.variable->name == name)
      return value.present ? value.value : 0;
  }
  return 0;
}

// The system variables the walks go by; those the machine lacks stay 0.
KeyVariables ReadKey(const Report& report) {
  // Ties each name to the field it fills. A further key variable needs a field and a row here; a
  // name that matches no system variable leaves its field at 0 without a message.
  static constexpr struct {
    std::string_view name;
    unsigned KeyVariables::*member;
  } kKeys[] = {
      {"D_FILE", &KeyVariables::D_FILE}, {"DF_CC", &KeyVariables::DF_CC},
      {"VARS", &KeyVariables::VARS},     {"E_LINE", &KeyVariables::E_LINE},
      {"STKBOT", &KeyVariables::STKBOT}, {"STKEND", &KeyVariables::STKEND},
      {"DF_EA", &KeyVariables::DF_EA},   {"DF_END", &KeyVariables::DF_END},
  };
  KeyVariables key;
  for (const auto& k : kKeys)
    key.*k.member = Value(report, k.name);
  return key;
}

// Reports E_LINE at or below VARS: the variables area holds at least its
// end marker.
void CheckELine(const KeyVariables& key, Problems& problems) {
  // With VARS at 16540 the least E_LINE accepted is 16541, which leaves one byte for the marker.
  if (key.E_LINE <= key.VARS)
    problems.push_back(Named("E_LINE", key.E_LINE) + " does not lie above " +
                       Named("VARS", key.VARS));
}

void InspectZx81(Report& report) {
  const Memory& memory = report.parts.memory;
  const KeyVariables& key = report.key;
  Problems& problems = report.problems;
  CheckRange("D_FILE", key.D_FILE, zx81::ZX81_PROG_START, "the program area's start", memory.end(),
             problems);
  CheckRange("VARS", key.VARS, key.D_FILE, "D_FILE", memory.end(), problems);
  CheckELine(key, problems);
  if (key.DF_CC < key.D_FILE || key.DF_CC > key.VARS)
    problems.push_back(Named("DF_CC", key.DF_CC) + " lies outside the display file (" +
                       std::to_string(key.D_FILE) + " to " + std::to_string(key.VARS) + ")");
  CheckOrder("E_LINE", key.E_LINE, "STKBOT", key.STKBOT, problems);
  CheckOrder("STKBOT", key.STKBOT, "STKEND", key.STKEND, problems);

  report.basic = ReadBasic(Machine::kZx81, memory, key.D_FILE, problems);
  const unsigned nxtlin = Value(report, "NXTLIN");
  for (const BasicLine& line : report.basic.lines) {
    if (line.address == static_cast<long>(nxtlin))
      report.autorun = line;
  }
  if (memory.Has(key.D_FILE)) {
    const long limit = key.VARS >= key.D_FILE ? key.VARS : memory.end();
    report.screen = ReadScreen(memory, key.D_FILE, limit, problems);
  } else {
    report.screen_note = "D_FILE lies outside the file";
  }
  if (key.VARS >= zx81::ZX81_PROG_START && key.VARS <= memory.end())
    report.variables = ReadVariables(Machine::kZx81, memory, key.VARS, problems);
}

void InspectZx80(Report& report) {
  const Memory& memory = report.parts.memory;
  const KeyVariables& key = report.key;
  Problems& problems = report.problems;
  CheckRange("VARS", key.VARS, zx80::ZX80_PROG_START, "the program area's start", memory.end(),
             problems);
  CheckELine(key, problems);
  CheckOrder("E_LINE", key.E_LINE, "D_FILE", key.D_FILE, problems);
  CheckOrder("D_FILE", key.D_FILE, "DF_EA", key.DF_EA, problems);
  CheckOrder("DF_EA", key.DF_EA, "DF_END", key.DF_END, problems);

  report.basic = ReadBasic(Machine::kZx80, memory, key.VARS, problems);
  if (memory.Has(key.D_FILE) && key.D_FILE >= zx80::ZX80_PROG_START) {
    report.screen = ReadScreen(memory, key.D_FILE, memory.end(), problems);
  } else {
    report.screen_note =
        "the display file (D_FILE " + std::to_string(key.D_FILE) + ") is not saved in the file";
  }
  if (key.VARS >= zx80::ZX80_PROG_START && key.VARS <= memory.end())
    report.variables = ReadVariables(Machine::kZx80, memory, key.VARS, problems);
}

}  // namespace

Report Inspect(std::string file, FileFormat format, std::vector<std::uint8_t> bytes,
               std::size_t file_size) {
  Report report;
  report.file = std::move(file);
  report.format = format;
  report.machine = MachineOf(format);
  report.bytes = std::move(bytes);
  report.file_size = std::max(file_size, report.bytes.size());
  report.parts = SplitImage(report.bytes, format, report.file_size);
  const Memory& memory = report.parts.memory;
  Problems& problems = report.problems;
  if (format == FileFormat::kZx81P81 && !report.parts.name_terminated)
    problems.push_back("the name never ends: no byte of the file has bit 7 set");

  const bool zx81 = report.machine == Machine::kZx81;
  const std::size_t block = zx81 ? zx81::ZX81_SYSVARS_SIZE : zx80::ZX80_SYSVARS_SIZE;
  report.whole_block = memory.size() >= block;
  if (!report.whole_block) {
    problems.push_back("the file holds " + std::to_string(memory.size()) + " of the " +
                       std::to_string(block) + " bytes of the system variables");
  }
  report.system_variables = ReadSystemVariables(report.machine, memory);
  if (!report.whole_block)
    return report;  // nothing to walk by
  report.key = ReadKey(report);
  const unsigned e_line = report.key.E_LINE;
  report.length = CheckLength(report.parts, static_cast<std::uint16_t>(e_line));
  if (report.length.out_of_range) {
    problems.push_back(Named("E_LINE", e_line) +
                       " is out of range: it lies below the image's start (" +
                       std::to_string(memory.base()) + ")");
  } else if (report.length.kind == LengthCheck::Kind::kMissing) {
    problems.push_back("the file ends " +
                       std::to_string(report.length.expected - report.length.actual) +
                       " bytes before E_LINE (" + std::to_string(e_line) + ")");
  }
  if (zx81)
    InspectZx81(report);
  else
    InspectZx80(report);
  return report;
}

}  // namespace zxinspect

// The report as text for people: UTF-8, the same bytes to a terminal, a
// pipe or a file. Sections in order: the summary, the system variables, the
// BASIC lines, the hidden numbers, the machine code, the variables, the
// screen and the problems found.
#ifndef ZXINSPECT_TEXT_REPORT_H_
#define ZXINSPECT_TEXT_REPORT_H_

#include <cstdio>
#include <string>

#include "zxinspect/report.h"

namespace zxinspect {

// Appends the report of one file to `out`.
void AppendTextReport(const Report& report, std::string& out);

// Writes the same text to `file` as it is made, in pieces of about 32 KiB.
void WriteTextReport(const Report& report, std::FILE* file);

}  // namespace zxinspect

#endif  // ZXINSPECT_TEXT_REPORT_H_

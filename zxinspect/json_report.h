// The report as one JSON object, for scripts; the schema is in the manual
// page (zxinspect(1), JSON OUTPUT). Texts are UTF-8 as in the text report,
// inverse video as the ANSI sequences; bytes are strings of hex digits.
#ifndef ZXINSPECT_JSON_REPORT_H_
#define ZXINSPECT_JSON_REPORT_H_

#include <string>
#include <string_view>

#include "zxinspect/report.h"

namespace zxinspect {

// Appends the report of one file as one JSON object on one line.
void AppendJsonReport(const Report& report, std::string& out);

// Appends the object that stands for a file that could not be read:
// {"file": ..., "error": ...} on one line.
void AppendJsonError(std::string_view file, std::string_view error, std::string& out);

}  // namespace zxinspect

#endif  // ZXINSPECT_JSON_REPORT_H_

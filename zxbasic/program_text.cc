/*
 * Splits a program's text at its line feeds and parses each piece by itself, so one faulty line
 * does not hide the errors of later ones.
 */
#include "zxbasic/program_text.h"

#include <variant>

ProgramText ReadProgramText(std::string_view text) {
  ProgramText program;
  std::size_t start = 0;
  std::size_t number = 0;
  while (start < text.size()) {
    ++number;
    const std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) {
      // Such a line is not parsed at all. The column is one past its last character: 7 for "40
      // CLS".
      program.errors.push_back(
          {number, text.size() - start + 1, "the last line has no line feed at its end"});
      break;
    }
    auto parsed = ParseBasicLine(text.substr(start, end - start));
    if (auto* error = std::get_if<TextError>(&parsed))
      program.errors.push_back({number, error->column, std::move(error->message)});
    else
      program.lines.push_back(std::move(std::get<BasicLine>(parsed)));
    start = end + 1;
  }
  return program;
}

std::string ListProgramText(const std::vector<BasicLine>& lines) {
  std::string text;
  for (const BasicLine& line : lines) {
    text += ListBasicLine(line);
    text += '\n';
  }
  return text;
}

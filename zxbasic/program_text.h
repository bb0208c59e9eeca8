// A whole program's text: one line of text for each BASIC line, each ended
// by a line feed.
#ifndef ZXBASIC_PROGRAM_TEXT_H_
#define ZXBASIC_PROGRAM_TEXT_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "zxbasic/text_form.h"

// An error in a program's text: the text line (1 for the first) and column
// (1 for the first character), and what is wrong.
struct ProgramTextError {
  std::size_t line = 0;
  std::size_t column = 0;
  std::string message;
};

// The lines a program's text holds, in its order, and an error for every
// text line that holds none (ParseBasicLine's first error on it). A text
// whose last line has no line feed has an error there.
struct ProgramText {
  std::vector<BasicLine> lines;
  std::vector<ProgramTextError> errors;
};

ProgramText ReadProgramText(std::string_view text);

// The text of `lines`: ListBasicLine of each, each ended by a line feed.
// ReadProgramText reads it back without error.
std::string ListProgramText(const std::vector<BasicLine>& lines);

#endif  // ZXBASIC_PROGRAM_TEXT_H_

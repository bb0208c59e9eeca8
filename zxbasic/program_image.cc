#include "zxbasic/program_image.h"

#include <array>

#include "zx81/program.h"

namespace {

constexpr std::uint8_t kVariablesEnd = 0x80;
// A collapsed display file: its first NEWLINE and one for each of the 24
// lines.
constexpr std::size_t kCollapsedDisplay = 25;
// The edit line after SAVE "P": the keyword, the quote, the name, the quote
// and its NEWLINE. CH_ADD is left at the NEWLINE, the calculator stack
// begins behind it.
constexpr unsigned kEditLine = 5;

unsigned Word(std::span<const std::uint8_t> image, std::size_t offset) {
  return image[offset] | (image[offset + 1] << 8);
}

void PutWord(std::vector<std::uint8_t>& image, unsigned address, unsigned value) {
  const std::size_t offset = address - zx81::ZX81_FILE_BASE;
  image[offset] = static_cast<std::uint8_t>(value & 0xFF);
  image[offset + 1] = static_cast<std::uint8_t>(value >> 8);
}

void PutByte(std::vector<std::uint8_t>& image, unsigned address, std::uint8_t value) {
  image[address - zx81::ZX81_FILE_BASE] = value;
}

}  // namespace

std::optional<std::size_t> P81NameLength(std::span<const std::uint8_t> file) {
  for (std::size_t k = 0; k < file.size(); ++k) {
    if ((file[k] & 0x80) != 0)
      return k + 1;
  }
  return std::nullopt;
}

std::variant<std::vector<BasicLine>, std::string> ReadProgramLines(
    std::span<const std::uint8_t> image) {
  if (image.size() < zx81::ZX81_SYSVARS_SIZE)
    return "the file is shorter than the " + std::to_string(zx81::ZX81_SYSVARS_SIZE) +
           " bytes of the system variables";
  const unsigned d_file = Word(image, zx81::ZX81_D_FILE_OFFSET);
  if (d_file < zx81::ZX81_PROG_START)
    return "D_FILE (" + std::to_string(d_file) + ") lies below the program's start, " +
           std::to_string(zx81::ZX81_PROG_START);
  const std::size_t end = d_file - zx81::ZX81_FILE_BASE;
  if (end > image.size())
    return "the file ends at address " + std::to_string(zx81::ZX81_FILE_BASE + image.size()) +
           ", before D_FILE (" + std::to_string(d_file) + ")";
  std::vector<BasicLine> lines;
  std::size_t offset = zx81::ZX81_SYSVARS_SIZE;
  while (offset < end) {
    const std::string where = " at address " + std::to_string(zx81::ZX81_FILE_BASE + offset);
    if (end - offset < zx81::ZX81_LINE_HEADER_SIZE)
      return "a line header" + where + " is cut short by D_FILE";
    const zx81::Zx81LineHeader header = zx81::ReadZx81LineHeader(&image[offset]);
    const std::string line = "line " + std::to_string(header.number) + where;
    if (header.length == 0)
      return line + " has the length 0 (a line holds at least its NEWLINE)";
    const std::size_t next = offset + zx81::ZX81_LINE_HEADER_SIZE + header.length;
    if (next > end)
      return line + ": its length " + std::to_string(header.length) + " runs past D_FILE (" +
             std::to_string(d_file) + ")";
    if (image[next - 1] != zx81::ZX81_NEWLINE)
      return line + ": its length " + std::to_string(header.length) + " does not end at a NEWLINE";
    const auto body = image.subspan(offset + zx81::ZX81_LINE_HEADER_SIZE, header.length - 1);
    lines.push_back({header.number, std::vector<std::uint8_t>(body.begin(), body.end())});
    offset = next;
  }
  return lines;
}

std::variant<std::vector<std::uint8_t>, BuildError> BuildProgramImage(
    const std::vector<BasicLine>& lines, std::optional<std::uint16_t> autorun) {
  std::vector<std::uint8_t> image(zx81::ZX81_SYSVARS_SIZE, 0);
  // Each line's address, for NXTLIN.
  std::optional<unsigned> start_address;
  for (std::size_t k = 0; k < lines.size(); ++k) {
    const BasicLine& line = lines[k];
    const unsigned address = static_cast<unsigned>(zx81::ZX81_FILE_BASE + image.size());
    // The line, the display file, the end marker and the edit line must
    // all lie below the end of memory.
    const unsigned long reach =
        address + zx81::ZX81_LINE_HEADER_SIZE + line.body.size() + 1 + kCollapsedDisplay + 1 + kEditLine;
    if (reach > ZXBASIC_MEMORY_END)
      return BuildError{k,
                        "the program reaches past the end of the ZX81's memory here (it must end "
                        "below address " +
                            std::to_string(ZXBASIC_MEMORY_END) + ")"};
    if (autorun && !start_address && line.number == *autorun)
      start_address = address;
    const unsigned length = static_cast<unsigned>(line.body.size() + 1);
    image.push_back(static_cast<std::uint8_t>(line.number >> 8));
    image.push_back(static_cast<std::uint8_t>(line.number & 0xFF));
    image.push_back(static_cast<std::uint8_t>(length & 0xFF));
    image.push_back(static_cast<std::uint8_t>(length >> 8));
    image.insert(image.end(), line.body.begin(), line.body.end());
    image.push_back(zx81::ZX81_NEWLINE);
  }
  if (autorun && !start_address)
    return BuildError{lines.size(),
                      "there is no line " + std::to_string(*autorun) + " to start at"};

  const unsigned d_file = static_cast<unsigned>(zx81::ZX81_FILE_BASE + image.size());
  image.insert(image.end(), kCollapsedDisplay, zx81::ZX81_NEWLINE);
  const unsigned vars = d_file + kCollapsedDisplay;
  image.push_back(kVariablesEnd);
  const unsigned e_line = vars + 1;

  PutByte(image, 16393, 0);                       // VERSN
  PutWord(image, 16394, 0);                       // E_PPC: the listing's current line
  PutWord(image, 16396, d_file);                  // D_FILE
  PutWord(image, 16398, d_file + 1);              // DF_CC: the top left of the screen
  PutWord(image, 16400, vars);                    // VARS
  PutWord(image, 16402, 0);                       // DEST
  PutWord(image, 16404, e_line);                  // E_LINE
  PutWord(image, 16406, e_line + kEditLine - 1);  // CH_ADD: the edit line's NEWLINE
  PutWord(image, 16408, 0);                       // X_PTR
  PutWord(image, 16410, e_line + kEditLine);      // STKBOT
  PutWord(image, 16412, e_line + kEditLine);      // STKEND
  PutByte(image, 16414, 0);                       // BERG
  PutWord(image, 16415, 16477);                   // MEM: the calculator's memory, MEMBOT
  PutByte(image, 16418, 2);                       // DF_SZ: the lines of the lower screen
  PutWord(image, 16419, 0);                       // S_TOP
  PutWord(image, 16421, 0xFFFF);                  // LAST_K: no key
  PutByte(image, 16423, 0xFF);                    // debounce
  PutByte(image, 16424, 55);                      // MARGIN: 50 Hz
  // NXTLIN: the line to run once loaded; D_FILE, whose NEWLINE is no line,
  // when the program waits for a command.
  PutWord(image, 16425, start_address.value_or(d_file));
  PutWord(image, 16427, 0);             // OLDPPC
  PutByte(image, 16429, 0);             // FLAGX
  PutWord(image, 16430, 0);             // STRLEN
  PutWord(image, 16432, 0x0C8D);        // T_ADDR as the SAVE command leaves it
  PutWord(image, 16434, 0);             // SEED
  PutWord(image, 16436, 0xFFFF);        // FRAMES
  PutWord(image, 16438, 0);             // COORDS
  PutByte(image, 16440, 0xBC);          // PR_CC
  PutByte(image, 16441, 33);            // S_POSN: column 33,
  PutByte(image, 16442, 24);            // line 24 (the top left)
  PutByte(image, 16443, 0x40);          // CDFLAG: SLOW mode
  PutByte(image, 16476, zx81::ZX81_NEWLINE);  // the end of the printer buffer PRBUFF
  return image;
}

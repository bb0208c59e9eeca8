#include "zx81/saved_program.h"

namespace zx81 {
namespace {

// The code that ends the variables area.
constexpr std::uint8_t kVariablesEnd = 0x80;

// Puts bytes at their addresses in the block of system variables.
class Block {
 public:
  explicit Block(std::array<std::uint8_t, ZX81_SYSVARS_SIZE>& bytes) : bytes_(bytes) {}
  void Byte(unsigned address, std::uint8_t value) { bytes_[address - ZX81_FILE_BASE] = value; }
  void Word(unsigned address, unsigned value) {
    Byte(address, static_cast<std::uint8_t>(value & 0xFF));
    Byte(address + 1, static_cast<std::uint8_t>((value >> 8) & 0xFF));
  }

 private:
  std::array<std::uint8_t, ZX81_SYSVARS_SIZE>& bytes_;
};

}  // namespace

std::array<std::uint8_t, ZX81_SYSVARS_SIZE> SavedSystemVariables(std::size_t program_size,
                                                                 const SavedProgram& saved) {
  std::array<std::uint8_t, ZX81_SYSVARS_SIZE> bytes{};
  Block block(bytes);
  const unsigned d_file = static_cast<unsigned>(ZX81_PROG_START + program_size);
  const unsigned vars = d_file + static_cast<unsigned>(kCollapsedDisplaySize);
  const unsigned e_line = vars + 1;                    // behind the variables' end marker
  block.Byte(16393, 0);                                // VERSN
  block.Word(16394, saved.current_line);               // E_PPC
  block.Word(16396, d_file);                           // D_FILE
  block.Word(16398, d_file + 1);                       // DF_CC: the top left of the screen
  block.Word(16400, vars);                             // VARS
  block.Word(16402, 0);                                // DEST
  block.Word(16404, e_line);                           // E_LINE
  block.Word(16406, e_line + kSavedEditLineSize - 1);  // CH_ADD: the edit line's NEWLINE
  block.Word(16408, 0);                                // X_PTR
  block.Word(16410, e_line + kSavedEditLineSize);      // STKBOT
  block.Word(16412, e_line + kSavedEditLineSize);      // STKEND
  block.Byte(16414, 0);                                // BERG
  block.Word(16415, 16477);                            // MEM: the calculator's memory, MEMBOT
  block.Byte(16418, 2);                                // DF_SZ: the lines of the lower screen
  block.Word(16419, 0);                                // S_TOP
  block.Word(16421, 0xFFFF);                           // LAST_K: no key
  block.Byte(16423, 0xFF);                             // debounce
  block.Byte(16424, 55);                               // MARGIN: 50 Hz
  block.Word(16425, saved.autorun_address.value_or(d_file));  // NXTLIN
  block.Word(16427, 0);                                       // OLDPPC
  block.Byte(16429, 0);                                       // FLAGX
  block.Word(16430, 0);                                       // STRLEN
  block.Word(16432, 0x0C8D);        // T_ADDR as the SAVE command leaves it
  block.Word(16434, 0);             // SEED
  block.Word(16436, 0xFFFF);        // FRAMES
  block.Word(16438, 0);             // COORDS
  block.Byte(16440, 0xBC);          // PR_CC
  block.Byte(16441, 33);            // S_POSN: column 33,
  block.Byte(16442, 24);            // line 24 (the top left)
  block.Byte(16443, 0x40);          // CDFLAG: SLOW mode
  block.Byte(16476, ZX81_NEWLINE);  // the end of the printer buffer PRBUFF
  return bytes;
}

std::vector<std::uint8_t> SavedProgramImage(std::span<const std::uint8_t> program_area,
                                            const SavedProgram& saved) {
  const std::array<std::uint8_t, ZX81_SYSVARS_SIZE> block =
      SavedSystemVariables(program_area.size(), saved);
  std::vector<std::uint8_t> image(block.begin(), block.end());
  image.reserve(block.size() + program_area.size() + kCollapsedDisplaySize + 1);
  image.insert(image.end(), program_area.begin(), program_area.end());
  image.insert(image.end(), kCollapsedDisplaySize, ZX81_NEWLINE);
  image.push_back(kVariablesEnd);
  return image;
}

}  // namespace zx81

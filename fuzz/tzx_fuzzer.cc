// Any bytes as a TZX file: ReadTzx either throws zx::FormatError or gives
// blocks that lie inside the file, one after the other, and programs whose
// blocks are ID 19 blocks; each program checks as a tape block and, written
// again as an ID 19 block, reads back to the same bytes.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "tape/decoder.h"
#include "tape/programs.h"
#include "tape/tzx.h"
#include "zx/format_error.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> file(data, size);
  tape::TzxContents contents;
  try {
    contents = tape::ReadTzx(file);
  } catch (const zx::FormatError&) {
    return 0;
  }
  std::size_t next = tape::kTzxHeaderSize;
  for (const tape::TzxBlockInfo& block : contents.blocks) {
    FUZZ_CHECK(block.offset == next);
    FUZZ_CHECK(block.length >= 1 && block.length <= size - block.offset);
    next = block.offset + block.length;
  }
  FUZZ_CHECK(next == size);
  for (const tape::TzxProgram& program : contents.programs) {
    FUZZ_CHECK(program.block_index < contents.blocks.size());
    FUZZ_CHECK(contents.blocks[program.block_index].id == tape::kTzxGeneralizedData);
    tape::DecodedBlock block;
    block.bytes = program.bytes;
    block.uncertain.assign(program.bytes.size(), false);
    const tape::TapeProgram checked = tape::CheckBlock(block);
    FUZZ_CHECK(checked.name.size() + checked.image.size() <= program.bytes.size());
    if (program.bytes.empty())
      continue;
    std::vector<std::uint8_t> again = {0x5A, 0x58, 0x54, 0x61, 0x70, 0x65, 0x21, 0x1A, 0x01, 0x14};
    const std::vector<std::uint8_t> written =
        tape::TzxProgramBlock(program.bytes, program.pause_ms);
    again.insert(again.end(), written.begin(), written.end());
    const tape::TzxContents back = tape::ReadTzx(again);
    FUZZ_CHECK(back.programs.size() == 1);
    FUZZ_CHECK(back.programs[0].bytes == program.bytes);
    FUZZ_CHECK(back.programs[0].pause_ms == program.pause_ms);
  }
  return 0;
}

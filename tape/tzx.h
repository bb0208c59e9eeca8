// TZX tape images (version 1.20) as ZX81 and ZX80 programs travel in them:
// a header, then blocks, each an ID byte and a body whose length the ID's
// rule gives. A program is one generalized-data block (ID 19) with no pilot
// and a two-symbol alphabet, 4 pulses for a 0 and 9 for a 1, its data
// stream the bytes SAVE sends, most significant bit first. Pure functions
// over bytes.
#ifndef TAPE_TZX_H_
#define TAPE_TZX_H_

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "zx/program_file.h"

namespace tape {

// The header: "ZXTape!", 1Ah, then the major and minor version.
inline constexpr std::size_t kTzxHeaderSize = 10;
inline constexpr std::uint8_t kTzxMajor = 1;
inline constexpr std::uint8_t kTzxMinor = 20;

// Block IDs the ZX81/ZX80 files use.
inline constexpr std::uint8_t kTzxGeneralizedData = 0x19;
inline constexpr std::uint8_t kTzxPause = 0x20;
inline constexpr std::uint8_t kTzxText = 0x30;
inline constexpr std::uint8_t kTzxHardware = 0x33;

// Pulse lengths of the written blocks, T-states at 3.5 MHz: the pulse, the
// rest between pulses, and the silence after a bit's last pulse.
inline constexpr std::uint16_t kTzxPulseT = 530;
inline constexpr std::uint16_t kTzxRestT = 520;
inline constexpr std::uint16_t kTzxBitGapT = 4689;

// One block of a file: its ID, where it starts (the ID byte's offset), its
// whole length (ID byte included), and a line saying what it is.
struct TzxBlockInfo {
  std::uint8_t id;
  std::size_t offset;
  std::size_t length;
  std::string description;
};

// One program found: the ID 19 data stream as SAVE sent it (ZX81: name,
// then memory from 16393; ZX80: memory from 16384), the index of its block
// in TzxContents::blocks, and the pause after it in milliseconds.
struct TzxProgram {
  std::vector<std::uint8_t> bytes;
  std::size_t block_index = 0;
  std::uint16_t pause_ms = 0;
};

// What a file holds: every block, the programs in order, and notes on what
// was passed over or read in an older layout (sentences).
struct TzxContents {
  std::uint8_t major = 0, minor = 0;
  std::vector<TzxBlockInfo> blocks;
  std::vector<TzxProgram> programs;
  std::vector<std::string> notes;
};

// True when `file` starts with the TZX signature ("ZXTape!" 1Ah).
bool LooksLikeTzx(std::span<const std::uint8_t> file);

// Reads a TZX file. ID 19 blocks are read in the v1.20 layout, or in the
// older draft layout (flags, pilot, sync, a 16-pulse table without flag
// bytes, bits in the last byte, pause) when the v1.20 field sizes do not add
// up to the block length and the draft ones do. A block of two symbols
// whose pulses do not tell a 0 from a 1 as SAVE draws them is noted and
// passed over, as are the blocks of other machines' signals (IDs 10-15,
// 18). Throws zx::FormatError naming the offset for what does not add up: a
// wrong signature, a major version other than 1, a block running past the
// end of the file, an ID 19 block neither layout explains.
TzxContents ReadTzx(std::span<const std::uint8_t> file);

// How WriteTzx lays a file out.
struct TzxWriteOptions {
  // The pause after each program, milliseconds (0: none).
  std::uint16_t pause_ms = 5000;
  // The text of the ID 30 block at the start (empty: no text block).
  std::string creator = "Created with zxtape";
  // The machines the ID 33 block names (each once, in this order; empty:
  // no hardware block).
  std::vector<zx::Machine> machines;
};

// The ID 19 block (ID byte included) of one program's tape bytes, as real
// ZX81 TZX files draw it. Throws zx::FormatError when the bytes are too many
// for one block.
std::vector<std::uint8_t> TzxProgramBlock(std::span<const std::uint8_t> tape_bytes,
                                          std::uint16_t pause_ms);

// A TZX file laid out as real ZX81 TZX files are: header (1.20), the text
// block, the hardware-type block, one ID 19 block per program.
std::vector<std::uint8_t> WriteTzx(std::span<const std::vector<std::uint8_t>> tape_bytes,
                                   const TzxWriteOptions& options);

}  // namespace tape

#endif  // TAPE_TZX_H_

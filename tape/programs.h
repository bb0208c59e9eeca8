// Programs as they travel on tape: the bytes a SAVE sends, the check of a
// block read back (ZX81 or ZX80, whole or damaged, and where), and the merge
// of several readings of one program.
#ifndef TAPE_PROGRAMS_H_
#define TAPE_PROGRAMS_H_

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "tape/decoder.h"
#include "zx/program_file.h"

namespace tape {

// A program as found on tape, checked.
struct TapeProgram {
  zx::Machine machine = zx::Machine::kZx81;  // told from the bytes: a ZX81 block starts with a name
  std::vector<std::uint8_t>
      name;  // ZX81: the tape name's codes as on tape (last with bit 7); ZX80: empty
  std::vector<std::uint8_t> image;  // the memory image from zx::ImageBase(machine) up to E_LINE - 1
  // Every byte sure, the length E_LINE gives, system variables sensible, the
  // VARS end marker (128) in place.
  bool whole = false;
  std::vector<long> uncertain_addresses;  // addresses of the bytes not read with confidence
  std::vector<std::string>
      problems;  // sentences: what is wrong ("ends 120 bytes before E_LINE (17003)")
  std::uint64_t start_sample = 0, end_sample = 0;
};

// Checks a decoded block and splits it into name and image.
TapeProgram CheckBlock(const DecodedBlock& block);

// The bytes a SAVE sends for a program: ZX81: the name, then memory
// 16393 .. E_LINE-1; ZX80: memory 16384 .. E_LINE-1. Bytes of the image past
// E_LINE are not sent. Throws zx::FormatError when the image is shorter than
// E_LINE gives or E_LINE is out of range, or a ZX81 name is empty or not
// ended by a code with bit 7 set.
std::vector<std::uint8_t> TapeBytes(zx::Machine machine, std::span<const std::uint8_t> name,
                                    std::span<const std::uint8_t> image);

// Combines several readings of one program byte by byte (a sure byte beats
// an unsure one; among unsure ones the majority). Readings are aligned at
// their start; the result is as long as the most common length among the
// readings whose ends are sure.
DecodedBlock MergeReadings(std::span<const DecodedBlock> readings);

}  // namespace tape

#endif  // TAPE_PROGRAMS_H_

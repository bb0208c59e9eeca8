// Tamsel's conversions and its one copy loop on any bytes: PImageSize and
// .P to .81 (which bytes of a .P file are the image), .81 to .P on a
// buffer, and CopyBytes - the loop the run copies every file with - over
// in-memory ends whose kernel copy copies, is refused, stops early or fails
// part-way, with a read error and a write error at bytes taken from the
// fuzz input, with and without the checksum and a count. Also the choice of
// the direction for any input name and switches.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "tamsel/copy.h"
#include "tamsel/run.h"
#include "tamsel/snapshot.h"
#include "tamsel/testing.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using tamsel_testing::FakeEnds;
using tamsel_testing::Kernel;
using tamsel_testing::kNever;

std::uint8_t Xor(std::span<const std::uint8_t> bytes) {
  std::uint8_t x = 0;
  for (std::uint8_t b : bytes)
    x ^= b;
  return x;
}

std::uint8_t Xor(const std::string& bytes) {
  return Xor(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

// True when the .P file `p` is a bare memory image: at least 13 bytes and
// E_LINE (offsets 11, 12) - 16393 equal to its length.
bool EndsAtELine(std::span<const std::uint8_t> p) {
  return p.size() >= 13 && static_cast<std::size_t>(p[11] | p[12] << 8) == 16393 + p.size();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3)
    return 0;
  // Three control bytes, then the file. The first: bit 0 the checksum, bit
  // 1 a read error, bit 2 a write error, bits 3-5 the switches P, 81 and
  // CHECKSUM, bits 6-7 the kernel copy; the second: the buffer size (and
  // where the kernel copy stops); the third: where the error strikes.
  const std::uint8_t control = data[0];
  const std::size_t block = 1 + data[1] % 64;
  const std::span<const std::uint8_t> file(data + 3, size - 3);
  const std::string text(file.begin(), file.end());
  const bool checksum = (control & 1) != 0;
  const std::size_t read_fail = (control & 2) ? data[2] % (file.size() + 1) : kNever;
  const std::size_t write_fail = (control & 4) ? data[2] % (file.size() + 2) : kNever;
  const auto kernel = static_cast<Kernel>(control >> 6);
  const std::size_t kernel_until = data[1] % (file.size() + 1);

  // .P to .81: the whole file when it ends at E_LINE, else all but its last
  // byte.
  const auto image = tamsel_testing::ConvertPTo81(file);
  FUZZ_CHECK(image.size() == (file.empty()        ? 0
                              : EndsAtELine(file) ? file.size()
                                                  : file.size() - 1));
  FUZZ_CHECK(std::equal(image.begin(), image.end(), file.begin()));
  FUZZ_CHECK(PImageSize(file.first(std::min<std::size_t>(file.size(), P_HEAD_SIZE)), file.size()) ==
             image.size());

  // .81 to .P over the whole buffer: the bytes and the trailer; back to .81
  // gives the bytes again unless the .P file happens to end at its E_LINE.
  const Bytes p = tamsel_testing::Convert81ToP(file, checksum);
  FUZZ_CHECK(p.size() == file.size() + 1);
  FUZZ_CHECK(std::equal(file.begin(), file.end(), p.begin()));
  FUZZ_CHECK(p.back() == (checksum ? Xor(file) : DEFAULT_TRAILER));
  FUZZ_CHECK(!checksum || Xor(p) == 0);
  FUZZ_CHECK(tamsel_testing::ConvertPTo81(p).size() == (EndsAtELine(p) ? p.size() : file.size()));

  // The copy, to the end and for a count, with the buffer of `block` bytes
  // and of one byte: the same bytes and the same outcome.
  for (const std::uint64_t count : {COPY_TO_END, std::uint64_t{data[2]}}) {
    const std::size_t wanted = count == COPY_TO_END ? file.size() : static_cast<std::size_t>(count);
    FakeEnds ends(text, kernel, block, kernel_until, read_fail, write_fail);
    Bytes buffer(block);
    const CopyOutcome outcome = CopyBytes(ends, count, checksum, buffer);
    FakeEnds bytewise(text, kernel, block, kernel_until, read_fail, write_fail);
    Bytes one(1);
    const CopyOutcome by_byte = CopyBytes(bytewise, count, checksum, one);
    FUZZ_CHECK(outcome.result == by_byte.result);
    // A failing write may stop the copy at another byte; nothing else may.
    FUZZ_CHECK(outcome.result == CopyResult::kWriteError || ends.output == bytewise.output);

    FUZZ_CHECK(outcome.written == ends.output.size());
    FUZZ_CHECK(outcome.taken == ends.at && outcome.taken >= outcome.written);
    FUZZ_CHECK(outcome.taken <= wanted);
    FUZZ_CHECK(text.compare(0, ends.output.size(), ends.output) == 0);
    if (checksum) {
      FUZZ_CHECK(ends.kernel_calls == 0);
      FUZZ_CHECK(outcome.checksum == Xor(ends.output));
    }
    // The bytes the input gives before it fails, and whether it fails
    // before the copy is through (to the end, any failing read does).
    const std::size_t readable = std::min(file.size(), read_fail);
    const bool input_fails = count == COPY_TO_END ? read_fail != kNever : wanted > readable;
    if (outcome.result == CopyResult::kDone) {
      FUZZ_CHECK(!input_fails);
      FUZZ_CHECK(ends.output == text.substr(0, wanted));
      FUZZ_CHECK(ends.output.size() <= write_fail);
    } else if (outcome.result == CopyResult::kReadError) {
      // Everything before the failure is written.
      FUZZ_CHECK(input_fails);
      FUZZ_CHECK(ends.output == text.substr(0, std::min(readable, wanted)));
    } else {
      FUZZ_CHECK(write_fail != kNever && write_fail < std::min(readable, wanted));
      FUZZ_CHECK(ends.output.size() <= write_fail);
    }

    // The input alone holds the count exactly when it can be read that far.
    FakeEnds input_side(text, kernel, block, kernel_until, read_fail, write_fail);
    InputOnly<FakeEnds> input(input_side);
    const CopyResult held = CopyBytes(input, count, false, buffer).result;
    FUZZ_CHECK((held == CopyResult::kDone) == !input_fails);
    FUZZ_CHECK(input_side.output.empty() && input_side.kernel_calls == 0);
  }

  // The direction for the file's bytes as an input name.
  const TamselSwitches switches{(control & 8) != 0, (control & 16) != 0, (control & 32) != 0};
  const std::string extension = InputExtension(text);
  FUZZ_CHECK(extension.size() == std::min<std::size_t>(text.size(), 2));
  const Direction direction = ChooseDirection(switches, text);
  if (switches.eighty_one || switches.checksum)
    FUZZ_CHECK(direction == Direction::k81ToP);
  else if (switches.p || extension == ".P")
    FUZZ_CHECK(direction == Direction::kPTo81);
  else
    FUZZ_CHECK(direction == Direction::k81ToP);
  return 0;
}

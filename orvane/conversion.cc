#include "orvane/conversion.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <memory>

#include "platform/stdio_files.h"

#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))
#define ORVANE_HAVE_SSSE3 1
#include <immintrin.h>
#else
#define ORVANE_HAVE_SSSE3 0
#endif

// clang-format off
extern const std::string_view OrvaneCharText[ORVANE_CHAR_COUNT] = {
    " ", "{1}", "{2}", "{7}", "{4}", "{5}", "{T}", "{E}",
    "{A}", "{D}", "{S}", "\"", "#", "$", ":", "?",
    "(", ")", ">", "<", "=", "+", "-", "*",
    "/", ";", ",", ".", "0", "1", "2", "3",
    "4", "5", "6", "7", "8", "9", "A", "B",
    "C", "D", "E", "F", "G", "H", "I", "J",
    "K", "L", "M", "N", "O", "P", "Q", "R",
    "S", "T", "U", "V", "W", "X", "Y", "Z",
};
// clang-format on

namespace {

constexpr std::string_view kBanner1 = "\nOrvane convert Orvane2 assembler output to ASCII";
constexpr std::string_view kBanner2 = "\nWritten by Ardley";
constexpr std::string_view kBanner3 = "\nEmail:    ardley@example.org";
constexpr std::string_view kUsage1 = "\nUSAGE:";
constexpr std::string_view kUsage2 = "\nA:>Orvane filename.L filename.TXT\n";
constexpr std::string_view kReady = "\nOrvane ready\n";

// Bytes of body read and converted in one piece.
constexpr std::size_t kChunkSize = 1 << 19;

// A packed text: up to 7 text bytes in memory order, then one byte holding
// the text's length and the line flag. One 8-byte store writes the text; the
// bytes behind it are scratch that the next text overwrites.
using Packed = std::uint64_t;
constexpr unsigned kLineFlag = 0x80;  // the codes include a 118 or a 130
constexpr unsigned kLengthMask = 0x7F;

// The text `first` followed by `second` (together at most 7 bytes).
Packed Pack(std::string_view first, std::string_view second, bool line_code) {
  unsigned char bytes[sizeof(Packed)] = {};
  std::size_t n = 0;
  for (char c : first)
    bytes[n++] = static_cast<unsigned char>(c);
  for (char c : second)
    bytes[n++] = static_cast<unsigned char>(c);
  bytes[sizeof(Packed) - 1] = static_cast<unsigned char>(n | (line_code ? kLineFlag : 0));
  Packed packed;
  std::memcpy(&packed, bytes, sizeof packed);
  return packed;
}

// The byte behind the text bytes.
inline unsigned Tail(Packed packed) {
  if constexpr (std::endian::native == std::endian::little)
    return static_cast<unsigned>(packed >> 56);
  else
    return static_cast<unsigned>(packed & 0xFF);
}

inline bool IsLineCode(Packed packed) {
  return (Tail(packed) & kLineFlag) != 0;
}

// Writes a packed text at `out`; returns the new end.
inline char* Put(char* out, Packed packed) {
  std::memcpy(out, &packed, sizeof packed);
  return out + (Tail(packed) & kLengthMask);
}

bool IsLineRuleCode(unsigned code) {
  return code == ORVANE_NEWLINE || code == ORVANE_NO_INDENT;
}

std::string_view TextOf(unsigned code) {
  return code < ORVANE_CHAR_COUNT ? OrvaneCharText[code] : std::string_view();
}

// The text of every code.
const std::array<Packed, 256>& Singles() {
  static const std::array<Packed, 256> singles = [] {
    std::array<Packed, 256> t{};
    for (unsigned code = 0; code < 256; ++code)
      t[code] = Pack(TextOf(code), {}, IsLineRuleCode(code));
    return t;
  }();
  return singles;
}

// The text of every pair of codes that holds no 118 and no 130, indexed by
// the two bytes as they lie in memory, read as one 16-bit number: two body
// bytes per step. Pairs with a line code carry only the line flag.
const std::vector<Packed>& Pairs() {
  static const std::vector<Packed> pairs = [] {
    std::vector<Packed> t(1 << 16);
    for (unsigned first = 0; first < 256; ++first) {
      for (unsigned second = 0; second < 256; ++second) {
        const unsigned char bytes[2] = {static_cast<unsigned char>(first),
                                        static_cast<unsigned char>(second)};
        std::uint16_t index;
        std::memcpy(&index, bytes, sizeof index);
        if (IsLineRuleCode(first) || IsLineRuleCode(second)) {
          t[index] = Pack({}, {}, true);
        } else {
          t[index] = Pack(TextOf(first), TextOf(second), false);
        }
      }
    }
    return t;
  }();
  return pairs;
}

// puts: the text and one newline.
void Puts(std::ostream& console, std::string_view text) {
  console << text << '\n';
}

void OpenFailure(std::ostream& console, const std::string& name) {
  console << "\nERROR: cannot open " << name << "\n\n";
  console.flush();
}

}  // namespace

namespace {

// Whether a code is kept by the drop; `after_line_end`: it follows a 118.
inline bool Kept(std::uint8_t code, bool after_line_end) {
  return code < ORVANE_CHAR_COUNT || IsLineRuleCode(code) || after_line_end;
}

std::size_t DropSilentPortable(const std::uint8_t* in, std::size_t size, bool after_line_end,
                               std::uint8_t* out) {
  std::size_t kept = 0;
  for (std::size_t i = 0; i < size; ++i) {
    const std::uint8_t code = in[i];
    out[kept] = code;
    kept += Kept(code, after_line_end) ? 1 : 0;
    after_line_end = code == ORVANE_NEWLINE;
  }
  return kept;
}

#if ORVANE_HAVE_SSSE3
// For every 8-bit mask, the byte shuffle that gathers the bytes whose bits
// are set to the front.
struct Gathers {
  alignas(16) std::uint8_t shuffle[256][8];
  std::uint8_t count[256];
};

const Gathers& GatherTable() {
  static const Gathers gathers = [] {
    Gathers g{};
    for (unsigned mask = 0; mask < 256; ++mask) {
      unsigned n = 0;
      for (unsigned bit = 0; bit < 8; ++bit) {
        if (mask & (1u << bit))
          g.shuffle[mask][n++] = static_cast<std::uint8_t>(bit);
      }
      for (unsigned rest = n; rest < 8; ++rest)
        g.shuffle[mask][rest] = 0x80;  // a zero byte
      g.count[mask] = static_cast<std::uint8_t>(n);
    }
    return g;
  }();
  return gathers;
}

// Sixteen bytes a step: a mask of the bytes kept, then each half gathered by
// one byte shuffle and stored whole (its tail is overwritten by what follows).
__attribute__((target("ssse3"))) std::size_t DropSilentSsse3(const std::uint8_t* in,
                                                             std::size_t size, bool after_line_end,
                                                             std::uint8_t* out) {
  const Gathers& gathers = GatherTable();
  const __m128i line_end = _mm_set1_epi8(static_cast<char>(ORVANE_NEWLINE));
  const __m128i no_indent = _mm_set1_epi8(static_cast<char>(ORVANE_NO_INDENT));
  const __m128i high_bits = _mm_set1_epi8(static_cast<char>(0xC0));
  const __m128i zero = _mm_setzero_si128();
  const __m128i upper_half = _mm_set1_epi8(8);
  unsigned carry = after_line_end ? 1 : 0;
  std::size_t kept = 0;
  std::size_t i = 0;
  for (; i + 16 <= size; i += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
    const __m128i ends = _mm_cmpeq_epi8(bytes, line_end);
    const __m128i texts = _mm_cmpeq_epi8(_mm_and_si128(bytes, high_bits), zero);
    const __m128i keep = _mm_or_si128(_mm_or_si128(ends, texts), _mm_cmpeq_epi8(bytes, no_indent));
    const unsigned end_mask = static_cast<unsigned>(_mm_movemask_epi8(ends));
    const unsigned mask =
        (static_cast<unsigned>(_mm_movemask_epi8(keep)) | (end_mask << 1) | carry) & 0xFFFF;
    carry = end_mask >> 15;
    const unsigned low = mask & 0xFF;
    const unsigned high = mask >> 8;
    const __m128i low_shuffle =
        _mm_loadl_epi64(reinterpret_cast<const __m128i*>(gathers.shuffle[low]));
    const __m128i high_shuffle = _mm_add_epi8(
        _mm_loadl_epi64(reinterpret_cast<const __m128i*>(gathers.shuffle[high])), upper_half);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + kept), _mm_shuffle_epi8(bytes, low_shuffle));
    kept += gathers.count[low];
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + kept), _mm_shuffle_epi8(bytes, high_shuffle));
    kept += gathers.count[high];
  }
  return kept + DropSilentPortable(in + i, size - i, carry != 0, out + kept);
}

bool HaveSsse3() {
  static const bool have = __builtin_cpu_supports("ssse3");
  return have;
}

bool HaveAvx2() {
  static const bool have = __builtin_cpu_supports("avx2");
  return have;
}

// The one-byte text of every code from 0 to 63 that has one, by the high two
// bits of the six (one table of 16 each); 0 for the codes whose text is
// longer. Every one-byte text is a printable character, never 0, so a 0 from
// the look-up marks a code the vector path leaves to the byte-wise one.
struct ShortTexts {
  alignas(16) std::uint8_t text[4][16];
};

const ShortTexts& ShortTextTable() {
  static const ShortTexts table = [] {
    ShortTexts t{};
    for (unsigned code = 0; code < ORVANE_CHAR_COUNT; ++code) {
      const std::string_view text = OrvaneCharText[code];
      t.text[code >> 4][code & 15] = text.size() == 1 ? static_cast<std::uint8_t>(text[0]) : 0;
    }
    return t;
  }();
  return table;
}

// The one-byte texts of 16 codes; 0 for every code without one (a longer
// text, a line code, a code that writes nothing).
__attribute__((target("ssse3"))) inline __m128i ShortTexts16(__m128i bytes,
                                                             const __m128i table[4]) {
  const __m128i nibble = _mm_set1_epi8(0x0F);
  const __m128i low = _mm_and_si128(bytes, nibble);
  const __m128i high = _mm_and_si128(_mm_srli_epi16(bytes, 4), nibble);
  __m128i texts = _mm_setzero_si128();
  for (int row = 0; row < 4; ++row) {
    const __m128i in_row = _mm_cmpeq_epi8(high, _mm_set1_epi8(static_cast<char>(row)));
    texts = _mm_or_si128(texts, _mm_and_si128(in_row, _mm_shuffle_epi8(table[row], low)));
  }
  return texts;
}

// The same for 32 codes. A byte shuffle looks at the low four bits of each
// code (and gives 0 for the codes from 128 up); bits 4 and 5, moved to the
// top of each byte, pick the table; the codes from 64 to 127 are cleared.
__attribute__((target("avx2"))) inline __m256i ShortTexts32(__m256i bytes, const __m256i table[4]) {
  const __m256i by_bit4 = _mm256_slli_epi16(bytes, 3);
  const __m256i by_bit5 = _mm256_slli_epi16(bytes, 2);
  const __m256i low_half = _mm256_blendv_epi8(_mm256_shuffle_epi8(table[0], bytes),
                                              _mm256_shuffle_epi8(table[1], bytes), by_bit4);
  const __m256i high_half = _mm256_blendv_epi8(_mm256_shuffle_epi8(table[2], bytes),
                                               _mm256_shuffle_epi8(table[3], bytes), by_bit4);
  const __m256i texts = _mm256_blendv_epi8(low_half, high_half, by_bit5);
  return _mm256_and_si256(texts, _mm256_cmpgt_epi8(_mm256_set1_epi8(64), bytes));
}
#endif

// Whether dropping pays: a sample from the front of the piece holds at least
// one silent code in eight. Only the speed depends on the answer.
bool MostlySilent(const std::uint8_t* in, std::size_t size) {
  const std::size_t sample = size < 4096 ? size : 4096;
  std::size_t silent = 0;
  for (std::size_t i = 0; i < sample; ++i)
    silent += in[i] >= ORVANE_CHAR_COUNT && !IsLineRuleCode(in[i]) ? 1 : 0;
  return silent * 8 >= sample;
}

}  // namespace

std::size_t DropSilentOrvaneCodes(const std::uint8_t* in, std::size_t size, bool after_line_end,
                                  std::uint8_t* out) {
#if ORVANE_HAVE_SSSE3
  if (HaveSsse3())
    return DropSilentSsse3(in, size, after_line_end, out);
#endif
  return DropSilentPortable(in, size, after_line_end, out);
}

std::size_t OrvaneConverter::Convert(const std::uint8_t* in, std::size_t size, char* out) {
  if (!drop_silent_ || !MostlySilent(in, size))
    return ConvertAll(in, size, out);
  if (kept_.size() < size + kDropSlack)
    kept_.resize(size + kDropSlack);
  const std::size_t kept = DropSilentOrvaneCodes(in, size, indent_pending_, kept_.data());
  return ConvertAll(kept_.data(), kept, out);
}

namespace {

// Two bytes at a time from the table of pairs while neither is 118 or 130 and
// both lie before `end`.
inline void PairSteps(const Packed* pairs, const std::uint8_t* in, std::size_t end, std::size_t& i,
                      char*& out) {
  while (i + 1 < end) {
    std::uint16_t index;
    std::memcpy(&index, in + i, sizeof index);
    const Packed pair = pairs[index];
    if (IsLineCode(pair))
      return;
    out = Put(out, pair);
    i += 2;
  }
}

// The first byte of a line after a line end, from in[i] on: 118 keeps the
// blanks pending, 130 drops them, any other byte brings them (it is left for
// the caller). Returns whether the blanks are still pending at the end of the
// input.
inline bool LineStart(const std::uint8_t* in, std::size_t size, std::size_t& i, char*& out) {
  while (i < size && in[i] == ORVANE_NEWLINE) {
    *out++ = '\n';
    ++i;
  }
  if (i == size)
    return true;
  if (in[i] == ORVANE_NO_INDENT) {
    ++i;
  } else {
    std::memcpy(out, "        ", 8);  // the blanks and two bytes of scratch
    out += ORVANE_INDENT.size();
  }
  return false;
}

// Converts `size` kept codes from `in` into `out`, byte by byte; `pending` is
// the indent-pending flag, in and out.
std::size_t ConvertPortable(const std::uint8_t* in, std::size_t size, char* out, bool& pending) {
  const std::array<Packed, 256>& singles = Singles();
  const Packed* const pairs = Pairs().data();
  char* const start = out;
  std::size_t i = 0;
  for (;;) {
    if (pending) {
      pending = LineStart(in, size, i, out);
      if (pending)
        break;
    }
    PairSteps(pairs, in, size, i, out);
    if (i == size)
      break;
    // One byte: a text, or a line code.
    const std::uint8_t code = in[i++];
    const Packed single = singles[code];
    if (!IsLineCode(single)) {
      out = Put(out, single);
    } else if (code == ORVANE_NEWLINE) {
      *out++ = '\n';
      pending = true;
    }
  }
  return static_cast<std::size_t>(out - start);
}

// Codes the pair table takes after a three-byte text before the vector steps
// are tried again: graphics tend to come in clusters.
constexpr std::size_t kPairStretch = 32;

// The code at in[i], one without a one-byte text, and what it starts: a line
// end and the next line's start, or a stretch of codes from the pair table
// after a three-byte text. Returns whether the blanks are pending at the end
// of the input.
inline bool OtherCode(const Packed* pairs, const std::uint8_t* in, std::size_t size, std::size_t& i,
                      char*& out) {
  const std::uint8_t code = in[i++];
  if (code == ORVANE_NEWLINE) {
    *out++ = '\n';
    return LineStart(in, size, i, out);
  }
  if (code < ORVANE_CHAR_COUNT) {
    out = Put(out, Singles()[code]);
    PairSteps(pairs, in, std::min(size, i + kPairStretch), i, out);
  }
  return false;  // 130 and the codes from 64 up write nothing
}

#if ORVANE_HAVE_SSSE3
// Sixteen codes a step: their one-byte texts looked up by byte shuffles and
// stored whole; the step keeps the texts up to the first code without one.
// The store may reach 16 bytes past what is kept, never more than the codes
// not yet converted could write.
__attribute__((target("ssse3"))) std::size_t ConvertSsse3(const std::uint8_t* in, std::size_t size,
                                                          char* out, bool& pending) {
  const ShortTexts& t = ShortTextTable();
  const Packed* const pairs = Pairs().data();
  __m128i table[4];
  for (int row = 0; row < 4; ++row)
    table[row] = _mm_load_si128(reinterpret_cast<const __m128i*>(t.text[row]));
  char* const start = out;
  std::size_t i = 0;
  if (pending && LineStart(in, size, i, out))
    return static_cast<std::size_t>(out - start);
  pending = false;
  while (i + 16 <= size) {
    const __m128i texts =
        ShortTexts16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i)), table);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), texts);
    const unsigned others =
        static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(texts, _mm_setzero_si128())));
    if (others == 0) {
      i += 16;
      out += 16;
      continue;
    }
    const unsigned n = static_cast<unsigned>(std::countr_zero(others));
    i += n;
    out += n;
    if (OtherCode(pairs, in, size, i, out)) {
      pending = true;
      return static_cast<std::size_t>(out - start);
    }
  }
  out += ConvertPortable(in + i, size - i, out, pending);
  return static_cast<std::size_t>(out - start);
}

// The same, 32 codes a step.
__attribute__((target("avx2"))) std::size_t ConvertAvx2(const std::uint8_t* in, std::size_t size,
                                                        char* out, bool& pending) {
  const ShortTexts& t = ShortTextTable();
  const Packed* const pairs = Pairs().data();
  __m256i table[4];
  for (int row = 0; row < 4; ++row)
    table[row] =
        _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(t.text[row])));
  char* const start = out;
  std::size_t i = 0;
  if (pending && LineStart(in, size, i, out))
    return static_cast<std::size_t>(out - start);
  pending = false;
  while (i + 32 <= size) {
    const __m256i texts =
        ShortTexts32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + i)), table);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), texts);
    const unsigned others = static_cast<unsigned>(
        _mm256_movemask_epi8(_mm256_cmpeq_epi8(texts, _mm256_setzero_si256())));
    if (others == 0) {
      i += 32;
      out += 32;
      continue;
    }
    const unsigned n = static_cast<unsigned>(std::countr_zero(others));
    i += n;
    out += n;
    if (OtherCode(pairs, in, size, i, out)) {
      pending = true;
      return static_cast<std::size_t>(out - start);
    }
  }
  out += ConvertPortable(in + i, size - i, out, pending);
  return static_cast<std::size_t>(out - start);
}
#endif

#if ORVANE_HAVE_SSSE3
// Whether the vector steps pay: in a sample from the front of the piece, at
// most one code in 16 is one that breaks a run of one-byte texts, not
// counting the line ends, which come once a line anyway. Only the speed
// depends on the answer.
bool RunsPay(const std::uint8_t* in, std::size_t size) {
  const std::size_t sample = size < 2048 ? size : 2048;
  std::size_t breaks = 0;
  for (std::size_t i = 0; i < sample; ++i) {
    const std::uint8_t code = in[i];
    breaks += code != ORVANE_NEWLINE && code != 0 && (code < 11 || code >= ORVANE_CHAR_COUNT);
  }
  return breaks * 16 <= sample;
}
#endif

}  // namespace

bool OrvanePathSupported(OrvanePath path) {
  switch (path) {
    case OrvanePath::kBest:
    case OrvanePath::kPortable:
      return true;
#if ORVANE_HAVE_SSSE3
    case OrvanePath::kSsse3:
      return HaveSsse3();
    case OrvanePath::kAvx2:
      return HaveAvx2();
#else
    case OrvanePath::kSsse3:
    case OrvanePath::kAvx2:
      return false;
#endif
  }
  return false;
}

std::size_t OrvaneConverter::ConvertAll(const std::uint8_t* in, std::size_t size, char* out) {
#if ORVANE_HAVE_SSSE3
  const bool best = path_ == OrvanePath::kBest && RunsPay(in, size);
  if (path_ == OrvanePath::kAvx2 || (best && HaveAvx2()))
    return ConvertAvx2(in, size, out, indent_pending_);
  if (path_ == OrvanePath::kSsse3 || (best && HaveSsse3()))
    return ConvertSsse3(in, size, out, indent_pending_);
#endif
  return ConvertPortable(in, size, out, indent_pending_);
}

void OrvaneConverter::Convert(std::string_view in, std::string& out) {
  const std::size_t old_size = out.size();
  out.resize(old_size + in.size() * kMaxOutputPerByte + kOutputSlack);
  const std::size_t written =
      Convert(reinterpret_cast<const std::uint8_t*>(in.data()), in.size(), out.data() + old_size);
  out.resize(old_size + written);
}

bool ConvertOrvaneBody(std::FILE* in, std::FILE* out) {
  // Left uninitialised: only what is written is ever read.
  std::unique_ptr<std::uint8_t[]> input(new std::uint8_t[kChunkSize]);
  std::unique_ptr<char[]> output(
      new char[kChunkSize * OrvaneConverter::kMaxOutputPerByte + OrvaneConverter::kOutputSlack]);
  OrvaneConverter converter;
  for (;;) {
    const std::size_t got = fread_unlocked(input.get(), 1, kChunkSize, in);
    if (got == 0)
      return true;
    const std::size_t n = converter.Convert(input.get(), got, output.get());
    if (fwrite_unlocked(output.get(), 1, n, out) != n)
      return false;
    if (got < kChunkSize && (feof_unlocked(in) || ferror_unlocked(in)))
      return true;
  }
}

int RunOrvane(const std::vector<std::string>& args, std::ostream& console) {
  console << kBanner1 << kBanner2;
  Puts(console, kBanner3);
  if (args.size() != 2) {
    console << kUsage1;
    Puts(console, kUsage2);
    console.flush();
    return ORVANE_USAGE;
  }
  const std::string& input_name = args[0];
  const std::string& output_name = args[1];

  std::FILE* in = platform::OpenFile(input_name, "rb");
  if (in == nullptr) {
    OpenFailure(console, input_name);
    return ORVANE_INPUT_FAILURE;
  }
  std::FILE* out = platform::OpenFile(output_name, "wb");
  if (out == nullptr) {
    OpenFailure(console, output_name);
    platform::CloseFile(in);
    return ORVANE_OUTPUT_FAILURE;
  }
  // The conversion reads and writes whole pieces; the streams' own buffers
  // stay out of the way.
  std::setvbuf(in, nullptr, _IONBF, 0);
  std::setvbuf(out, nullptr, _IONBF, 0);

  std::uint8_t header[ORVANE_HEADER_SIZE];
  if (fread_unlocked(header, 1, sizeof header, in) != sizeof header) {
    console << "\nERROR: " << input_name << " is too short!\n\n";
    console.flush();
    platform::CloseFile(in);
    platform::CloseFile(out);
    return ORVANE_TOO_SHORT;
  }

  const bool written = ConvertOrvaneBody(in, out);
  platform::CloseFile(in);
  const bool write_failed = !written || std::ferror(out) != 0;
  const bool close_failed = platform::CloseFile(out) != 0;
  if (write_failed || close_failed) {
    console << "\nERROR: cannot write " << output_name << "\n\n";
    console.flush();
    return ORVANE_WRITE_FAILURE;
  }
  Puts(console, kReady);
  console.flush();
  return ORVANE_OK;
}

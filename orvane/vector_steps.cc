#include "orvane/vector_steps.h"

#include <bit>

#include "orvane/conversion.h"

#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))
#define ORVANE_HAVE_X86_VECTORS 1
#include <immintrin.h>
#else
#define ORVANE_HAVE_X86_VECTORS 0
#endif

#if ORVANE_HAVE_X86_VECTORS
namespace {

// --- The one-byte texts ----------------------------------------------------

// The one-byte text of every code from 0 to 63 that has one, in four tables
// of 16 codes each (by bits 4 and 5 of the code); 0 for the codes whose text
// is longer. Every one-byte text is a printable character, never 0, so a 0
// from the look-up marks a code the vector step leaves to the plain one.
// Filled once, by OrvaneVectorStepsFor, before any step can run; each call
// of a step loads it into registers.
alignas(16) std::uint8_t short_texts[4][16];

void FillShortTexts() {
  for (unsigned code = 0; code < ORVANE_CHAR_COUNT; ++code) {
    const std::string_view text = OrvaneCharText[code];
    short_texts[code >> 4][code & 15] = text.size() == 1 ? static_cast<std::uint8_t>(text[0]) : 0;
  }
}

// The four tables of short_texts, each in a vector register (written out
// one by one: in an array the compiler keeps them in memory).
struct Tables16 {
  __m128i row0, row1, row2, row3;
};
struct Tables32 {
  __m256i row0, row1, row2, row3;
};

__attribute__((target("ssse3"))) inline __m128i Row16(int row) {
  return _mm_load_si128(reinterpret_cast<const __m128i*>(short_texts[row]));
}

__attribute__((target("avx2"))) inline __m256i Row32(int row) {
  return _mm256_broadcastsi128_si256(Row16(row));
}

// The texts from table `row` of the codes whose high four bits are `row`; 0
// for the others.
__attribute__((target("ssse3"))) inline __m128i InRow16(__m128i table, char row, __m128i high,
                                                        __m128i low) {
  return _mm_and_si128(_mm_cmpeq_epi8(high, _mm_set1_epi8(row)), _mm_shuffle_epi8(table, low));
}

// The one-byte texts of 16 codes; 0 for every code without one (a longer
// text, a line code, a code that writes nothing). The high four bits of
// each code pick the table (codes from 64 up match none), a byte shuffle by
// the low four bits looks it up.
__attribute__((target("ssse3"))) inline __m128i ShortTexts16(__m128i codes, const Tables16& t) {
  const __m128i nibble = _mm_set1_epi8(0x0F);
  const __m128i low = _mm_and_si128(codes, nibble);
  const __m128i high = _mm_and_si128(_mm_srli_epi16(codes, 4), nibble);
  return _mm_or_si128(_mm_or_si128(InRow16(t.row0, 0, high, low), InRow16(t.row1, 1, high, low)),
                      _mm_or_si128(InRow16(t.row2, 2, high, low), InRow16(t.row3, 3, high, low)));
}

// The same for 32 codes. A byte shuffle looks at the low four bits of each
// code (and gives 0 for the codes from 128 up); bits 4 and 5, moved to the
// top of each byte, pick the table by blends; the codes from 64 to 127 are
// cleared.
__attribute__((target("avx2"))) inline __m256i ShortTexts32(__m256i codes, const Tables32& t) {
  const __m256i by_bit4 = _mm256_slli_epi16(codes, 3);
  const __m256i by_bit5 = _mm256_slli_epi16(codes, 2);
  const __m256i low_half = _mm256_blendv_epi8(_mm256_shuffle_epi8(t.row0, codes),
                                              _mm256_shuffle_epi8(t.row1, codes), by_bit4);
  const __m256i high_half = _mm256_blendv_epi8(_mm256_shuffle_epi8(t.row2, codes),
                                               _mm256_shuffle_epi8(t.row3, codes), by_bit4);
  const __m256i texts = _mm256_blendv_epi8(low_half, high_half, by_bit5);
  return _mm256_and_si256(texts, _mm256_cmpgt_epi8(_mm256_set1_epi8(64), codes));
}

// Sixteen codes a step: the texts stored whole, the step kept up to its
// first code without a one-byte text.
__attribute__((target("ssse3"))) std::size_t OneByteTextsSsse3(const std::uint8_t* in,
                                                               std::size_t size, char* out) {
  const Tables16 tables = {Row16(0), Row16(1), Row16(2), Row16(3)};
  std::size_t i = 0;
  for (; i + 16 <= size; i += 16) {
    const __m128i texts =
        ShortTexts16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i)), tables);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), texts);
    const unsigned others =
        static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(texts, _mm_setzero_si128())));
    if (others != 0)
      return i + static_cast<unsigned>(std::countr_zero(others));
  }
  return i;
}

// The same, 32 codes a step.
__attribute__((target("avx2"))) std::size_t OneByteTextsAvx2(const std::uint8_t* in,
                                                             std::size_t size, char* out) {
  const Tables32 tables = {Row32(0), Row32(1), Row32(2), Row32(3)};
  std::size_t i = 0;
  for (; i + 32 <= size; i += 32) {
    const __m256i texts =
        ShortTexts32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + i)), tables);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), texts);
    const unsigned others = static_cast<unsigned>(
        _mm256_movemask_epi8(_mm256_cmpeq_epi8(texts, _mm256_setzero_si256())));
    if (others != 0)
      return i + static_cast<unsigned>(std::countr_zero(others));
  }
  return i;
}

// --- Dropping the silent codes ---------------------------------------------

// For every 8-bit mask, the byte shuffle that gathers the bytes whose bits
// are set to the front, and their number.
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

// Sixteen codes a step: a mask of the codes kept (the texts, 118, 130 and
// every code right behind a 118), then each half gathered by one byte
// shuffle and stored whole (its tail is overwritten by what follows).
__attribute__((target("ssse3"))) std::size_t DropSilentSsse3(const std::uint8_t* in,
                                                             std::size_t size, bool after_line_end,
                                                             std::uint8_t* out) {
  static_assert(kVectorDropStep == 16);
  const Gathers& gathers = GatherTable();
  const __m128i line_end = _mm_set1_epi8(static_cast<char>(ORVANE_NEWLINE));
  const __m128i no_indent = _mm_set1_epi8(static_cast<char>(ORVANE_NO_INDENT));
  const __m128i high_bits = _mm_set1_epi8(static_cast<char>(0xC0));
  const __m128i zero = _mm_setzero_si128();
  const __m128i upper_half = _mm_set1_epi8(8);
  unsigned carry = after_line_end ? 1 : 0;
  std::size_t kept = 0;
  for (std::size_t i = 0; i + 16 <= size; i += 16) {
    const __m128i codes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
    const __m128i ends = _mm_cmpeq_epi8(codes, line_end);
    const __m128i texts = _mm_cmpeq_epi8(_mm_and_si128(codes, high_bits), zero);
    const __m128i keep = _mm_or_si128(_mm_or_si128(ends, texts), _mm_cmpeq_epi8(codes, no_indent));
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
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + kept), _mm_shuffle_epi8(codes, low_shuffle));
    kept += gathers.count[low];
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + kept), _mm_shuffle_epi8(codes, high_shuffle));
    kept += gathers.count[high];
  }
  return kept;
}

constexpr OrvaneVectorSteps kSsse3Steps = {OneByteTextsSsse3, DropSilentSsse3};
// AVX2 would gain nothing on the drop, which is not the costly part.
constexpr OrvaneVectorSteps kAvx2Steps = {OneByteTextsAvx2, DropSilentSsse3};

}  // namespace
#endif

const OrvaneVectorSteps* OrvaneVectorStepsFor(OrvanePath path) {
#if ORVANE_HAVE_X86_VECTORS
  static const bool have_ssse3 = __builtin_cpu_supports("ssse3");
  static const bool have_avx2 = __builtin_cpu_supports("avx2");
  static const bool filled = (FillShortTexts(), true);
  (void)filled;
  switch (path) {
    case OrvanePath::kBest:
      return have_avx2 ? &kAvx2Steps : have_ssse3 ? &kSsse3Steps : nullptr;
    case OrvanePath::kAvx2:
      return have_avx2 ? &kAvx2Steps : nullptr;
    case OrvanePath::kSsse3:
      return have_ssse3 ? &kSsse3Steps : nullptr;
    case OrvanePath::kPortable:
      break;
  }
#else
  (void)path;
#endif
  return nullptr;
}

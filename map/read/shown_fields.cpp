#include "map/read/shown_fields.h"

#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "report/report_format.h"

namespace {

static_assert(kShownFieldSize == 8, "a field is read as one 64-bit word");

// The field's bytes as a word, the first byte lowest.
std::uint64_t Load(const char* text) {
  std::uint64_t word;
  std::memcpy(&word, text, sizeof word);
  if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
  return word;
}

// A field "d.ddddd\t" is, byte by byte from the lowest: a digit, '.', five digits, a TAB.
constexpr std::uint64_t kDigitBytes = 0x00ff'ffff'ffff'00ff;
constexpr std::uint64_t kFixedBytes = ~kDigitBytes;
constexpr std::uint64_t kFixed = 0x0900'0000'0000'2e00;  // the TAB and the '.'
constexpr std::uint64_t kHighNibbles = 0x00f0'f0f0'f0f0'00f0 & kDigitBytes;
constexpr std::uint64_t kZeros = 0x0030'3030'3030'0030;  // '0' in each digit byte
constexpr std::uint64_t kSixes = 0x0006'0606'0606'0006;

// Zero when `word` is a well-formed field; its value in `value` then.
std::uint64_t ParseField(std::uint64_t word, std::uint32_t& value) {
  const std::uint64_t digits = word & kDigitBytes;
  // A byte is a digit when its high nibble is 3 and stays 3 with 6 added. Adding 6 carries out
  // of a byte only when its high nibble is F, which the first test already rejects.
  std::uint64_t bad = (word & kFixedBytes) ^ kFixed;
  bad |= (digits & kHighNibbles) ^ kZeros;
  bad |= ((digits + kSixes) & kHighNibbles) ^ kZeros;
  // Bytes d0 . d1 d2 d3 d4 d5 TAB (first lowest) become 0 0 d0 d1 d2 d3 d4 d5 as numbers 0-9:
  // eight decimal digits, the most significant lowest, which three steps combine.
  std::uint64_t v = (digits - kZeros) & kDigitBytes;
  v = ((v & 0xff) << 16) | ((v & 0x00ff'ffff'ffff'0000) << 8);
  v = (v * 10 + (v >> 8)) & 0x00ff'00ff'00ff'00ff;
  v = (v * 100 + (v >> 16)) & 0x0000'ffff'0000'ffff;
  v = (v * 10000 + (v >> 32)) & 0xffff'ffff;
  bad |= v > kShownOne;
  value = static_cast<std::uint32_t>(v);
  return bad;
}

#if defined(__SSE2__)

// Two fields in 16 bytes.
__m128i Pair(char a, char b, char c, char d, char e, char f, char g, char h) {
  return _mm_setr_epi8(a, b, c, d, e, f, g, h, a, b, c, d, e, f, g, h);
}

// Four fields at `text` into `out`; false when any is not well formed. Each byte less what it
// should be is at most 9 in a digit's place and 0 in the '.' and the TAB's; two multiply-adds
// then weigh the digits, a field's first three and last three apart.
bool ParseFourFields(const char* text, std::uint32_t* out) {
  const __m128i expected = Pair('0', '.', '0', '0', '0', '0', '0', '\t');
  const __m128i most = Pair(9, 0, 9, 9, 9, 9, 9, 0);
  const __m128i zero = _mm_setzero_si128();
  // d0 . d1 d2 d3 d4 d5 TAB as 16-bit numbers: 100 d0, 10 d1 + d2, 100 d3 + 10 d4, d5.
  const __m128i weights = _mm_setr_epi16(100, 0, 10, 1, 100, 10, 1, 0);
  // Then (100 d0 + 10 d1 + d2) * 1000 and 100 d3 + 10 d4 + d5.
  const __m128i thousands = _mm_setr_epi16(1000, 1000, 1, 1, 1000, 1000, 1, 1);
  __m128i halves[2];
  __m128i good = _mm_set1_epi8(-1);
  for (int k = 0; k < 2; ++k) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + 16 * k));
    const __m128i digits = _mm_sub_epi8(bytes, expected);
    good = _mm_and_si128(good, _mm_cmpeq_epi8(_mm_max_epu8(digits, most), most));
    const __m128i parts = _mm_packs_epi32(_mm_madd_epi16(_mm_unpacklo_epi8(digits, zero), weights),
                                          _mm_madd_epi16(_mm_unpackhi_epi8(digits, zero), weights));
    const __m128i sums = _mm_madd_epi16(parts, thousands);
    halves[k] = _mm_add_epi32(sums, _mm_srli_epi64(sums, 32));  // values in 32-bit lanes 0, 2
  }
  const __m128i values =
      _mm_unpacklo_epi64(_mm_shuffle_epi32(halves[0], 0x08), _mm_shuffle_epi32(halves[1], 0x08));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), values);
  const __m128i above = _mm_cmpgt_epi32(values, _mm_set1_epi32(static_cast<int>(kShownOne)));
  return _mm_movemask_epi8(good) == 0xffff && _mm_movemask_epi8(above) == 0;
}

#endif

}  // namespace

bool ParseShownFields(const char* text, std::size_t count, std::uint32_t* out) {
  std::size_t i = 0;
  bool good = true;
#if defined(__SSE2__)
  for (; i + 4 <= count; i += 4, text += 4 * kShownFieldSize) {
    good &= ParseFourFields(text, out + i);
  }
#endif
  std::uint64_t bad = 0;
  for (; i < count; ++i, text += kShownFieldSize) bad |= ParseField(Load(text), out[i]);
  return good && bad == 0;
}

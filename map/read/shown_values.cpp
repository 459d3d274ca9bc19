#include "map/read/shown_values.h"

#include <algorithm>
#include <array>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// For each byte of 17th bits, the eight values' 17th bits in place.
constexpr auto kSpreadBits = [] {
  std::array<std::array<std::uint32_t, 8>, 256> spread{};
  for (std::size_t bits = 0; bits < 256; ++bits) {
    for (std::size_t k = 0; k < 8; ++k) spread[bits][k] = (bits >> k & 1) << 16;
  }
  return spread;
}();

// The 17th bits of 64 values, the first lowest.
std::uint64_t SeventeenthBits(const std::uint32_t* values) {
  std::uint64_t bits = 0;
#if defined(__SSE2__)
  for (int k = 0; k < 64; k += 4) {
    const __m128i four = _mm_loadu_si128(reinterpret_cast<const __m128i*>(values + k));
    const auto signs = _mm_movemask_ps(_mm_castsi128_ps(_mm_slli_epi32(four, 15)));
    bits |= static_cast<std::uint64_t>(signs) << k;
  }
#else
  for (int k = 0; k < 64; ++k) bits |= static_cast<std::uint64_t>(values[k] >> 16 & 1) << k;
#endif
  return bits;
}

}  // namespace

ShownValues::ShownValues(std::size_t size) : size_(size), low_(size), high_((size + 63) / 64) {}

ShownValues ShownValues::Of(std::span<const std::uint32_t> values) {
  ShownValues shown(values.size());
  shown.Store(0, values);
  return shown;
}

void ShownValues::Read(std::size_t first, std::span<std::uint32_t> out) const {
  const std::size_t end = first + out.size();
  std::uint32_t* value = out.data();
  std::size_t i = first;
  // One at a time up to a group of eight, then eight at a time, then the rest.
  for (; i < end && i % 8 != 0; ++i) *value++ = (*this)[i];
  for (; i + 8 <= end; i += 8, value += 8) {
    const auto& spread = kSpreadBits[high_[i / 64] >> (i % 64) & 0xff];
    for (std::size_t k = 0; k < 8; ++k) value[k] = low_[i + k] | spread[k];
  }
  for (; i < end; ++i) *value++ = (*this)[i];
}

void ShownValues::Store(std::size_t first, std::span<const std::uint32_t> values) {
  std::uint16_t* const low = low_.data() + first;
  for (std::size_t k = 0; k < values.size(); ++k) low[k] = static_cast<std::uint16_t>(values[k]);
  // The 17th bits a word at a time; a word the values begin or end inside keeps its other bits.
  const std::size_t end = first + values.size();
  for (std::size_t i = first; i < end;) {
    const std::size_t word = i / 64;
    const std::size_t stop = std::min(end, (word + 1) * 64);
    const std::uint32_t* const run = values.data() + (i - first);
    if (stop - i == 64) {
      high_[word] = SeventeenthBits(run);
    } else {
      std::uint64_t bits = 0;
      std::uint64_t mask = 0;
      for (std::size_t k = 0; k < stop - i; ++k) {
        const std::uint64_t bit = std::uint64_t{1} << ((i + k) % 64);
        bits |= run[k] >> 16 & 1 ? bit : 0;
        mask |= bit;
      }
      high_[word] = (high_[word] & ~mask) | bits;
    }
    i = stop;
  }
}

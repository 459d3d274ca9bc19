#include "report/shown_value.h"

#include <array>
#include <cmath>
#include <cstring>

#include "matrix/similarity.h"
#include "report/number_format.h"

namespace {

// Run-time selection of the widest vectors needs ifunc, which ELF targets have.
#if defined(__x86_64__) && defined(__ELF__)
#define PELLANDO_VECTOR_CLONES __attribute__((target_clones("avx512f", "avx2", "default")))
#else
#define PELLANDO_VECTOR_CLONES
#endif

// An estimate of a shown value, plus 1/2: the same bits wherever it is computed, as the two
// roundings are never fused into one.
inline double EstimatePlusHalf(double similarity) {
  const double scaled = similarity * 1e5;
  return scaled + 0.5;
}

// Whether an estimate plus 1/2, t, lies within `margin` of a boundary, where its rounding could
// go either way: k is t's integer part, so the fraction is exact.
inline bool NearBoundary(double t, int k, double margin) {
  const double fraction = t - k;
  return (fraction < margin) | (fraction > 1 - margin);
}

// The shown values estimated from the similarities times 10^5 plus 1/2; returns whether any of
// them lies near a boundary. Written without branches, so that it runs in vectors.
PELLANDO_VECTOR_CLONES
bool EstimateShownValues(const double* similarities, std::size_t count, std::uint32_t* out,
                         double margin) {
  int near = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const double t = EstimatePlusHalf(similarities[i]);
    const int k = static_cast<int>(t);
    near |= NearBoundary(t, k, margin);
    out[i] = static_cast<std::uint32_t>(k);
  }
  return near != 0;
}

// The same for overall similarities, estimated in double precision: two roundings fewer than
// the exact path, and an error of at most 1.5 double ulps.
PELLANDO_VECTOR_CLONES
bool EstimateShownOverallValues(const double* intra, const double* inter, std::size_t count,
                                std::uint32_t* out, double margin) {
  int near = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const double t = EstimatePlusHalf(std::sqrt(intra[i] * inter[i]));
    const int k = static_cast<int>(t);
    near |= NearBoundary(t, k, margin);
    out[i] = static_cast<std::uint32_t>(k);
  }
  return near != 0;
}

// "d.dd" for each shown value / 1000, and "ddd\t" for each remainder.
struct TextParts {
  std::array<std::array<char, 4>, kShownOne / 1000 + 1> head;
  std::array<std::array<char, 4>, 1000> tail;
};

constexpr TextParts kTextParts = [] {
  TextParts parts{};
  for (std::size_t i = 0; i < parts.head.size(); ++i) {
    parts.head[i] = {static_cast<char>('0' + i / 100), '.', static_cast<char>('0' + i / 10 % 10),
                     static_cast<char>('0' + i % 10)};
  }
  for (std::size_t i = 0; i < parts.tail.size(); ++i) {
    parts.tail[i] = {static_cast<char>('0' + i / 100), static_cast<char>('0' + i / 10 % 10),
                     static_cast<char>('0' + i % 10), '\t'};
  }
  return parts;
}();

}  // namespace

std::uint32_t ShownValue(Extended similarity) {
  return static_cast<std::uint32_t>(RoundedHundredThousandths(similarity));
}

void ShownValues(std::span<const double> similarities, std::span<std::uint32_t> out,
                 double margin) {
  if (!EstimateShownValues(similarities.data(), similarities.size(), out.data(), margin)) return;
  for (std::size_t i = 0; i < similarities.size(); ++i) {
    if (NearBoundary(EstimatePlusHalf(similarities[i]), static_cast<int>(out[i]), margin)) {
      out[i] = ShownValue(ToExtended(similarities[i]));
    }
  }
}

void ShownOverallValues(std::span<const double> intra, std::span<const double> inter,
                        std::span<std::uint32_t> out, double margin) {
  if (!EstimateShownOverallValues(intra.data(), inter.data(), intra.size(), out.data(), margin)) {
    return;
  }
  for (std::size_t i = 0; i < intra.size(); ++i) {
    if (NearBoundary(EstimatePlusHalf(std::sqrt(intra[i] * inter[i])), static_cast<int>(out[i]),
                     margin)) {
      out[i] = ShownValue(CombineSimilarities(intra[i], inter[i]));
    }
  }
}

char* WriteShownValues(char* out, std::span<const std::uint32_t> values) {
  for (const std::uint32_t value : values) {
    std::memcpy(out, kTextParts.head[value / 1000].data(), 4);
    std::memcpy(out + 4, kTextParts.tail[value % 1000].data(), 4);
    out += kShownTextSize + 1;
  }
  return out;
}

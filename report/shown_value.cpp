#include "report/shown_value.h"

#include <cmath>

#include "matrix/similarity_kernel.h"
#include "report/number_format.h"

namespace {

// Run-time selection of the widest vectors needs ifunc, which ELF targets have.
#if defined(__x86_64__) && defined(__ELF__)
#define PELLANDO_VECTOR_CLONES __attribute__((target_clones("avx512f", "avx2", "default")))
#else
#define PELLANDO_VECTOR_CLONES
#endif

// An estimate's shown value plus 1/2 and its error: the estimate's own (see the margin) plus two
// roundings of at most 2^-37 each; the boundary itself lies up to 5e-13 below k + 1/2, where
// the rounding to 17 decimals moves it.
static_assert(kShownValueMargin > 1e5 * kSimilarityEstimateError * (1 + 0x1p-7) + 0x1p-36 + 5e-13);

// The estimate times 10^5, plus 1/2: the same bits wherever it is computed, as the two roundings
// are never fused into one.
inline double ScaledPlusHalf(double estimate) {
  const double scaled = estimate * 1e5;
  return scaled + 0.5;
}

// Whether t, an estimate's shown value plus 1/2, lies within `margin` of a boundary, where its
// rounding could go either way; k is t's integer part, as the vector loops found it.
inline bool NearBoundary(double t, std::uint32_t k, double margin) {
  const double fraction = t - k;
  return (fraction < margin) | (fraction > 1 - margin);
}

// The shown values of the estimates as they stand; returns whether any of them lies near a
// boundary. Written without branches, so that it runs in vectors.
PELLANDO_VECTOR_CLONES
bool EstimateShownValues(const double* estimates, std::size_t count, std::uint32_t* out,
                         double margin) {
  int near = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const double t = ScaledPlusHalf(estimates[i]);
    const auto k = static_cast<std::uint32_t>(static_cast<int>(t));
    near |= NearBoundary(t, k, margin);
    out[i] = k;
  }
  return near != 0;
}

PELLANDO_VECTOR_CLONES
bool EstimateShownOverallValues(const double* intra, const double* inter, std::size_t count,
                                std::uint32_t* out, double margin) {
  int near = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const double t = ScaledPlusHalf(OverallEstimate(intra[i], inter[i]));
    const auto k = static_cast<std::uint32_t>(static_cast<int>(t));
    near |= NearBoundary(t, k, margin);
    out[i] = k;
  }
  return near != 0;
}

}  // namespace

std::uint32_t ShownValue(Extended similarity) {
  return static_cast<std::uint32_t>(RoundedHundredThousandths(similarity));
}

bool EstimateShownValues(std::span<const double> estimates, std::span<std::uint32_t> out,
                         double margin) {
  return EstimateShownValues(estimates.data(), estimates.size(), out.data(), margin);
}

bool EstimateShownOverallValues(std::span<const double> intra, std::span<const double> inter,
                                std::span<std::uint32_t> out, double margin) {
  return EstimateShownOverallValues(intra.data(), inter.data(), intra.size(), out.data(), margin);
}

bool NearShownBoundary(double estimate, std::uint32_t shown, double margin) {
  return NearBoundary(ScaledPlusHalf(estimate), shown, margin);
}

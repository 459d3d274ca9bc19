#pragma once
// The shown values of similarities (see report_format.h). The functions below take estimates of
// similarities (see kSimilarityEstimateError) and find their shown values in double precision,
// asking for the exact similarity only where an estimate lies within kShownValueMargin of a
// boundary between two shown values.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>

#include "matrix/extended.h"
#include "report/report_format.h"

// How near a boundary between two shown values (in units of 10^-5) an estimate must be for the
// exact path to decide. An estimate within kSimilarityEstimateError of its similarity, and of an
// overall similarity made from two such, errs by less than 2.9e-9 units; this is 3.7e-9.
inline constexpr double kShownValueMargin = 0x1p-28;

// The shown value of a similarity in [0, 1], exactly.
std::uint32_t ShownValue(Extended similarity);

// The estimate of an overall similarity made from estimates of its two parts.
inline double OverallEstimate(double intra, double inter) { return std::sqrt(intra * inter); }

// out[i] = the shown value of estimates[i] as it stands; returns whether any of them lies within
// `margin` of a boundary.
bool EstimateShownValues(std::span<const double> estimates, std::span<std::uint32_t> out,
                         double margin);

// The same for OverallEstimate(intra[i], inter[i]).
bool EstimateShownOverallValues(std::span<const double> intra, std::span<const double> inter,
                                std::span<std::uint32_t> out, double margin);

// Whether `shown`, the shown value of `estimate` as it stands, may be wrong by `margin`.
bool NearShownBoundary(double estimate, std::uint32_t shown, double margin);

// The shown values of similarities from their estimates in (2^-500, 1]: out[i] =
// ShownValue(exact(i)), where exact(i) gives the exact similarity that estimates[i] stands for;
// it is called only near a boundary. `margin` is for tests only.
template <typename Exact>
void ShownValues(std::span<const double> estimates, std::span<std::uint32_t> out,
                 const Exact& exact, double margin = kShownValueMargin) {
  if (!EstimateShownValues(estimates, out, margin)) return;
  for (std::size_t i = 0; i < estimates.size(); ++i) {
    if (NearShownBoundary(estimates[i], out[i], margin)) out[i] = ShownValue(exact(i));
  }
}

// The shown values of overall similarities from estimates of their parts: out[i] =
// ShownValue(exact(i)), where exact(i) gives the exact overall similarity that intra[i] and
// inter[i] stand for; it is called only near a boundary. `margin` is for tests only.
template <typename Exact>
void ShownOverallValues(std::span<const double> intra, std::span<const double> inter,
                        std::span<std::uint32_t> out, const Exact& exact,
                        double margin = kShownValueMargin) {
  if (!EstimateShownOverallValues(intra, inter, out, margin)) return;
  for (std::size_t i = 0; i < intra.size(); ++i) {
    if (NearShownBoundary(OverallEstimate(intra[i], inter[i]), out[i], margin)) {
      out[i] = ShownValue(exact(i));
    }
  }
}

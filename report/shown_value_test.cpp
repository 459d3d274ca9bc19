#include "report/shown_value.h"

#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "matrix/similarity.h"
#include "matrix/similarity_kernel.h"
#include "report/number_format.h"

namespace {

// The doubles nearest the boundaries between shown values, (j + 1/2) / 10^5, and three ulps
// on either side: the values whose two roundings decide against a one-step estimate.
std::vector<double> NearBoundaries(std::size_t stride) {
  std::vector<double> values;
  for (std::size_t j = 0; j < kShownOne; j += stride) {
    double v = (2.0 * static_cast<double>(j) + 1) / 2e5;
    for (int i = 0; i < 3; ++i) v = std::nextafter(v, 0.0);
    for (int i = 0; i < 7; ++i, v = std::nextafter(v, 2.0)) values.push_back(v);
  }
  return values;
}

// `value` moved by `relative` of itself (up to the rounding, which stays within the move).
double Moved(double value, double relative) {
  const double moved = value + value * relative;
  return std::abs(moved - value) <= value * std::abs(relative) ? moved
                                                               : std::nextafter(moved, value);
}

// The estimates a kernel may give for `values`: the values themselves, and the two ends of
// the error bound.
std::vector<std::vector<double>> EstimatesOf(const std::vector<double>& values) {
  std::vector<std::vector<double>> estimates(3, values);
  for (std::size_t i = 0; i < values.size(); ++i) {
    estimates[1][i] = Moved(values[i], kSimilarityEstimateError);
    estimates[2][i] = Moved(values[i], -kSimilarityEstimateError);
  }
  return estimates;
}

// Mismatches of ShownValues on `estimates` of `values` against the exact path.
int ShownValueMismatches(const std::vector<double>& values, const std::vector<double>& estimates,
                         double margin) {
  std::vector<std::uint32_t> shown(values.size());
  ShownValues(
      estimates, shown, [&](std::size_t i) { return ToExtended(values[i]); }, margin);
  int mismatches = 0;
  for (std::size_t i = 0; i < values.size(); ++i) {
    mismatches += shown[i] != ShownValue(ToExtended(values[i]));
  }
  return mismatches;
}

// Pairs whose overall similarity lies within a few double ulps of a boundary: intra at random,
// inter the boundary's square divided by it, and its neighbours.
void NearOverallBoundaries(std::vector<double>& intra, std::vector<double>& inter) {
  std::mt19937_64 random(17);
  for (int n = 0; n < 30000; ++n) {
    const double boundary = (2.0 * static_cast<double>(random() % kShownOne) + 1) / 2e5;
    const double a = boundary + (1 - boundary) * std::ldexp(double(random() >> 11), -53);
    double b = boundary * boundary / a;
    for (int i = 0; i < 3; ++i) b = std::nextafter(b, 0.0);
    for (int i = 0; i < 7; ++i, b = std::nextafter(b, 2.0)) {
      intra.push_back(a);
      inter.push_back(b);
    }
  }
}

int OverallMismatches(const std::vector<double>& intra, const std::vector<double>& inter,
                      const std::vector<double>& intra_estimates,
                      const std::vector<double>& inter_estimates, double margin) {
  std::vector<std::uint32_t> shown(intra.size());
  const auto exact = [&](std::size_t i) { return CombineSimilarities(intra[i], inter[i]); };
  ShownOverallValues(intra_estimates, inter_estimates, shown, exact, margin);
  int mismatches = 0;
  for (std::size_t i = 0; i < intra.size(); ++i) mismatches += shown[i] != ShownValue(exact(i));
  return mismatches;
}

}  // namespace

TEST(ShownValue, IsTheReportsRoundingInUnitsOfTenToMinus5) {
  const struct {
    Extended value;
    std::uint32_t shown;
  } cases[] = {
      {{0, 0}, 0},
      {ToExtended(1.0), kShownOne},
      {ToExtended(0.9999951), kShownOne},  // rounds up into the units
      {ToExtended(0.999995), 99999},       // the double is a little below
      {ToExtended(21.0 / 64), 32813},      // a tie at the sixth decimal goes up
      {ToExtended(std::nextafter(21.0 / 64, 0.0)), 32812},
      {ToExtended(65535.0 / 65536), 99998},
      {ToExtended(511.0 / 65536), 780},
  };
  for (const auto& c : cases) EXPECT_EQ(ShownValue(c.value), c.shown) << c.shown;
}

// Values at every boundary, estimated exactly and at both ends of the error bound: the exact
// path decides all of them. With half the margin the far estimates go wrong, so the cases
// reach where it matters.
TEST(ShownValues, MatchTheExactPathAtEveryBoundary) {
  const std::vector<double> values = NearBoundaries(1);
  const std::vector<std::vector<double>> estimates = EstimatesOf(values);
  for (const std::vector<double>& estimate : estimates) {
    EXPECT_EQ(ShownValueMismatches(values, estimate, kShownValueMargin), 0);
  }
  EXPECT_GT(ShownValueMismatches(values, estimates[1], kShownValueMargin / 2), 0);
  EXPECT_GT(ShownValueMismatches(values, estimates[2], kShownValueMargin / 2), 0);
}

TEST(ShownValues, MatchTheExactPathOnRandomSimilarities) {
  std::mt19937_64 random(5);
  std::vector<double> values;
  for (int i = 0; i < 200000; ++i) {
    values.push_back(std::ldexp(double(random() >> 11), -53 - int(random() % 20)));
  }
  values.push_back(1.0);
  values.push_back(std::ldexp(1.0, -449));
  for (const std::vector<double>& estimate : EstimatesOf(values)) {
    EXPECT_EQ(ShownValueMismatches(values, estimate, kShownValueMargin), 0);
  }
}

// Overall similarities near every kind of boundary, from parts estimated at the ends of the
// bound in the same direction, where their errors add up.
TEST(ShownOverallValues, MatchTheExactPathNearBoundaries) {
  std::vector<double> intra, inter;
  NearOverallBoundaries(intra, inter);
  const std::vector<std::vector<double>> intra_estimates = EstimatesOf(intra);
  const std::vector<std::vector<double>> inter_estimates = EstimatesOf(inter);
  for (std::size_t end = 0; end < 3; ++end) {
    EXPECT_EQ(OverallMismatches(intra, inter, intra_estimates[end], inter_estimates[end],
                                kShownValueMargin),
              0);
  }
  EXPECT_GT(OverallMismatches(intra, inter, intra_estimates[1], inter_estimates[1],
                              kShownValueMargin / 2),
            0);
}

TEST(ShownOverallValues, MatchTheExactPathOnRandomSimilarities) {
  std::mt19937_64 random(8);
  std::vector<double> intra, inter;
  for (int i = 0; i < 200000; ++i) {
    intra.push_back(std::ldexp(double(random() >> 11), -53 - int(random() % 40)));
    inter.push_back(i % 7 == 0 ? 1.0
                               : std::ldexp(double(random() >> 11), -53 - int(random() % 40)));
  }
  EXPECT_EQ(OverallMismatches(intra, inter, intra, inter, kShownValueMargin), 0);
}

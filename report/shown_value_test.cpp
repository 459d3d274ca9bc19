#include "report/shown_value.h"

#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "matrix/similarity.h"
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

// Mismatches of ShownValues against the exact path.
int ShownValueMismatches(const std::vector<double>& values, double margin) {
  std::vector<std::uint32_t> shown(values.size());
  ShownValues(values, shown, margin);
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
                      double margin) {
  std::vector<std::uint32_t> shown(intra.size());
  ShownOverallValues(intra, inter, shown, margin);
  int mismatches = 0;
  for (std::size_t i = 0; i < intra.size(); ++i) {
    mismatches += shown[i] != ShownValue(CombineSimilarities(intra[i], inter[i]));
  }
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

TEST(WriteShownValues, WritesEveryShownValueAsFiveDecimalsAndATab) {
  std::vector<std::uint32_t> every(kShownOne + 1);
  for (std::uint32_t k = 0; k <= kShownOne; ++k) every[k] = k;
  std::string text(every.size() * (kShownTextSize + 1), '\0');
  ASSERT_EQ(WriteShownValues(text.data(), every), text.data() + text.size());
  for (std::uint32_t k = 0; k <= kShownOne; ++k) {
    char expected[16];
    std::snprintf(expected, sizeof expected, "%u.%05u\t", k / kShownOne, k % kShownOne);
    ASSERT_EQ(text.substr(k * (kShownTextSize + 1), kShownTextSize + 1), expected) << k;
  }
}

TEST(ShownValues, MatchTheExactPathAtEveryBoundary) {
  const std::vector<double> values = NearBoundaries(1);
  EXPECT_EQ(ShownValueMismatches(values, kShownValueMargin), 0);
  // Without the margin the estimate goes wrong here, so the cases reach where it matters.
  EXPECT_GT(ShownValueMismatches(values, 0), 0);
}

TEST(ShownValues, MatchTheExactPathOnRandomSimilarities) {
  std::mt19937_64 random(5);
  std::vector<double> values;
  for (int i = 0; i < 200000; ++i) {
    values.push_back(std::ldexp(double(random() >> 11), -53 - int(random() % 20)));
  }
  values.push_back(1.0);
  values.push_back(std::ldexp(1.0, -449));
  EXPECT_EQ(ShownValueMismatches(values, kShownValueMargin), 0);
}

TEST(ShownOverallValues, MatchTheExactPathNearBoundaries) {
  std::vector<double> intra, inter;
  NearOverallBoundaries(intra, inter);
  EXPECT_EQ(OverallMismatches(intra, inter, kShownValueMargin), 0);
  EXPECT_GT(OverallMismatches(intra, inter, 0), 0);
}

TEST(ShownOverallValues, MatchTheExactPathOnRandomSimilarities) {
  std::mt19937_64 random(8);
  std::vector<double> intra, inter;
  for (int i = 0; i < 200000; ++i) {
    intra.push_back(std::ldexp(double(random() >> 11), -53 - int(random() % 40)));
    inter.push_back(i % 7 == 0 ? 1.0
                               : std::ldexp(double(random() >> 11), -53 - int(random() % 40)));
  }
  EXPECT_EQ(OverallMismatches(intra, inter, kShownValueMargin), 0);
}

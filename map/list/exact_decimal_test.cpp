#include "map/list/exact_decimal.h"

#include <gtest/gtest.h>

namespace {

TEST(ExactDecimal, ParsesDecimalsFromZeroToOne) {
  const struct {
    const char* text;
    std::uint32_t least_shown;  // at or above it
    bool shown;                 // a multiple of 10^-5
  } cases[] = {
      {"0.95", 95000, true},
      {"0.950000", 95000, true},
      {".95", 95000, true},
      {"0.950001", 95001, false},
      {"0.9499999999", 95000, false},
      {"0.99999", 99999, true},
      {"0.999991", 100000, false},
      {"1", 100000, true},
      {"1.", 100000, true},
      {"01.000", 100000, true},
      {"0", 0, true},
      {"0.", 0, true},
      {"000", 0, true},
      {"0.00000000000000000001", 1, false},
      {"0.95000000000000000000000000000000001", 95001, false},
  };
  for (const auto& c : cases) {
    const std::optional<ExactDecimal> value = ExactDecimal::Parse(c.text);
    ASSERT_TRUE(value) << c.text;
    EXPECT_EQ(value->LeastShownAtOrAbove(), c.least_shown) << c.text;
    EXPECT_EQ(value->AsShown().has_value(), c.shown) << c.text;
    if (c.shown) {
      EXPECT_EQ(*value->AsShown(), c.least_shown) << c.text;
    }
  }
  for (const char* text : {"", ".", "-0", "+0.5", "1.00001", "2", "10", "0,95", "0.9.5", " 0.5",
                           "0.5 ", "1e-1", "nan", "inf", "0x1", "0.5\n", "٠.٥"}) {
    EXPECT_FALSE(ExactDecimal::Parse(text)) << text;
  }
}

// The average sum / count of shown values against decimals just below, at and just above it:
// past the precision of a double, and past the fifth decimal.
TEST(ExactDecimal, ComparesAveragesExactly) {
  const struct {
    std::uint64_t sum, count;
    const char* text;
    bool at_most;
  } cases[] = {
      {95000, 1, "0.95", true},
      {95000, 1, "0.950000000000000001", false},  // the same double as 0.95
      {95000, 1, "0.949999999999999999", true},
      {190001, 2, "0.950005", true},  // 95000.5
      {190001, 2, "0.9500050", true},
      {190001, 2, "0.95000500000000000000001", false},
      {190001, 2, "0.95001", false},
      {100000, 3, "0.33333333333333333333333333", true},  // 33333.333...
      {100000, 3, "0.33333333333333333333333334", false},
      {100000, 3, "0.33334", false},
      {1, 7, "0.00000142857142857142857", true},  // 0.142857... of a unit
      {1, 7, "0.00000142857142857142858", false},
      {100000, 1, "1", true},
      {99999 * 4 + 3, 4, "1", false},
      {0, 5, "0", true},
      {0, 5, "0.00000000000000000001", false},
      // A count of 2^40: the remainder grows large in the long division.
      {(std::uint64_t{1} << 40) * 95001 - 1, std::uint64_t{1} << 40, "0.95001", false},
      {(std::uint64_t{1} << 40) * 95001 - 1, std::uint64_t{1} << 40, "0.950009999999999", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ExactDecimal::Parse(c.text)->AtMostAverage(c.sum, c.count), c.at_most)
        << c.sum << "/" << c.count << " against " << c.text;
  }
}

}  // namespace

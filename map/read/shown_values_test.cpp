/*
 * Checks that ShownValues returns exactly what was put in, with its low 16 bits and its 17th bit
 * kept apart. The tests cover the values around 65536, stores that begin or end inside a 64-value
 * group, Read from offsets that are not multiples of eight, and the iterator used by standard
 * algorithms. All reads go through the iterator and operator[].
 */
#include "map/read/shown_values.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <vector>

namespace {

// Values on both sides of the 17th bit, and the ends of the scale.
const std::vector<std::uint32_t> kEdges = {0, 1, 65535, 65536, 65537, 99999, 100000, 131071};

// Copies the values one at a time through the iterator, so each comparison tests operator[] and
// not Read.
std::vector<std::uint32_t> All(const ShownValues& values) { return {values.begin(), values.end()}; }

TEST(ShownValues, KeepsSeventeenBits) {
  // Each edge value at every place of two 64-value groups, among other values.
  for (const std::uint32_t value : kEdges) {
    for (std::size_t at = 0; at < 130; ++at) {
      std::vector<std::uint32_t> expected(130);
      for (std::size_t i = 0; i < expected.size(); ++i) {
        // Because 5 and 8 share no factor, neighbouring slots get different edge values. For at =
        // 0, slot 1 holds kEdges[5] = 99999, so each 64-bit word mixes set and clear 17th bits.
        expected[i] = kEdges[(i * 5 + at) % kEdges.size()];
      }
      expected[at] = value;
      const ShownValues values = ShownValues::Of(expected);
      ASSERT_EQ(values.size(), expected.size());
      ASSERT_EQ(values[at], value) << at;
      ASSERT_EQ(All(values), expected) << value << " at " << at;
    }
  }
}

TEST(ShownValues, StoresRunsThatBeginAndEndInsideGroups) {
  std::mt19937 random(7);
  std::vector<std::uint32_t> expected(1000);
  ShownValues values(expected.size());
  EXPECT_EQ(All(values), expected);  // all 0 at first
  // first is in 0..999 and size in 0..1000 - first. Runs can therefore be empty, can reach the
  // last value, and mostly begin and end inside 64-value words.
  for (int round = 0; round < 300; ++round) {
    const std::size_t first = random() % expected.size();
    const std::size_t size = random() % (expected.size() - first + 1);
    std::vector<std::uint32_t> run(size);
    for (auto& value : run) value = kEdges[random() % kEdges.size()];
    values.Store(first, run);
    std::copy(run.begin(), run.end(), expected.begin() + static_cast<std::ptrdiff_t>(first));
    ASSERT_EQ(All(values), expected) << round;
  }
  // Each Read covers 300 values and ends no later than 800. A start of 1 or 63 uses the
  // one-at-a-time head before the eight-at-a-time loop; 64 starts on a word boundary.
  for (const std::size_t first : {0, 1, 63, 64, 65, 500}) {
    std::vector<std::uint32_t> part(300);
    values.Read(first, part);
    EXPECT_TRUE(std::equal(part.begin(), part.end(),
                           expected.begin() + static_cast<std::ptrdiff_t>(first)));
  }
}

TEST(ShownValues, IteratesLikeAnArray) {
  std::vector<std::uint32_t> expected(200);
  // The values run from 65500 to 65699. Index 36 is the first with the 17th bit set, so indices 36
  // to 199 give 164 values of at least 65536.
  std::iota(expected.begin(), expected.end(), 65500);
  const ShownValues values = ShownValues::Of(expected);
  auto it = values.begin();
  EXPECT_EQ(values.end() - it, 200);
  EXPECT_EQ(it[36], 65536u);
  EXPECT_EQ(*(it + 199), 65699u);
  EXPECT_EQ(*std::max_element(values.begin(), values.end()), 65699u);
  EXPECT_EQ(std::count_if(values.begin(), values.end(), [](std::uint32_t v) { return v >= 65536; }),
            164);
  // A default-constructed ShownValues holds no arrays, and begin equals end.
  const ShownValues none;
  EXPECT_EQ(none.size(), 0u);
  EXPECT_TRUE(none.begin() == none.end());
}

}  // namespace

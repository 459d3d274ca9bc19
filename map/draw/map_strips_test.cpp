/*
 * Checks MapStrips against a direct construction of the map for random values, several file
 * counts, three orders (identity, reversed, shuffled) and strip heights from 1 to more than the
 * file count. Strips are filled in reverse order with one shared scratch and pasted into a whole
 * map, which must equal the definition byte for byte.
 */
#include "map/draw/map_strips.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>

#include "map/draw/colour_scale.h"
#include "report/table_layout.h"

namespace {

// The rows of the map by its definition: cell (y, x) the level of the files at positions y and
// x, the diagonal 0, each row after a filter byte 0.
std::vector<std::uint8_t> ByDefinition(const std::vector<std::uint32_t>& values,
                                       const std::vector<std::size_t>& order) {
  const std::size_t count = order.size();
  std::vector<std::uint8_t> rows;
  for (std::size_t y = 0; y < count; ++y) {
    rows.push_back(0);
    for (std::size_t x = 0; x < count; ++x) {
      // The table holds each pair once with the lower file number first, so the pair is looked up
      // by its smaller and larger file.
      const std::size_t a = std::min(order[y], order[x]);
      const std::size_t b = std::max(order[y], order[x]);
      rows.push_back(a == b ? 0
                            : static_cast<std::uint8_t>(LevelOf(values[PairIndex(count, a, b)])));
    }
  }
  return rows;
}

TEST(MapStrips, EveryStripSizeAndOrderGivesTheMapByItsDefinition) {
  std::mt19937 random(11);
  // Counts include 1 (no pairs), 64 (exactly one turn block) and 131 (two blocks and 3 leftover
  // columns, past the 16-wide SSE2 steps).
  for (const std::size_t count : {1, 2, 3, 7, 64, 131}) {
    std::vector<std::uint32_t> values(PairsOf(count));
    for (auto& value : values) value = static_cast<std::uint32_t>(random() % 100001);
    const ShownValues shown = ShownValues::Of(values);
    std::vector<std::size_t> order(count);
    std::iota(order.begin(), order.end(), std::size_t{0});
    for (int shuffled = 0; shuffled < 3; ++shuffled) {
      if (shuffled == 1) std::reverse(order.begin(), order.end());
      if (shuffled == 2) std::shuffle(order.begin(), order.end(), random);
      const std::vector<std::uint8_t> expected = ByDefinition(values, order);
      for (const std::size_t strip_rows :
           {std::size_t{1}, std::size_t{2}, std::size_t{5}, std::size_t{64}, count, count + 3}) {
        const MapStrips strips(shown, order, strip_rows);
        ASSERT_EQ(strips.strips(), (count + strip_rows - 1) / strip_rows);
        // One scratch for all strips, as a thread keeps it, in an order of its own.
        MapStrips::Scratch scratch;
        std::vector<std::uint8_t> all(expected.size()), rows;
        // Filling from the last strip back, with the scratch reused, shows that nothing left in it
        // by another strip changes a result.
        for (std::size_t k = strips.strips(); k-- > 0;) {
          strips.Fill(k, scratch, rows);
          // The last strip may be shorter than strip_rows.
          ASSERT_LE(rows.size(), strip_rows * (count + 1));
          std::copy(rows.begin(), rows.end(),
                    all.begin() + static_cast<std::ptrdiff_t>(k * strip_rows * (count + 1)));
        }
        ASSERT_EQ(all, expected) << count << " files, order " << shuffled << ", strips of "
                                 << strip_rows;
      }
    }
  }
}

}  // namespace

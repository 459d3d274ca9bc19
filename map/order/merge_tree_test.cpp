/*
 * Checks that LeafOrder places every file exactly once and keeps each merge's two clusters as
 * adjacent runs, first before second, on random clusterings and on a hand-made partial tree. It
 * also checks that MergeTreeOf names each child either as a file below `count` or as an earlier
 * merge's node `count` + k.
 */
#include "map/order/merge_tree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace {

std::vector<std::uint32_t> RandomValues(std::size_t count, std::mt19937& random) {
  // One value for each unordered pair of files, count * (count - 1) / 2, and none when there are
  // fewer than two files.
  std::vector<std::uint32_t> values(count < 2 ? 0 : count * (count - 1) / 2);
  // Few distinct values, so that the clustering meets ties.
  for (auto& value : values) value = static_cast<std::uint32_t>(random() % 6 * 20000);
  return values;
}

TEST(LeafOrder, KeepsEachMergesClustersTogetherFirstBeforeSecond) {
  std::mt19937 random(5);
  for (const std::size_t count : {0, 1, 2, 3, 10, 57}) {
    const ShownValues values = ShownValues::Of(RandomValues(count, random));
    const std::vector<Merge> merges = ClusterMerges(count, values);
    const std::vector<std::size_t> order = LeafOrder(count, merges);
    ASSERT_EQ(order.size(), count);
    // Positions start at `count`, so a file that `order` misses keeps that value and fails the
    // ASSERT_LT below; since the size already equals `count`, a repeated file would leave another
    // one missing.
    std::vector<std::size_t> position(count, count);
    for (std::size_t p = 0; p < count; ++p) position[order[p]] = p;
    for (std::size_t file = 0; file < count; ++file) ASSERT_LT(position[file], count) << file;
    // Each cluster, by its lowest file: its files' positions, which must be one run.
    std::vector<std::vector<std::size_t>> cluster(count);
    for (std::size_t file = 0; file < count; ++file) cluster[file] = {position[file]};
    for (const Merge& merge : merges) {
      auto& first = cluster[merge.first];
      auto& second = cluster[merge.second];
      // The second cluster's lowest position must be exactly one past the first's highest: the two
      // runs touch, with `second` after `first`.
      EXPECT_EQ(*std::max_element(first.begin(), first.end()) + 1,
                *std::min_element(second.begin(), second.end()))
          << count << " files: merge of " << merge.first << " and " << merge.second;
      // The joined list stays under the first cluster's lowest file, as the next merges name it;
      // the second's entry is emptied.
      first.insert(first.end(), second.begin(), second.end());
      second.clear();
    }
  }
}

TEST(LeafOrder, OfAPartialTree) {
  // 4 joins 1, then 0 joins 3: clusters {0, 3}, {1, 4}, {2}, by their lowest files.
  const std::vector<Merge> merges = {{1, 4, 5, 1}, {0, 3, 7, 1}};
  // {1, 4} links 1 to 4 and {0, 3} links 0 to 3; the heads not joined are 0, 1 and 2, read in that
  // order: 0, 3, 1, 4, 2.
  EXPECT_EQ(LeafOrder(5, merges), (std::vector<std::size_t>{0, 3, 1, 4, 2}));
  EXPECT_EQ(LeafOrder(3, {}), (std::vector<std::size_t>{0, 1, 2}));
}

TEST(MergeTreeOf, ChildrenAreFilesOrEarlierMerges) {
  // {1, 4}, then {0, 3}, then {0, 3} with 2, then all: nodes 5, 6, 7, 8.
  const std::vector<Merge> merges = {{1, 4, 5, 1}, {0, 3, 7, 1}, {0, 2, 20, 2}, {0, 1, 60, 6}};
  // Trace: {1, 4} is node 5 and {0, 3} node 6; then file 0 stands for node 6, giving {6, 2} as
  // node 7; then 0 stands for 7 and 1 for 5, giving {7, 5}.
  EXPECT_EQ(MergeTreeOf(5, merges), (std::vector<MergeChildren>{{1, 4}, {0, 3}, {6, 2}, {7, 5}}));
  EXPECT_EQ(LeafOrder(5, merges), (std::vector<std::size_t>{0, 3, 2, 1, 4}));
}

}  // namespace

#include "map/order/cluster_order.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <random>
#include <stdexcept>
#include <tuple>

#include "map/order/merge_tree.h"
#include "report/table_layout.h"
#include "testing/report_text.h"

namespace {

std::vector<Merge> ClusterMerges(std::size_t count, const std::vector<std::uint32_t>& values) {
  return ::ClusterMerges(count, ShownValues::Of(values));
}

// The files in the order of the leaves of the clustering's tree.
std::vector<std::size_t> ClusterOrder(std::size_t count, const std::vector<std::uint32_t>& values) {
  return LeafOrder(count, ClusterMerges(count, values));
}

TEST(ClusterOrder, PutsTwoGroupsTogether) {
  // Files 0, 2, 4, 6 are alike, and so are 1, 3, 5; the groups are far apart.
  const auto values = TableValues(7, [](std::size_t a, std::size_t b) -> std::uint32_t {
    return a % 2 == b % 2 ? 90000 + static_cast<std::uint32_t>(a + b) : 5000;
  });
  EXPECT_EQ(ClusterOrder(7, values), (std::vector<std::size_t>{0, 2, 4, 6, 1, 3, 5}));
}

TEST(ClusterOrder, NestedGroupsStayNested) {
  // {0, 3} closest, then 5 joins them; {1, 4} and 2 form the other group.
  const std::vector<std::vector<std::uint32_t>> similarity = {
      {0, 10, 10, 99, 10, 80}, {10, 0, 60, 10, 95, 10}, {10, 60, 0, 10, 60, 10},
      {99, 10, 10, 0, 10, 80}, {10, 95, 60, 10, 0, 10}, {80, 10, 10, 80, 10, 0}};
  const auto values =
      TableValues(6, [&](std::size_t a, std::size_t b) { return similarity[a][b] * 1000; });
  EXPECT_EQ(ClusterOrder(6, values), (std::vector<std::size_t>{0, 3, 5, 1, 4, 2}));
  const std::vector<Merge> merges = ClusterMerges(6, values);
  ASSERT_EQ(merges.size(), 5u);
  EXPECT_EQ(merges.back().first, 0u);
  // The last merge joins {0, 3, 5} and {1, 2, 4}: nine pairs at distance 0.9.
  EXPECT_EQ(merges.back().pair_count, 9u);
  EXPECT_EQ(merges.back().distance_sum, 9u * 90000u);
}

TEST(ClusterOrder, FewFiles) {
  EXPECT_TRUE(ClusterOrder(0, {}).empty());
  EXPECT_EQ(ClusterOrder(1, {}), (std::vector<std::size_t>{0}));
  const std::vector<std::uint32_t> one = {12345};
  EXPECT_EQ(ClusterOrder(2, one), (std::vector<std::size_t>{0, 1}));
}

// The merges of average linkage done the slow way: every step joins the two clusters of the
// smallest average distance, computed afresh from the files.
std::vector<Merge> NaiveMerges(std::size_t count, const std::vector<std::uint32_t>& values) {
  std::vector<std::vector<std::size_t>> clusters;
  for (std::size_t i = 0; i < count; ++i) clusters.push_back({i});
  auto distance = [&](std::size_t a, std::size_t b) -> std::uint64_t {
    if (a > b) std::swap(a, b);
    return 100000 - values[PairIndex(count, a, b)];
  };
  std::vector<Merge> merges;
  while (clusters.size() > 1) {
    Merge best;
    std::size_t best_a = 0, best_b = 0;
    for (std::size_t a = 0; a < clusters.size(); ++a) {
      for (std::size_t b = a + 1; b < clusters.size(); ++b) {
        Merge merge{clusters[a][0], clusters[b][0], 0, clusters[a].size() * clusters[b].size()};
        for (const std::size_t x : clusters[a]) {
          for (const std::size_t y : clusters[b]) merge.distance_sum += distance(x, y);
        }
        if (best.pair_count == 0 ||
            merge.distance_sum * best.pair_count < best.distance_sum * merge.pair_count) {
          best = merge, best_a = a, best_b = b;
        }
      }
    }
    merges.push_back(best);
    auto& kept = clusters[best_a];
    kept.insert(kept.end(), clusters[best_b].begin(), clusters[best_b].end());
    std::sort(kept.begin(), kept.end());
    clusters.erase(clusters.begin() + static_cast<std::ptrdiff_t>(best_b));
  }
  return merges;
}

TEST(ClusterOrder, NearestNeighbourChainMakesTheMergesOfTheSlowWay) {
  // Different merge orders, the same hierarchy: compare the merges as a set.
  auto key = [](const Merge& m) {
    return std::make_tuple(m.first, m.second, m.distance_sum, m.pair_count);
  };
  std::mt19937 random(12);
  for (const std::size_t count : {3, 5, 17, 40}) {
    for (int round = 0; round < 5; ++round) {
      // Values of a few groups with noise, so that averages seldom tie.
      std::vector<std::uint32_t> group(count);
      for (auto& g : group) g = random() % 4;
      const auto values = TableValues(count, [&](std::size_t a, std::size_t b) {
        const std::uint32_t base = group[a] == group[b] ? 80000 : 20000;
        return base + static_cast<std::uint32_t>(random() % 19997);
      });
      std::vector<Merge> fast = ClusterMerges(count, values);
      std::vector<Merge> slow = NaiveMerges(count, values);
      auto less = [&](const Merge& a, const Merge& b) { return key(a) < key(b); };
      std::sort(fast.begin(), fast.end(), less);
      std::sort(slow.begin(), slow.end(), less);
      ASSERT_EQ(fast.size(), slow.size());
      for (std::size_t i = 0; i < fast.size(); ++i) {
        EXPECT_EQ(key(fast[i]), key(slow[i])) << count << " files, round " << round;
      }
    }
  }
}

// The nearest-neighbour chain done plainly: the full matrix of 64-bit sums, every row and
// column written at each merge, every slot looked at for the nearest. The same decisions on
// ties: the one before on the chain, else the lowest slot.
std::vector<Merge> PlainChainMerges(std::size_t count, const std::vector<std::uint32_t>& values) {
  constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();
  std::vector<std::uint64_t> sums(count * count), size(count, 1);
  std::vector<bool> active(count, true);
  for (std::size_t a = 0; a < count; ++a) {
    for (std::size_t b = a + 1; b < count; ++b) {
      sums[a * count + b] = sums[b * count + a] = 100000 - values[PairIndex(count, a, b)];
    }
  }
  std::vector<Merge> merges;
  std::vector<std::size_t> chain;
  while (merges.size() + 1 < count) {
    if (chain.empty()) {
      chain.push_back(
          static_cast<std::size_t>(std::find(active.begin(), active.end(), true) - active.begin()));
    }
    const std::size_t top = chain.back();
    const std::size_t previous = chain.size() > 1 ? chain[chain.size() - 2] : kNone;
    std::size_t best = previous;
    for (std::size_t other = 0; other < count; ++other) {
      if (other == top || !active[other]) continue;
      if (best == kNone ||
          sums[top * count + other] * size[best] < sums[top * count + best] * size[other]) {
        best = other;
      }
    }
    if (best != previous) {
      chain.push_back(best);
      continue;
    }
    chain.resize(chain.size() - 2);
    const std::size_t kept = std::min(top, previous), gone = std::max(top, previous);
    merges.push_back({kept, gone, sums[kept * count + gone], size[kept] * size[gone]});
    for (std::size_t other = 0; other < count; ++other) {
      if (!active[other] || other == kept || other == gone) continue;
      sums[kept * count + other] += sums[gone * count + other];
      sums[other * count + kept] = sums[kept * count + other];
    }
    size[kept] += size[gone];
    active[gone] = false;
  }
  return merges;
}

TEST(ClusterOrder, TheMergesOfThePlainChainOneByOneTiesIncluded) {
  // Few distinct values, so that averages tie all the time and the rules for ties decide; and
  // groups with noise, where they seldom do.
  std::mt19937 random(21);
  for (const std::size_t count : {2, 3, 9, 33, 120, 257}) {
    for (int round = 0; round < 4; ++round) {
      std::vector<std::uint32_t> group(count);
      for (auto& g : group) g = random() % 5;
      const auto values = TableValues(count, [&](std::size_t a, std::size_t b) -> std::uint32_t {
        if (round % 2 == 0) return 20000 * static_cast<std::uint32_t>(random() % 6);
        return (group[a] == group[b] ? 70000 : 10000) +
               static_cast<std::uint32_t>(random() % 30000);
      });
      const std::vector<Merge> plain = PlainChainMerges(count, values);
      const std::vector<Merge> merges = ClusterMerges(count, values);
      ASSERT_EQ(merges.size(), plain.size());
      for (std::size_t i = 0; i < merges.size(); ++i) {
        ASSERT_EQ(
            std::tie(merges[i].first, merges[i].second, merges[i].distance_sum,
                     merges[i].pair_count),
            std::tie(plain[i].first, plain[i].second, plain[i].distance_sum, plain[i].pair_count))
            << count << " files, round " << round << ", merge " << i;
      }
    }
  }
}

TEST(ClusterOrder, SumsBeyondThirtyTwoBits) {
  // Two groups of 230 files, far apart: the sums between large clusters of the two pass 2^32
  // long before the last merge (230 * 230 * 0.9 in hundred-thousandths is 4.8 * 10^9). (With
  // this many files some distances tie, where the slow way may merge otherwise; the plain chain
  // decides ties as ClusterMerges does.)
  const std::size_t count = 460;
  std::mt19937 random(8);
  const auto values = TableValues(count, [&](std::size_t a, std::size_t b) -> std::uint32_t {
    return (a % 2 == b % 2 ? 80000 : 0) + static_cast<std::uint32_t>(random() % 19997);
  });
  const std::vector<Merge> merges = ClusterMerges(count, values);
  const std::vector<Merge> plain = PlainChainMerges(count, values);
  EXPECT_GT(merges.back().distance_sum, std::uint64_t{1} << 32);
  EXPECT_GT(std::count_if(merges.begin(), merges.end(),
                          [](const Merge& m) { return m.distance_sum >> 32 != 0; }),
            0);
  ASSERT_EQ(merges.size(), plain.size());
  for (std::size_t i = 0; i < merges.size(); ++i) {
    ASSERT_EQ(
        std::tie(merges[i].first, merges[i].second, merges[i].distance_sum, merges[i].pair_count),
        std::tie(plain[i].first, plain[i].second, plain[i].distance_sum, plain[i].pair_count))
        << "merge " << i;
  }
}

TEST(ClusterOrder, RefusesWhatItCannotClusterExactly) {
  EXPECT_THROW(::ClusterMerges(kMaxClusterFiles + 1, ShownValues()), std::length_error);
  EXPECT_THROW(::ClusterMerges(4, ShownValues::Of(std::vector<std::uint32_t>(5))),
               std::invalid_argument);
  EXPECT_THROW(::ClusterMerges(3, ShownValues()), std::invalid_argument);
}

TEST(ClusterOrder, IsAPermutation) {
  std::mt19937 random(3);
  const auto values = TableValues(
      300, [&](std::size_t, std::size_t) { return static_cast<std::uint32_t>(random() % 100001); });
  std::vector<std::size_t> order = ClusterOrder(300, values);
  std::sort(order.begin(), order.end());
  for (std::size_t i = 0; i < order.size(); ++i) ASSERT_EQ(order[i], i);
}

}  // namespace

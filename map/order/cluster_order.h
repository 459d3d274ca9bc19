#pragma once
// The average-linkage clustering of the files, as the merges that make its tree.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "map/read/shown_values.h"

// One merge of the clustering: clusters that hold files `first` and `second` (each cluster's
// lowest-numbered file), at the average distance `distance_sum` / `pair_count`.
struct Merge {
  std::size_t first = 0;
  std::size_t second = 0;
  std::uint64_t distance_sum = 0;
  std::uint64_t pair_count = 0;
};

// The most files the clustering takes: its sums and their products with cluster sizes stay
// within 64 bits up to here.
inline constexpr std::size_t kMaxClusterFiles = 1 << 16;

// The merges of the average-linkage (UPGMA) hierarchical clustering of `count` files on the
// distance 1 - overall, in the order they are made, where `overall` holds the pairs' values in
// hundred-thousandths in table order (see PairIndex); LeafOrder (merge_tree.h) turns them into
// an order of the files that puts similar ones together. The clusters are merged by the
// nearest-neighbour chain, in exact integer arithmetic, so the merges are the same on every
// host. Memory: 4 bytes times count squared while the merges are made. Throws
// std::length_error for more than kMaxClusterFiles files, std::invalid_argument when `overall`
// does not hold one value for each pair of `count` files.
std::vector<Merge> ClusterMerges(std::size_t count, ShownValuesView overall);

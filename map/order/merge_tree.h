#pragma once
// The tree that a clustering's merges make: what each merge joins, and the order of its leaves.

#include <cstddef>
#include <span>
#include <vector>

#include "map/order/cluster_order.h"

// The two parts a merge joins, as nodes of the tree: a node below `count` is that file (its
// position), a node `count` + k is merge k. `first` holds the merge's `first` file.
struct MergeChildren {
  std::size_t first = 0;
  std::size_t second = 0;
  friend bool operator==(const MergeChildren&, const MergeChildren&) = default;
};

// Whether `merges` make one whole tree of `count` files: max(count, 1) - 1 merges, each of two
// clusters that still stand, known by their lowest-numbered files (first < second < count), with
// a pair count.
bool IsMergeTree(std::size_t count, std::span<const Merge> merges);

// The children of each of `merges` (as ClusterMerges makes them for `count` files, in that
// order), in the same order. Memory: O(count).
std::vector<MergeChildren> MergeTreeOf(std::size_t count, std::span<const Merge> merges);

// The files in the order of the leaves of the tree of `merges`, with each merge's `first` part
// before its `second`: similar files stand together. Of a partial tree the
// clusters follow one another by their lowest-numbered files.
std::vector<std::size_t> LeafOrder(std::size_t count, std::span<const Merge> merges);

#pragma once
// The groups of files that a cut through the clustering's tree gives, as text for scripts.

#include <cstddef>
#include <functional>
#include <span>
#include <string_view>
#include <vector>

#include "map/list/exact_decimal.h"
#include "map/order/cluster_order.h"
#include "map/read/report.h"

// The group of each of `count` files when the tree of `merges` (ClusterMerges's, on 1 - overall)
// is cut so that files stay together when they merged at an average overall value of at least
// `min_overall`, compared exactly. Groups are numbered from 1 by size, the largest first; of
// groups of equal size the one with the lowest-numbered file comes first. Memory: O(count).
std::vector<std::size_t> GroupsOf(std::size_t count, std::span<const Merge> merges,
                                  const ExactDecimal& min_overall);

// Writes to `sink` a header line ("group", "tag", "name") and a line for each file with its
// group (from `groups`, as GroupsOf gives them), tag and name, TAB-separated, every line ending
// in `line_end`: by group, and within a group by file number. Names are written byte for byte.
void WriteGroupLines(const Report& report, std::span<const std::size_t> groups,
                     std::string_view line_end, const std::function<void(std::string_view)>& sink);

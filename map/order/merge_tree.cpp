#include "map/order/merge_tree.h"

#include <algorithm>
#include <limits>

bool IsMergeTree(std::size_t count, std::span<const Merge> merges) {
  if (merges.size() + 1 != std::max<std::size_t>(count, 1)) return false;
  std::vector<bool> gone(count, false);
  for (const Merge& merge : merges) {
    if (merge.first >= merge.second || merge.second >= count || gone[merge.first] ||
        gone[merge.second] || merge.pair_count == 0) {
      return false;
    }
    gone[merge.second] = true;
  }
  return true;
}

std::vector<MergeChildren> MergeTreeOf(std::size_t count, std::span<const Merge> merges) {
  // The node that holds each cluster, by the cluster's lowest-numbered file.
  std::vector<std::size_t> node(count);
  for (std::size_t file = 0; file < count; ++file) node[file] = file;
  std::vector<MergeChildren> children;
  children.reserve(merges.size());
  for (const Merge& merge : merges) {
    children.push_back({node[merge.first], node[merge.second]});
    node[merge.first] = count + children.size() - 1;
  }
  return children;
}

std::vector<std::size_t> LeafOrder(std::size_t count, std::span<const Merge> merges) {
  // Each cluster as a list of files, linked through next[]; a merge appends the second list to
  // the first, so the whole order costs O(count).
  constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();
  std::vector<std::size_t> next(count, kNone);
  std::vector<std::size_t> last(count);
  std::vector<bool> joined(count, false);  // a cluster's head that a merge has put after another
  for (std::size_t i = 0; i < count; ++i) last[i] = i;
  for (const Merge& merge : merges) {
    next[last[merge.first]] = merge.second;
    last[merge.first] = last[merge.second];
    joined[merge.second] = true;
  }
  std::vector<std::size_t> order;
  order.reserve(count);
  for (std::size_t head = 0; head < count; ++head) {
    if (joined[head]) continue;
    for (std::size_t file = head; file != kNone; file = next[file]) order.push_back(file);
  }
  return order;
}

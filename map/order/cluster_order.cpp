#include "map/order/cluster_order.h"

#include <algorithm>
#include <limits>

namespace {

constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();
constexpr std::uint64_t kMaxDistance = 100000;  // 1 - 0.00000 in hundred-thousandths

// Average linkage with the nearest-neighbour chain. A cluster lives in the slot of its
// lowest-numbered file; sums[a * count + b] is the sum of the distances between the files of the
// clusters in slots a and b, so their average distance is that over size[a] * size[b]. Sums only
// add up, and averages are compared by cross-multiplying, so every decision is exact: the sums
// stay below 10^5 * count^2 / 4 and the products below 10^5 * count^3 / 4, under 2^64 for every
// count up to 2^16.
class Clustering {
 public:
  Clustering(std::size_t count, const ShownValues& overall)
      : count_(count), sums_(count * count), size_(count, 1), active_(count, true) {
    auto value = overall.begin();
    for (std::size_t row = 0; row + 1 < count; ++row) {
      for (std::size_t column = row + 1; column < count; ++column, ++value) {
        const std::uint64_t distance = kMaxDistance - std::min<std::uint64_t>(*value, kMaxDistance);
        sums_[row * count + column] = distance;
        sums_[column * count + row] = distance;
      }
    }
  }

  std::vector<Merge> Run() {
    std::vector<Merge> merges;
    if (count_ < 2) return merges;
    merges.reserve(count_ - 1);
    std::vector<std::size_t> chain;
    std::size_t first_active = 0;
    while (merges.size() + 1 < count_) {
      if (chain.empty()) {
        while (!active_[first_active]) ++first_active;
        chain.push_back(first_active);
      }
      const std::size_t top = chain.back();
      const std::size_t previous = chain.size() > 1 ? chain[chain.size() - 2] : kNone;
      const std::size_t nearest = Nearest(top, previous);
      if (nearest != previous) {
        chain.push_back(nearest);
        continue;
      }
      chain.pop_back();
      chain.pop_back();
      merges.push_back(Join(top, previous));
    }
    return merges;
  }

 private:
  // The active cluster nearest to `slot`; of equally near ones `previous` (the one before it on
  // the chain, which keeps the chain from cycling), else the lowest slot.
  std::size_t Nearest(std::size_t slot, std::size_t previous) const {
    const std::uint64_t* row = &sums_[slot * count_];
    std::size_t best = previous;
    for (std::size_t other = 0; other < count_; ++other) {
      if (other == slot || !active_[other]) continue;
      // row[other] / size[other] < row[best] / size[best]; size[slot] is common to both.
      if (best == kNone || row[other] * size_[best] < row[best] * size_[other]) best = other;
    }
    return best;
  }

  Merge Join(std::size_t a, std::size_t b) {
    const std::size_t kept = std::min(a, b);
    const std::size_t gone = std::max(a, b);
    const Merge merge = {kept, gone, sums_[kept * count_ + gone], size_[kept] * size_[gone]};
    std::uint64_t* kept_row = &sums_[kept * count_];
    const std::uint64_t* gone_row = &sums_[gone * count_];
    for (std::size_t other = 0; other < count_; ++other) {
      if (!active_[other] || other == kept || other == gone) continue;
      kept_row[other] += gone_row[other];
      sums_[other * count_ + kept] = kept_row[other];
    }
    size_[kept] += size_[gone];
    active_[gone] = false;
    return merge;
  }

  std::size_t count_;
  std::vector<std::uint64_t> sums_;
  std::vector<std::uint64_t> size_;
  std::vector<bool> active_;
};

}  // namespace

std::vector<Merge> ClusterMerges(std::size_t count, const ShownValues& overall) {
  return Clustering(count, overall).Run();
}

std::vector<std::size_t> ClusterOrder(std::size_t count, const ShownValues& overall) {
  // Each slot's cluster as a list of files in order; a merge appends the second list to the
  // first, linked through next[], so the whole order costs O(count).
  std::vector<std::size_t> next(count, kNone);
  std::vector<std::size_t> last(count);
  for (std::size_t i = 0; i < count; ++i) last[i] = i;
  for (const Merge& merge : ClusterMerges(count, overall)) {
    next[last[merge.first]] = merge.second;
    last[merge.first] = last[merge.second];
  }
  std::vector<std::size_t> order;
  order.reserve(count);
  for (std::size_t file = count == 0 ? kNone : 0; file != kNone; file = next[file]) {
    order.push_back(file);
  }
  return order;
}

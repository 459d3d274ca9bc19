#include "map/order/cluster_order.h"

#include <algorithm>
#include <limits>
#include <unordered_map>

#include "platform/page_memory.h"
#include "report/table_layout.h"

namespace {

constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();
constexpr std::uint64_t kMaxDistance = 100000;  // 1 - 0.00000 in hundred-thousandths

// A sum that takes more than 32 bits: its entry says so, and the sum is kept aside.
constexpr std::uint32_t kLargeSum = std::numeric_limits<std::uint32_t>::max();

// Files a side of the squares in which the matrix is filled, so that both the rows and the
// columns written stay in the cache.
constexpr std::size_t kFillTile = 64;

// Average linkage with the nearest-neighbour chain. A cluster lives in the slot of its
// lowest-numbered file; the sum of the distances between the files of the clusters in slots a
// and b is kept, so their average distance is that over size[a] * size[b]. Sums only add up,
// and averages are compared by cross-multiplying, so every decision is exact: a sum stays below
// 10^5 * count^2 / 4 (2^43 at 16,384 files) and a product below 2^57.
//
// The sums are a count x count matrix of 32-bit entries, with the rare sum beyond that kept
// aside. Row a holds the sums of slot a with every other as they were when row a was last made
// whole (time[a]); a merge makes the kept slot's row anew and leaves the other rows alone, which
// would cost a write in a far place of memory for each. So the sum of a and b is in row a unless
// row b was made later (time[b] > time[a]), and then it is in row b. Looking for a's nearest
// cluster brings row a up to date, so that later looks read it straight.
class Clustering {
 public:
  Clustering(std::size_t count, const ShownValues& overall)
      : count_(count), sums_(count * count), size_(count, 1), time_(count, 0) {
    active_.reserve(count);
    for (std::size_t slot = 0; slot < count; ++slot) active_.push_back(slot);
    std::vector<std::uint32_t> values(kFillTile);
    for (std::size_t row0 = 0; row0 < count; row0 += kFillTile) {
      const std::size_t row_end = std::min(count, row0 + kFillTile);
      for (std::size_t column0 = row0; column0 < count; column0 += kFillTile) {
        const std::size_t column_end = std::min(count, column0 + kFillTile);
        for (std::size_t row = row0; row < row_end; ++row) {
          const std::size_t first = std::max(column0, row + 1);
          if (first >= column_end) continue;
          const std::span<std::uint32_t> part(values.data(), column_end - first);
          overall.Read(PairIndex(count, row, first), part);
          for (std::size_t column = first; column < column_end; ++column) {
            const std::uint64_t value = part[column - first];
            const auto distance =
                static_cast<std::uint32_t>(kMaxDistance - std::min(value, kMaxDistance));
            sums_[row * count + column] = distance;
            sums_[column * count + row] = distance;
          }
        }
      }
    }
  }

  std::vector<Merge> Run() {
    std::vector<Merge> merges;
    if (count_ < 2) return merges;
    merges.reserve(count_ - 1);
    std::vector<std::size_t> chain;
    while (merges.size() + 1 < count_) {
      if (chain.empty()) chain.push_back(active_.front());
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
  // The entry of row `a` for slot `b`, whether or not it is up to date.
  std::uint64_t Entry(std::size_t a, std::size_t b) const {
    const std::uint32_t entry = sums_[a * count_ + b];
    return entry != kLargeSum ? entry : large_sums_.at(a * count_ + b);
  }

  // The sum of the distances between the clusters in slots `a` and `b`.
  std::uint64_t Sum(std::size_t a, std::size_t b) const {
    return time_[b] > time_[a] ? Entry(b, a) : Entry(a, b);
  }

  // Sets the entry of row `a` for slot `b` to `sum`.
  void Put(std::size_t a, std::size_t b, std::uint64_t sum) {
    std::uint32_t& entry = sums_[a * count_ + b];
    if (sum < kLargeSum) {
      if (entry == kLargeSum) large_sums_.erase(a * count_ + b);
      entry = static_cast<std::uint32_t>(sum);
    } else {
      entry = kLargeSum;
      large_sums_[a * count_ + b] = sum;
    }
  }

  // The active cluster nearest to `slot`; of equally near ones `previous` (the one before it on
  // the chain, which keeps the chain from cycling), else the lowest slot. Brings row `slot` up
  // to date.
  std::size_t Nearest(std::size_t slot, std::size_t previous) {
    std::size_t best = previous;
    std::uint64_t best_sum = previous == kNone ? 0 : Sum(slot, previous);
    std::uint64_t best_size = previous == kNone ? 0 : size_[previous];
    const std::uint32_t* row = &sums_[slot * count_];
    bool updated = false;
    for (const std::size_t other : active_) {
      if (other == slot) continue;
      std::uint64_t sum;
      if (time_[other] > time_[slot]) {
        sum = Entry(other, slot);
        Put(slot, other, sum);
        updated = true;
      } else {
        sum = row[other];
        if (sum == kLargeSum) sum = Entry(slot, other);
      }
      // sum / size[other] < best_sum / best_size; size[slot] is common to both.
      if (best == kNone || sum * best_size < best_sum * size_[other]) {
        best = other;
        best_sum = sum;
        best_size = size_[other];
      }
    }
    if (updated) time_[slot] = ++now_;
    return best;
  }

  Merge Join(std::size_t a, std::size_t b) {
    const std::size_t kept = std::min(a, b);
    const std::size_t gone = std::max(a, b);
    const Merge merge = {kept, gone, Sum(kept, gone), size_[kept] * size_[gone]};
    for (const std::size_t other : active_) {
      if (other == kept || other == gone) continue;
      Put(kept, other, Sum(kept, other) + Sum(gone, other));
    }
    size_[kept] += size_[gone];
    time_[kept] = ++now_;
    active_.erase(std::lower_bound(active_.begin(), active_.end(), gone));
    // The gone row's sums kept aside are read no more.
    if (!large_sums_.empty()) {
      for (std::size_t other = 0; other < count_; ++other) {
        if (sums_[gone * count_ + other] == kLargeSum) large_sums_.erase(gone * count_ + other);
      }
    }
    return merge;
  }

  std::size_t count_;
  PageArray<std::uint32_t> sums_;
  std::unordered_map<std::size_t, std::uint64_t> large_sums_;  // by entry, those at kLargeSum
  std::vector<std::uint64_t> size_;
  std::vector<std::uint64_t> time_;  // when each slot's row was last made whole
  std::vector<std::size_t> active_;  // the slots of the clusters, in increasing order
  std::uint64_t now_ = 0;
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

#include "map/order/cluster_order.h"

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/page_memory.h"
#include "platform/stream.h"
#include "report/ordered_writer.h"
#include "report/report_format.h"
#include "report/table_layout.h"

namespace {

constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();
constexpr std::uint64_t kMaxDistance = kShownOne;  // 1 - 0.00000

// A sum that takes more than 32 bits: its entry says so, and the sum is kept aside.
constexpr std::uint32_t kLargeSum = std::numeric_limits<std::uint32_t>::max();

// Files a side of the squares in which the matrix is filled.
constexpr std::size_t kFillTile = 64;

// Average linkage with the nearest-neighbour chain. A cluster lives in the slot of its
// lowest-numbered file; the sum of the distances between the files of the clusters in slots a
// and b is kept, so their average distance is that over size[a] * size[b]. Sums only add up,
// and averages are compared by cross-multiplying, so every decision is exact: a sum stays below
// 10^5 * count^2 / 4 (below 2^47 up to kMaxClusterFiles) and a product with a size below 2^63.
//
// The sums are a count x count matrix of 32-bit entries, with the rare sum beyond that kept
// aside. A merge makes the kept slot's row anew (at time[kept]) and leaves the other rows alone,
// which would cost a write in a far place of memory for each. Row a holds the sums of slot a with
// every other as they were when row a was last known whole (fresh[a], at least time[a]). So the
// sum of a and b is in row a unless row b was made after that (time[b] > fresh[a]), and then it
// is in row b. Looking for a's nearest cluster first brings row a up to date from the rows made
// since (a log of them, by time), so that the search itself reads row a straight, without a
// test for each entry; and so does the merge that may follow, which reads its two rows along.
class Clustering {
 public:
  Clustering(std::size_t count, ShownValuesView overall)
      : count_(count),
        sums_(count * count),
        large_in_row_(count, 0),
        slots_(count),
        sizes_(count, 1) {
    active_.reserve(count);
    for (std::size_t slot = 0; slot < count; ++slot) active_.push_back(slot);
    // A band of rows at a time on every core: a band writes its rows' entries after the
    // diagonal and its columns' entries below it, which no other band writes.
    const std::size_t bands = (count + kFillTile - 1) / kFillTile;
    class NoText : public OutputStream {
      void Write(std::string_view) override {}
      void Flush() override {}
    } no_text;
    OrderedWriter writer(no_text,
                         static_cast<unsigned>(std::min<std::size_t>(bands, WriterThreads())));
    std::vector<std::vector<std::uint32_t>> values(writer.threads(),
                                                   std::vector<std::uint32_t>(kFillTile));
    writer.Write(bands, [&](std::size_t band, unsigned worker, std::string&) {
      FillBand(overall, band * kFillTile, values[worker]);
    });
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
  // Fills the sums of the files of rows row0 .. row0 + kFillTile - 1 with every later file: in
  // their rows, and in the later files' rows, a square of kFillTile files at a time, so that
  // both the rows and the columns written stay in the cache. `values` has room for kFillTile.
  void FillBand(ShownValuesView overall, std::size_t row0, std::vector<std::uint32_t>& values) {
    const std::size_t row_end = std::min(count_, row0 + kFillTile);
    for (std::size_t row = row0; row < row_end; ++row) sums_[row * count_ + row] = kLargeSum;
    for (std::size_t column0 = row0; column0 < count_; column0 += kFillTile) {
      const std::size_t column_end = std::min(count_, column0 + kFillTile);
      for (std::size_t row = row0; row < row_end; ++row) {
        const std::size_t first = std::max(column0, row + 1);
        if (first >= column_end) continue;
        const std::span<std::uint32_t> part(values.data(), column_end - first);
        overall.Read(PairIndex(count_, row, first), part);
        for (std::size_t column = first; column < column_end; ++column) {
          const std::uint64_t value = part[column - first];
          const auto distance =
              static_cast<std::uint32_t>(kMaxDistance - std::min(value, kMaxDistance));
          sums_[row * count_ + column] = distance;
          sums_[column * count_ + row] = distance;
        }
      }
    }
  }

  // The entry of row `a` for slot `b`, whether or not it is up to date.
  std::uint64_t Entry(std::size_t a, std::size_t b) const {
    const std::uint32_t entry = sums_[a * count_ + b];
    return entry != kLargeSum ? entry : large_sums_.at(a * count_ + b);
  }

  // The sum of the distances between the clusters in slots `a` and `b`.
  std::uint64_t Sum(std::size_t a, std::size_t b) const {
    return slots_[b].time > slots_[a].fresh ? Entry(b, a) : Entry(a, b);
  }

  // Sets the entry of row `a` for slot `b` to `sum`.
  void Put(std::size_t a, std::size_t b, std::uint64_t sum) {
    std::uint32_t& entry = sums_[a * count_ + b];
    if (sum < kLargeSum) {
      if (entry == kLargeSum) {
        large_sums_.erase(a * count_ + b);
        --large_in_row_[a];
      }
      entry = static_cast<std::uint32_t>(sum);
    } else {
      if (entry != kLargeSum) ++large_in_row_[a];
      entry = kLargeSum;
      large_sums_[a * count_ + b] = sum;
    }
  }

  // The active cluster nearest to `slot`; of equally near ones `previous` (the one before it on
  // the chain, which keeps the chain from cycling), else the lowest slot. Brings row `slot` up
  // to date.
  std::size_t Nearest(std::size_t slot, std::size_t previous) {
    BringUpToDate(slot);
    // With no previous, the first one looked at wins: sum * 0 < 1 * size.
    std::size_t best = previous;
    std::uint64_t best_sum = previous == kNone ? 1 : Sum(slot, previous);
    std::uint64_t best_size = previous == kNone ? 0 : sizes_[previous];
    const std::uint32_t* row = &sums_[slot * count_];
    const std::uint64_t* sizes = sizes_.data();
    const std::size_t* active = active_.data();
    // Whether `other` is nearer than the best so far, and if so the best.
    const auto look = [&](std::size_t other) {
      std::uint64_t sum = row[other];
      // The slot's own entry is marked as a large sum, which keeps the test for it out of here.
      if (sum == kLargeSum) {
        if (other == slot) return;
        sum = Entry(slot, other);
      }
      // sum / size[other] < best_sum / best_size; size[slot] is common to both.
      if (sum * best_size < best_sum * sizes[other]) {
        best = other;
        best_sum = sum;
        best_size = sizes[other];
      }
    };
    // A group of entries is looked at one by one only when one of them may be nearer than the
    // best so far, which is rare: the tests of a group do not wait for each other, as tests that
    // each took the best from the one before would. A large sum's entry stands below its sum, so
    // a group it does not seem to win in, it does not win in.
    constexpr std::size_t kGroup = 8;
    const std::size_t size = active_.size();
    std::size_t k = 0;
    for (; k + kGroup <= size; k += kGroup) {
      bool nearer = false;
      for (std::size_t j = 0; j < kGroup; ++j) {
        const std::size_t other = active[k + j];
        nearer |= std::uint64_t{row[other]} * best_size < best_sum * sizes[other];
      }
      if (nearer) [[unlikely]] {
        for (std::size_t j = 0; j < kGroup; ++j) look(active[k + j]);
      }
    }
    for (; k < size; ++k) look(active[k]);
    return best;
  }

  // Copies into row `slot` the sums of the rows made after it was last known whole, which makes
  // it whole now.
  void BringUpToDate(std::size_t slot) {
    const std::uint64_t fresh = slots_[slot].fresh;
    const auto update = [&](std::size_t other) {
      if (other == slot || slots_[other].time <= fresh) return;
      Put(slot, other, Entry(other, slot));
    };
    if (now_ - fresh < active_.size()) {
      // The log holds each row made at each time; a row made again later, or gone, is skipped.
      for (std::uint64_t time = fresh + 1; time <= now_; ++time) {
        const std::size_t other = made_[time - 1];
        if (slots_[other].time == time && slots_[other].active) update(other);
      }
    } else {
      for (const std::size_t other : active_) update(other);
    }
    slots_[slot].fresh = now_;
  }

  // Marks row `slot` made anew now, and so whole.
  void Made(std::size_t slot) {
    slots_[slot].time = slots_[slot].fresh = ++now_;
    made_.push_back(slot);
  }

  Merge Join(std::size_t a, std::size_t b) {
    const std::size_t kept = std::min(a, b);
    const std::size_t gone = std::max(a, b);
    const Merge merge = {kept, gone, Sum(kept, gone), sizes_[kept] * sizes_[gone]};
    for (const std::size_t other : active_) {
      if (other == kept || other == gone) continue;
      Put(kept, other, Sum(kept, other) + Sum(gone, other));
    }
    sizes_[kept] += sizes_[gone];
    Made(kept);
    slots_[gone].active = false;
    active_.erase(std::lower_bound(active_.begin(), active_.end(), gone));
    // The gone row's sums kept aside are read no more.
    if (large_in_row_[gone] > 0) {
      for (std::size_t other = 0; other < count_; ++other) {
        if (sums_[gone * count_ + other] == kLargeSum) large_sums_.erase(gone * count_ + other);
      }
      large_in_row_[gone] = 0;
    }
    return merge;
  }

  std::size_t count_;
  PageArray<std::uint32_t> sums_;
  std::unordered_map<std::size_t, std::uint64_t> large_sums_;  // by entry, those at kLargeSum
  std::vector<std::uint32_t> large_in_row_;                    // each row's sums kept aside
  struct Slot {
    std::uint64_t time = 0;   // when its row was last made anew
    std::uint64_t fresh = 0;  // when its row was last known to hold every sum with it
    bool active = true;       // whether it holds a cluster
  };
  std::vector<Slot> slots_;
  std::vector<std::uint64_t> sizes_;  // each slot's cluster's files
  std::vector<std::size_t> made_;     // the slot whose row was made anew at each time from 1
  std::vector<std::size_t> active_;   // the slots of the clusters, in increasing order
  std::uint64_t now_ = 0;
};

}  // namespace

std::vector<Merge> ClusterMerges(std::size_t count, ShownValuesView overall) {
  if (count > kMaxClusterFiles) {
    throw std::length_error("more than " + std::to_string(kMaxClusterFiles) + " files to cluster");
  }
  if (overall.size() != PairsOf(count)) {
    throw std::invalid_argument("the values are not those of " + std::to_string(count) + " files");
  }
  return Clustering(count, overall).Run();
}

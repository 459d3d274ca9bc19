#include "report/pair_values.h"

#include <algorithm>

#include "matrix/similarity.h"
#include "report/shown_value.h"
#include "report/similarity_table.h"

// The table's chunks of rows come in whole tiles.
static_assert(kTableChunkRows % kTileRows == 0);

PairValues::PairValues(std::span<const TCustomMatrix> files, std::size_t max_kept_pairs)
    : files_(files), packed_(files), kernel_(FastestSimilarityKernel()) {
  const std::size_t pairs = FirstPairOfRow(files.size(), files.empty() ? 0 : files.size() - 1);
  keep_ = pairs <= max_kept_pairs;
  if (keep_) {
    kept_inter_ = PageArray<std::uint32_t>(pairs);
    kept_overall_ = PageArray<std::uint32_t>(pairs);
  }
}

std::span<const std::uint32_t> PairValues::IntraRows(std::size_t begin, std::size_t end,
                                                     std::vector<std::uint32_t>& scratch) {
  return Compute(begin, end, Want::kIntra, scratch);
}

std::span<const std::uint32_t> PairValues::InterRows(std::size_t begin, std::size_t end,
                                                     std::vector<std::uint32_t>& scratch) {
  return keep_ ? Kept(kept_inter_, begin, end) : Compute(begin, end, Want::kInter, scratch);
}

std::span<const std::uint32_t> PairValues::OverallRows(std::size_t begin, std::size_t end,
                                                       std::vector<std::uint32_t>& scratch) {
  return keep_ ? Kept(kept_overall_, begin, end) : Compute(begin, end, Want::kOverall, scratch);
}

std::span<const std::uint32_t> PairValues::Kept(const PageArray<std::uint32_t>& kept,
                                                std::size_t begin, std::size_t end) const {
  const std::size_t first = FirstPairOfRow(packed_.files(), begin);
  return {kept.data() + first, FirstPairOfRow(packed_.files(), end) - first};
}

std::span<const std::uint32_t> PairValues::Compute(std::size_t begin, std::size_t end, Want want,
                                                   std::vector<std::uint32_t>& scratch) {
  const std::size_t count = packed_.files();
  const std::size_t width = packed_.blocks() * kBlockFiles;
  // Each thread keeps its buffer from chunk to chunk: fresh memory costs page faults.
  thread_local RowTileBuffer buffer;
  buffer.Resize(width);
  const RowTileOutput& out = buffer.out();
  const std::size_t first_pair = FirstPairOfRow(count, begin);
  scratch.resize(FirstPairOfRow(count, end) - first_pair);
  const std::span shown(scratch);
  for (std::size_t row = begin; row < end; row += kTileRows) {
    kernel_.row_tile(packed_, row, (row + 1) / kBlockFiles, out);
    for (std::size_t r = 0; r < kTileRows && row + r < end; ++r) {
      const std::size_t first_column = row + r + 1;
      const std::size_t values = count - first_column;
      const std::span intra(out.intra[r] + first_column, values);
      const std::span inter(out.inter[r] + first_column, values);
      const std::size_t pair = FirstPairOfRow(count, row + r);
      const std::span into = shown.subspan(pair - first_pair, values);
      const TCustomMatrix& b = files_[row + r];
      const auto exact_intra = [&](std::size_t i) {
        return ToExtended(IntraSimilarity(files_[first_column + i], b));
      };
      const auto exact_inter = [&](std::size_t i) {
        return ToExtended(InterSimilarity(files_[first_column + i], b));
      };
      const auto exact_overall = [&](std::size_t i) {
        return OverallSimilarity(files_[first_column + i], b);
      };
      switch (want) {
        case Want::kIntra:
          ShownValues(intra, into, exact_intra);
          if (keep_) {
            ShownValues(inter, std::span(kept_inter_.data() + pair, values), exact_inter);
            ShownOverallValues(intra, inter, std::span(kept_overall_.data() + pair, values),
                               exact_overall);
          }
          break;
        case Want::kInter:
          ShownValues(inter, into, exact_inter);
          break;
        case Want::kOverall:
          ShownOverallValues(intra, inter, into, exact_overall);
          break;
      }
    }
  }
  return shown;
}

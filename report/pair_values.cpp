/*
 * Turns the kernel's per-pair estimates into a table's shown values, one span per range of rows,
 * where each row's pairs are the columns right of it, laid out row after row. When all pairs fit,
 * inter and overall values are stored while the intra table is computed and afterwards only read
 * back, so a range's intra values must be asked for before its inter or overall ones.
 */
#include "report/pair_values.h"

#include <algorithm>

#include "matrix/similarity.h"
#include "report/shown_value.h"
#include "report/similarity_table.h"
#include "report/table_layout.h"

namespace {

// A chunk of rows is made of whole tiles.
static_assert(kTableChunkRows % kTileRows == 0);

// Blocks of columns a tile's estimates are made for at a time: few enough that the estimates
// (2 * kTileRows * 256 doubles) stay in the fastest cache until they are shown.
constexpr std::size_t kStripBlocks = 32;

}  // namespace

PairValues::PairValues(std::span<const TCustomMatrix> files, std::size_t max_kept_pairs)
    : files_(files), packed_(files), kernel_(FastestSimilarityKernel()) {
  // Inter and overall values are stored only if every pair fits under max_kept_pairs.
  const std::size_t pairs = PairsOf(files.size());
  keep_ = pairs <= max_kept_pairs;
  if (keep_) {
    kept_inter_ = PageArray<std::uint32_t>(pairs);
    kept_overall_ = PageArray<std::uint32_t>(pairs);
  }
}

std::span<const std::uint32_t> PairValues::Rows(Table table, std::size_t begin, std::size_t end,
                                                RowScratch& scratch) {
  // Intra is never stored; without keep_ every table comes from the kernel.
  if (!keep_ || table == Table::kIntra) return Compute(table, begin, end, scratch);
  return Kept(table == Table::kInter ? kept_inter_ : kept_overall_, begin, end);
}

std::span<const std::uint32_t> PairValues::Kept(const PageArray<std::uint32_t>& kept,
                                                std::size_t begin, std::size_t end) const {
  // Rows begin to end hold one contiguous run of pairs, from begin's first pair to end's first
  // pair.
  const std::size_t first = FirstPairOfRow(packed_.files(), begin);
  return {kept.data() + first, FirstPairOfRow(packed_.files(), end) - first};
}

std::span<const std::uint32_t> PairValues::Compute(Table table, std::size_t begin, std::size_t end,
                                                   RowScratch& scratch) {
  const std::size_t count = packed_.files();
  // The returned span points into scratch, so it lasts only until scratch is used again.
  scratch.tile.Resize(kStripBlocks * kBlockFiles);
  const RowTileOutput& out = scratch.tile.out();
  const std::size_t first_pair = FirstPairOfRow(count, begin);
  scratch.shown.resize(FirstPairOfRow(count, end) - first_pair);
  const std::span shown(scratch.shown);
  for (std::size_t row = begin; row < end; row += kTileRows) {
    // Strips start at the block holding column row + 1, the first column right of the tile's top
    // row.
    for (std::size_t strip = (row + 1) / kBlockFiles; strip < packed_.blocks();
         strip += kStripBlocks) {
      const std::size_t strip_end = std::min(strip + kStripBlocks, packed_.blocks());
      kernel_.row_tile(packed_, row, strip, strip_end, out);
      const std::size_t strip_column = strip * kBlockFiles;
      const std::size_t end_column = std::min(strip_end * kBlockFiles, count);
      for (std::size_t r = 0; r < kTileRows && row + r < end; ++r) {
        const std::size_t first_column = std::max(row + r + 1, strip_column);
        // A lower row of the tile may start at or past this strip's end column.
        if (first_column >= end_column) continue;
        const std::size_t values = end_column - first_column;
        const std::span intra(out.intra[r] + (first_column - strip_column), values);
        const std::span inter(out.inter[r] + (first_column - strip_column), values);
        // For row 3 and column 10 this is row 3's first pair plus 6, since row 3's pairs start at
        // column 4.
        const std::size_t pair = FirstPairOfRow(count, row + r) + (first_column - (row + r + 1));
        const std::span into = shown.subspan(pair - first_pair, values);
        ShowRow(table, row + r, first_column, pair, intra, inter, into);
      }
    }
  }
  return shown;
}

void PairValues::ShowRow(Table table, std::size_t row, std::size_t first_column, std::size_t pair,
                         std::span<const double> intra, std::span<const double> inter,
                         std::span<std::uint32_t> into) {
  const TCustomMatrix& b = files_[row];
  const auto exact_intra = [&](std::size_t i) {
    return ToExtended(IntraSimilarity(files_[first_column + i], b));
  };
  const auto exact_inter = [&](std::size_t i) {
    return ToExtended(InterSimilarity(files_[first_column + i], b));
  };
  const auto exact_overall = [&](std::size_t i) {
    return OverallSimilarity(files_[first_column + i], b);
  };
  switch (table) {
    case Table::kIntra:
      ShownValues(intra, into, exact_intra);
      // The intra table's estimates also fill the kept inter and overall values of these pairs.
      if (keep_) {
        ShownValues(inter, std::span(kept_inter_.data() + pair, into.size()), exact_inter);
        ShownOverallValues(intra, inter, std::span(kept_overall_.data() + pair, into.size()),
                           exact_overall);
      }
      break;
    case Table::kInter:
      ShownValues(inter, into, exact_inter);
      break;
    case Table::kOverall:
      ShownOverallValues(intra, inter, into, exact_overall);
      break;
  }
}

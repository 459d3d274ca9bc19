#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "matrix/matrix.h"
#include "matrix/packed_matrices.h"
#include "matrix/similarity_kernel.h"
#include "platform/page_memory.h"
#include "report/report_format.h"

// Pairs whose inter and overall values PairValues keeps (8 bytes a pair, 256 MiB at most);
// past this they are computed again for their tables.
inline constexpr std::size_t kMaxKeptPairs = std::size_t{1} << 25;

// What one thread needs to make rows of values, kept from rows to rows: fresh memory costs
// page faults.
struct RowScratch {
  RowTileBuffer tile;
  std::vector<std::uint32_t> shown;
};

// The shown values of every pair of `files` for the three tables, rows as WriteSimilarityTable
// asks for them (see TableRows). The intra table's rows compute each pair's intra and inter
// similarity once and keep the inter and overall values they show, when there are at most
// `max_kept_pairs` pairs; the other two tables then only read them.
class PairValues {
 public:
  // Values for `files`, which must outlive it.
  PairValues(std::span<const TCustomMatrix> files, std::size_t max_kept_pairs = kMaxKeptPairs);

  // The shown values of `table` for the pairs of rows [begin, end), in table order: kept ones,
  // or ones made in `scratch`. Every intra row must come before the same row of the other
  // tables. Several threads may ask at once, for different rows and with their own scratch.
  std::span<const std::uint32_t> Rows(Table table, std::size_t begin, std::size_t end,
                                      RowScratch& scratch);

 private:
  // Estimates the rows, puts the shown values of `table` into `scratch`, and keeps the other
  // tables' if they are kept.
  std::span<const std::uint32_t> Compute(Table table, std::size_t begin, std::size_t end,
                                         RowScratch& scratch);
  // Shows the estimates for row `row` with the files from `first_column` on, `table`'s into
  // `into`; on the intra table's pass it also keeps the other tables' values, from pair `pair`
  // on, when they are kept.
  void ShowRow(Table table, std::size_t row, std::size_t first_column, std::size_t pair,
               std::span<const double> intra, std::span<const double> inter,
               std::span<std::uint32_t> into);
  // The kept values of rows [begin, end).
  std::span<const std::uint32_t> Kept(const PageArray<std::uint32_t>& kept, std::size_t begin,
                                      std::size_t end) const;

  std::span<const TCustomMatrix> files_;
  PackedMatrices packed_;
  const SimilarityKernel& kernel_;
  bool keep_;
  PageArray<std::uint32_t> kept_inter_;
  PageArray<std::uint32_t> kept_overall_;
};

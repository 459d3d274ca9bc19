#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "matrix/matrix.h"
#include "matrix/packed_matrices.h"
#include "matrix/similarity_kernel.h"
#include "platform/page_memory.h"

// Pairs whose inter and overall values PairValues keeps (8 bytes a pair, 256 MiB at most);
// past this they are computed again for their tables.
inline constexpr std::size_t kMaxKeptPairs = std::size_t{1} << 25;

// The shown values of every pair of `files` for the three tables, rows as WriteSimilarityTable
// asks for them (see TableRows). The intra table computes each pair's intra and inter
// similarity once and keeps the inter and overall values it shows, when there are at most
// `max_kept_pairs` pairs; the other two tables then only read them.
class PairValues {
 public:
  // Values for `files`, which must outlive it.
  PairValues(std::span<const TCustomMatrix> files, std::size_t max_kept_pairs = kMaxKeptPairs);

  // The intra values of rows [begin, end); must come before the other tables' rows.
  std::span<const std::uint32_t> IntraRows(std::size_t begin, std::size_t end,
                                           std::vector<std::uint32_t>& scratch);
  // The inter values of rows [begin, end).
  std::span<const std::uint32_t> InterRows(std::size_t begin, std::size_t end,
                                           std::vector<std::uint32_t>& scratch);
  // The overall values of rows [begin, end).
  std::span<const std::uint32_t> OverallRows(std::size_t begin, std::size_t end,
                                             std::vector<std::uint32_t>& scratch);

 private:
  enum class Want { kIntra, kInter, kOverall };

  // Computes the rows, puts the values of `want` into `scratch`, and keeps the others if kept.
  std::span<const std::uint32_t> Compute(std::size_t begin, std::size_t end, Want want,
                                         std::vector<std::uint32_t>& scratch);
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

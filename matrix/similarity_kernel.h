#pragma once
// Vector kernels that estimate MatrixSimilarity for many pairs at once, one per instruction set.
// Each step of an estimate is one double multiplication, rounded once where the definition
// rounds twice (to 64 bits, then to a double); every kernel gives the same bits.

#include <cstddef>
#include <span>
#include <vector>

#include "matrix/packed_matrices.h"

// How far an estimate s' may lie from MatrixSimilarity's value s: |s' - s| <= s * this. Each
// of the 64 steps is off by at most 2^-53 in the estimate and 2^-53 + 2^-64 in the definition,
// relative to its exact product; together less than 128 * 2^-53 * (1 + 2^-10) < 2^-45.
inline constexpr double kSimilarityEstimateError = 0x1p-45;

// Row files that a kernel takes at a time.
inline constexpr std::size_t kTileRows = 8;

// Where a kernel puts the estimates for kTileRows row files with a run of column files: for each
// row file and part, one double per column file, from the run's first column on.
struct RowTileOutput {
  double* intra[kTileRows];
  double* inter[kTileRows];
};

// A RowTileOutput in memory of its own.
class RowTileBuffer {
 public:
  // Room for `columns` column files: kBlockFiles for each block of a kernel's tiles.
  explicit RowTileBuffer(std::size_t columns = 0) { Resize(columns); }
  // Makes room for `columns` column files; what was there is lost.
  void Resize(std::size_t columns);
  // Where a kernel puts a tile.
  const RowTileOutput& out() const { return out_; }

 private:
  std::vector<double> values_;
  RowTileOutput out_{};
};

// One instruction set's kernel.
struct SimilarityKernel {
  // The instruction set: "sse2", "avx2", "avx512" or "neon".
  const char* name;
  // The estimates for files `row` to `row + kTileRows - 1` (the last file in place of those
  // past it) with every file of blocks [first_block, end_block), file first_block * kBlockFiles
  // + i at index i of each output array, which needs room for (end_block - first_block) *
  // kBlockFiles values; slots of files past packed.files() get values of no meaning.
  void (*row_tile)(const PackedMatrices& packed, std::size_t row, std::size_t first_block,
                   std::size_t end_block, const RowTileOutput& out);
};

// The kernels this processor can run, the fastest last.
std::span<const SimilarityKernel> SupportedSimilarityKernels();

// The fastest kernel this processor can run.
const SimilarityKernel& FastestSimilarityKernel();

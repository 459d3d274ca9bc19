// The body of every similarity kernel, written once over a vector type; each instruction set's
// file includes it and instantiates it with its own. Everything is internal to that file: the
// files are compiled for different instruction sets, so no function may be shared between them.
//
// A step multiplies the running product s by the factor f = 1 - d^2 of a cell difference d
// (cells scaled by 1/256, so d, d^2 and f are exact), rounded once to a double: three vector
// operations, and the same bits with or without fused multiply-adds.

#include <cstddef>

#include "matrix/similarity_kernel.h"

namespace {

// The estimates of a tile's rows kRows at a time, both parts: 2 * kRows running products side
// by side, so that the multiplier never waits for the one before. Each column cell loaded
// serves kRows rows.
template <typename V, std::size_t kRows>
void RowGroup(const double* block_cells, const double* const* rows, std::size_t lane,
              typename V::Vec* intra, typename V::Vec* inter) {
  using Vec = typename V::Vec;
  Vec s[kRows][2];
#pragma GCC unroll 16
  for (std::size_t r = 0; r < kRows; ++r) s[r][0] = s[r][1] = V::Splat(1.0);
  for (std::size_t at = 0; at < kPartStride; at += kStepStride) {
    const Vec columns[2] = {V::Load(block_cells + at + lane),
                            V::Load(block_cells + kPartStride + at + lane)};
#pragma GCC unroll 16
    for (std::size_t r = 0; r < kRows; ++r) {
#pragma GCC unroll 2
      for (std::size_t part = 0; part < 2; ++part) {
        const Vec d = V::Sub(columns[part], V::Splat(rows[r][part * kPartStride + at]));
        s[r][part] = V::Mul(V::OneMinusSquare(d), s[r][part]);
      }
    }
  }
#pragma GCC unroll 16
  for (std::size_t r = 0; r < kRows; ++r) {
    intra[r] = s[r][0];
    inter[r] = s[r][1];
  }
}

// The estimates of a tile of kTileRows rows with the columns of blocks [first_block,
// end_block), V::kRows rows at a time.
template <typename V>
void RowTile(const PackedMatrices& packed, std::size_t row, std::size_t first_block,
             std::size_t end_block, const RowTileOutput& out) {
  using Vec = typename V::Vec;
  const double* const cells = packed.data();
  const double* rows[kTileRows];
  for (std::size_t r = 0; r < kTileRows; ++r) {
    const std::size_t file = row + r < packed.files() ? row + r : packed.files() - 1;
    rows[r] = cells + file / kBlockFiles * kBlockStride + file % kBlockFiles;
  }
  for (std::size_t block = first_block; block < end_block; ++block) {
    const double* const block_cells = cells + block * kBlockStride;
    for (std::size_t lane = 0; lane < kBlockFiles; lane += V::kLanes) {
      const std::size_t column = (block - first_block) * kBlockFiles + lane;
      for (std::size_t group = 0; group < kTileRows; group += V::kRows) {
        Vec intra[V::kRows];
        Vec inter[V::kRows];
        RowGroup<V, V::kRows>(block_cells, rows + group, lane, intra, inter);
        for (std::size_t r = 0; r < V::kRows; ++r) {
          V::Store(out.intra[group + r] + column, intra[r]);
          V::Store(out.inter[group + r] + column, inter[r]);
        }
      }
    }
  }
}

template <typename V>
SimilarityKernel KernelOf(const char* name) {
  return {name, RowTile<V>};
}

}  // namespace

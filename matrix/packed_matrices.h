#pragma once

#include <cstddef>
#include <span>

#include "matrix/matrix.h"
#include "platform/page_memory.h"

// Files that the vector kernels take side by side.
inline constexpr std::size_t kBlockFiles = 8;

// Which of a file's two matrices.
enum class MatrixPart { kIntra = 0, kInter = 1 };

// Doubles between one step's cells and the next one's, between a block's intra cells and its
// inter cells, and between one block and the next.
inline constexpr std::size_t kStepStride = kBlockFiles;
inline constexpr std::size_t kPartStride = kMatrixCells * kStepStride;
inline constexpr std::size_t kBlockStride = 2 * kPartStride;

// The cells of many files as doubles, each cell / 256 (exact), in the order MatrixSimilarity
// takes them, kBlockFiles files side by side: the layout the vector kernels read. The last
// block is filled up with files of zero cells.
class PackedMatrices {
 public:
  explicit PackedMatrices(std::span<const TCustomMatrix> files);

  // The number of files packed.
  std::size_t files() const { return files_; }
  // The number of blocks of kBlockFiles files.
  std::size_t blocks() const { return blocks_; }
  // All cells: those of step `step` of `part` in block `block` start at block * kBlockStride +
  // part * kPartStride + step * kStepStride, one per file of the block; 64-byte aligned.
  const double* data() const { return cells_.data(); }
  // The kBlockFiles cells (one per file of the block) that step `step` of MatrixSimilarity
  // takes from `part`, 64-byte aligned.
  const double* Cells(std::size_t block, MatrixPart part, std::size_t step) const {
    return data() + Index(block, part, step);
  }
  // The cell that step `step` takes from `part` of file `file`.
  double Cell(std::size_t file, MatrixPart part, std::size_t step) const {
    return Cells(file / kBlockFiles, part, step)[file % kBlockFiles];
  }

 private:
  static std::size_t Index(std::size_t block, MatrixPart part, std::size_t step) {
    return block * kBlockStride + static_cast<std::size_t>(part) * kPartStride + step * kStepStride;
  }

  std::size_t files_;
  std::size_t blocks_;
  PageArray<double> cells_;
};

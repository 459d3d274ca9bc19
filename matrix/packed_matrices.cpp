/*
 * Fills the block layout file by file. Cell k of each matrix goes to the step at which kStepOrder
 * takes it, in the lane the file has within its block.
 */
#include "matrix/packed_matrices.h"

#include "matrix/similarity.h"

PackedMatrices::PackedMatrices(std::span<const TCustomMatrix> files)
    : files_(files.size()),
      blocks_((files.size() + kBlockFiles - 1) / kBlockFiles),
      cells_(blocks_ * kBlockStride) {
  for (std::size_t file = 0; file < files_; ++file) {
    for (std::size_t step = 0; step < kMatrixCells; ++step) {
      const std::size_t k = kStepOrder[step];
      const std::size_t block = file / kBlockFiles;
      const std::size_t lane = file % kBlockFiles;
      // Dividing a byte by 256 is exact; for example, 200 gives 0.78125.
      cells_[Index(block, MatrixPart::kIntra, step) + lane] = files[file].IntraMatrix[k] / 256.0;
      cells_[Index(block, MatrixPart::kInter, step) + lane] = files[file].InterMatrix[k] / 256.0;
    }
  }
}

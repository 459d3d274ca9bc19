// Every similarity kernel and the shown values on any files against the definition: the input
// is cut into 128-byte matrix files (up to 20); each kernel's estimate for every pair must lie
// within the bound, and the shown values made from them must be those of the exact path.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "matrix/packed_matrices.h"
#include "matrix/similarity.h"
#include "matrix/similarity_kernel.h"
#include "report/shown_value.h"

namespace {

// Names the value that differed, the kernel and the pair, then aborts so that the fuzzer keeps the
// input.
void Check(bool ok, const char* what, const SimilarityKernel& kernel, std::size_t row,
           std::size_t column) {
  if (ok) return;
  std::fprintf(stderr, "%s differs: kernel %s, row %zu, column %zu\n", what, kernel.name, row,
               column);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Only whole 128-byte files are used, at most 20 of them, and trailing bytes are ignored: a
  // 300-byte input gives 2 files.
  const std::size_t count = std::min<std::size_t>(size / MatrixFileSize, 20);
  if (count == 0) return 0;
  std::vector<TCustomMatrix> files(count);
  for (std::size_t i = 0; i < count; ++i) {
    // The first kMatrixCells bytes of each file form its intra matrix, and the next kMatrixCells
    // its inter matrix.
    std::memcpy(files[i].IntraMatrix.data(), data + i * MatrixFileSize, kMatrixCells);
    std::memcpy(files[i].InterMatrix.data(), data + i * MatrixFileSize + kMatrixCells,
                kMatrixCells);
  }
  const PackedMatrices packed(files);
  const std::size_t width = packed.blocks() * kBlockFiles;
  const RowTileBuffer buffer(width);
  const RowTileOutput& out = buffer.out();
  // Every kernel reuses the one buffer: each tile is checked in full before the next call
  // overwrites it.
  for (const SimilarityKernel& kernel : SupportedSimilarityKernels()) {
    for (std::size_t row = 0; row < count; row += kTileRows) {
      kernel.row_tile(packed, row, 0, packed.blocks(), out);
      // The last tile can reach past count; its rows beyond the last file are not checked.
      for (std::size_t r = 0; r < kTileRows && row + r < count; ++r) {
        // Only the first count columns are files; the block padding after them is left out.
        const std::span intra(out.intra[r], count);
        const std::span inter(out.inter[r], count);
        const TCustomMatrix& b = files[row + r];
        std::vector<std::uint32_t> shown_intra(count), shown_overall(count);
        // The callbacks give the exact value of column i's file against the row's file b, for
        // whenever the shown-value routines call for it.
        ShownValues(intra, shown_intra,
                    [&](std::size_t i) { return ToExtended(IntraSimilarity(files[i], b)); });
        ShownOverallValues(intra, inter, shown_overall,
                           [&](std::size_t i) { return OverallSimilarity(files[i], b); });
        for (std::size_t column = 0; column < count; ++column) {
          const TCustomMatrix& a = files[column];
          const double exact_intra = IntraSimilarity(a, b);
          const double exact_inter = InterSimilarity(a, b);
          // The bound is relative: an estimate may stray from the exact value by at most
          // kSimilarityEstimateError times that value.
          Check(std::abs(intra[column] - exact_intra) <= exact_intra * kSimilarityEstimateError,
                "intra", kernel, row + r, column);
          Check(std::abs(inter[column] - exact_inter) <= exact_inter * kSimilarityEstimateError,
                "inter", kernel, row + r, column);
          // Shown values must match the exact path's exactly, whatever the kernel estimated.
          Check(shown_intra[column] == ShownValue(ToExtended(exact_intra)), "shown intra", kernel,
                row + r, column);
          Check(shown_overall[column] == ShownValue(OverallSimilarity(a, b)), "shown overall",
                kernel, row + r, column);
        }
      }
    }
  }
  return 0;
}

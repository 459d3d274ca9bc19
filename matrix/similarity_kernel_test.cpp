#include "matrix/similarity_kernel.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "matrix/similarity.h"

// Shows a kernel by its name in test output.
void PrintTo(const SimilarityKernel& kernel, std::ostream* out) { *out << kernel.name; }

namespace {

// Files of several kinds: unrelated, differing in few cells, differing a little in every
// cell, and extreme bytes only, which gives the smallest values.
std::vector<TCustomMatrix> RandomFiles(std::size_t count, std::mt19937_64& random) {
  std::vector<TCustomMatrix> files(count);
  TCustomMatrix base;
  for (auto& cell : base.IntraMatrix) cell = static_cast<std::uint8_t>(random());
  for (auto& cell : base.InterMatrix) cell = static_cast<std::uint8_t>(random());
  for (TCustomMatrix& file : files) {
    file = base;
    for (Matrix* matrix : {&file.IntraMatrix, &file.InterMatrix}) {
      switch (random() % 5) {
        case 0:
          for (auto& cell : *matrix) cell = static_cast<std::uint8_t>(random());
          break;
        case 1:
          for (int n = 1 + int(random() % 8); n > 0; --n) {
            (*matrix)[random() % 64] = static_cast<std::uint8_t>(random());
          }
          break;
        case 2:
          for (auto& cell : *matrix) {
            cell = static_cast<std::uint8_t>(std::clamp(cell + int(random() % 7) - 3, 0, 255));
          }
          break;
        case 3:
          for (auto& cell : *matrix) cell = (random() & 1) ? 255 : 0;
          break;
        default:
          break;  // the same as the base: a similarity of exactly 1
      }
    }
  }
  return files;
}

// |estimate - exact| / exact.
double RelativeError(double estimate, double exact) { return std::abs(estimate - exact) / exact; }

// The kernel's tile for rows [row, row + kTileRows) and the columns of blocks [first_block,
// end_block) checked against the definition: within the bound, and exactly 1 for equal
// matrices. Returns the largest relative error seen.
double ExpectTileWithinBound(const SimilarityKernel& kernel,
                             const std::vector<TCustomMatrix>& files, const PackedMatrices& packed,
                             std::size_t row, std::size_t first_block, std::size_t end_block) {
  const RowTileBuffer buffer((end_block - first_block) * kBlockFiles);
  const RowTileOutput& out = buffer.out();
  kernel.row_tile(packed, row, first_block, end_block, out);
  double largest = 0;
  const std::size_t first_column = first_block * kBlockFiles;
  const std::size_t end_column = std::min(end_block * kBlockFiles, files.size());
  for (std::size_t r = 0; r < kTileRows && row + r < files.size(); ++r) {
    const TCustomMatrix& b = files[row + r];
    for (std::size_t column = first_column; column < end_column; ++column) {
      const TCustomMatrix& a = files[column];
      const std::size_t at = column - first_column;
      const std::pair<double, double> parts[] = {{out.intra[r][at], IntraSimilarity(a, b)},
                                                 {out.inter[r][at], InterSimilarity(a, b)}};
      for (const auto& [estimate, exact] : parts) {
        if (exact == 1) {
          EXPECT_EQ(estimate, 1.0);
        }
        const double error = RelativeError(estimate, exact);
        EXPECT_LE(error, kSimilarityEstimateError)
            << "row " << row + r << " column " << column << " of " << files.size();
        largest = std::max(largest, error);
      }
    }
  }
  return largest;
}

// A file whose similarity with a file of zero cells the kernels estimate as far from the
// definition as one step at a time can push it, upwards (direction 1) or downwards (-1): after
// a first step of `first_difference`, each step takes the cell difference that moves the
// estimate furthest from the exact product.
TCustomMatrix FarEstimate(int direction, int first_difference) {
  TCustomMatrix file;
  double exact = 1.0;
  double estimate = 1.0;
  const auto estimate_step = [&](int d) { return estimate * ((65536 - d * d) / 65536.0); };
  for (std::size_t step = 0; step < kMatrixCells; ++step) {
    int best = first_difference;
    double best_drift = -1;
    for (int d = 1; step > 0 && d < 256; ++d) {
      const double next_exact = MultiplyByCellFactor(exact, d);
      const double drift = direction * (estimate_step(d) - next_exact) / next_exact;
      if (drift > best_drift) {
        best = d;
        best_drift = drift;
      }
    }
    exact = MultiplyByCellFactor(exact, best);
    estimate = estimate_step(best);
    const std::size_t k = kStepOrder[step];
    file.IntraMatrix[k] = file.InterMatrix[k] = static_cast<std::uint8_t>(best);
  }
  return file;
}

class EveryKernel : public testing::TestWithParam<SimilarityKernel> {};

INSTANTIATE_TEST_SUITE_P(Supported, EveryKernel, testing::ValuesIn(SupportedSimilarityKernels()),
                         [](const auto& test) { return std::string(test.param.name); });

// Every tile position of several file counts, around the block size and the tile height, with
// every run of column blocks, against the definition.
TEST_P(EveryKernel, TilesEstimateTheDefinitionWithinTheBound) {
  const SimilarityKernel& kernel = GetParam();
  std::mt19937_64 random(6);
  for (std::size_t count : {1, 2, 3, 5, 7, 8, 9, 15, 16, 17, 24, 31, 33, 40}) {
    const std::vector<TCustomMatrix> files = RandomFiles(count, random);
    const PackedMatrices packed(files);
    for (std::size_t row = 0; row < count; ++row) {
      for (std::size_t first = 0; first < packed.blocks(); ++first) {
        for (std::size_t end = first + 1; end <= packed.blocks(); ++end) {
          ExpectTileWithinBound(kernel, files, packed, row, first, end);
          if (HasFailure()) return;
        }
      }
    }
  }
}

// Files built to drive the estimate away from the definition, step by step, in both
// directions: they stay within the bound, and come near enough to it that a bound of a
// quarter would fail.
TEST_P(EveryKernel, EstimatesDrivenFarFromTheDefinitionStayWithinTheBound) {
  const SimilarityKernel& kernel = GetParam();
  std::vector<TCustomMatrix> files(1);  // the row file, zero cells, then the columns
  for (int direction : {1, -1}) {
    for (int first = 1; first <= 40; first += 3) files.push_back(FarEstimate(direction, first));
  }
  const PackedMatrices packed(files);
  const double largest = ExpectTileWithinBound(kernel, files, packed, 0, 0, packed.blocks());
  EXPECT_GT(largest, kSimilarityEstimateError / 4);
}

TEST(SimilarityKernels, TheFastestIsOneThisProcessorRuns) {
  const auto kernels = SupportedSimilarityKernels();
  ASSERT_FALSE(kernels.empty());
  EXPECT_EQ(&FastestSimilarityKernel(), &kernels.back());
}

}  // namespace

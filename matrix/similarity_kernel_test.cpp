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

std::string DoubleBits(double value) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text(16, '0');
  auto bits = std::bit_cast<std::uint64_t>(value);
  for (int i = 15; i >= 0; --i, bits >>= 4) text[i] = kDigits[bits & 0xf];
  return text;
}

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

// The kernel's tile for rows [row, row + kTileRows) checked against the definition, for every
// column the kernel computes.
void ExpectTileMatches(const SimilarityKernel& kernel, const std::vector<TCustomMatrix>& files,
                       const PackedMatrices& packed, std::size_t row, std::size_t first_block) {
  const std::size_t width = packed.blocks() * kBlockFiles;
  const RowTileBuffer buffer(width);
  const RowTileOutput& out = buffer.out();
  kernel.row_tile(packed, row, first_block, out);
  for (std::size_t r = 0; r < kTileRows && row + r < files.size(); ++r) {
    const TCustomMatrix& b = files[row + r];
    for (std::size_t column = first_block * kBlockFiles; column < files.size(); ++column) {
      const TCustomMatrix& a = files[column];
      ASSERT_EQ(DoubleBits(out.intra[r][column]), DoubleBits(IntraSimilarity(a, b)))
          << "row " << row + r << " column " << column << " of " << files.size();
      ASSERT_EQ(DoubleBits(out.inter[r][column]), DoubleBits(InterSimilarity(a, b)))
          << "row " << row + r << " column " << column << " of " << files.size();
    }
  }
}

double NaiveMatrixSimilarity(const Matrix& a, const Matrix& b) {
  double s = 1.0;
  for (const std::size_t k : kStepOrder) {
    const int d = a[k] - b[k];
    s *= (65536 - d * d) / 65536.0;
  }
  return s;
}

// Similarities whose product with the factor of d has its dropped low bits at and around the
// midpoint, at and around the 64-bit rounding's edges, built by solving for the low bits of
// the significand with the inverse of the factor's odd part.
std::vector<double> NearMidpointSimilarities(int d, std::mt19937_64& random) {
  const std::uint64_t factor = 65536 - std::uint64_t(d * d);
  const int twos = std::countr_zero(factor);
  const std::uint64_t odd = factor >> twos;
  std::uint64_t inverse = odd;  // Newton's iteration doubles the correct low bits
  for (int i = 0; i < 6; ++i) inverse *= 2 - odd * inverse;
  std::vector<double> values;
  for (int dropped : {std::bit_width(factor) - 1, std::bit_width(factor)}) {
    const std::int64_t edge = std::int64_t{1} << std::max(dropped - 12, 0);  // half a 64-bit ulp
    for (std::int64_t offset : {std::int64_t{0}, edge, 2 * edge, 4 * edge}) {
      for (std::int64_t nudge : {-2, -1, 0, 1, 2}) {
        for (int sign : {-1, 1}) {
          const std::int64_t low = (std::int64_t{1} << (dropped - 1)) + sign * (offset + nudge);
          if (low % (std::int64_t{1} << twos) != 0) continue;
          const int solved_bits = dropped - twos;
          const std::uint64_t mask = (std::uint64_t{1} << solved_bits) - 1;
          const std::uint64_t solved = (std::uint64_t(low) >> twos) * inverse & mask;
          const std::uint64_t m = (((random() >> 11) | (std::uint64_t{1} << 52)) & ~mask) | solved;
          const UInt128 product = UInt128{m} * factor;
          if (product >> (52 + dropped) != 1) continue;  // not 53 + dropped bits long
          values.push_back(std::ldexp(double(m), -52 - int(random() % 440)));
        }
      }
    }
  }
  return values;
}

class EveryKernel : public testing::TestWithParam<SimilarityKernel> {};

INSTANTIATE_TEST_SUITE_P(Supported, EveryKernel, testing::ValuesIn(SupportedSimilarityKernels()),
                         [](const auto& test) { return std::string(test.param.name); });

// Steps on products whose exact value lies at, just inside and just outside the band where the
// two roundings can differ, exact ties included, and on random ones. A plain double product
// must differ often, or the cases would not reach the band.
TEST_P(EveryKernel, StepsMatchTheExactStepNearMidpoints) {
  const SimilarityKernel& kernel = GetParam();
  std::mt19937_64 random(66);
  std::vector<double> similarities;
  std::vector<int> differences;
  for (int round = 0; round < 20; ++round) {
    for (int d = 1; d < 256; ++d) {
      for (const double s : NearMidpointSimilarities(d, random)) {
        similarities.push_back(s);
        differences.push_back(random() % 2 ? d : -d);
      }
    }
  }
  for (int i = 0; i < 100000; ++i) {
    const int d = int(random() % 256);
    double s =
        std::ldexp(double((random() >> 11) | (std::uint64_t{1} << 52)), -52 - int(random() % 449));
    if (i % 16 == 0) s = std::ldexp(1.0, -int(random() % 449));  // powers of two, 1 included
    similarities.push_back(s);
    differences.push_back(d);
  }
  similarities.resize(similarities.size() / kBlockFiles * kBlockFiles);
  int naive_differs = 0;
  for (std::size_t start = 0; start < similarities.size(); start += kBlockFiles) {
    double out[kBlockFiles];
    kernel.steps(&similarities[start], &differences[start], out);
    for (std::size_t i = start; i < start + kBlockFiles; ++i) {
      const double s = similarities[i];
      const int d = differences[i];
      const double exact = MultiplyByCellFactor(s, d);
      ASSERT_EQ(DoubleBits(out[i - start]), DoubleBits(exact))
          << "d " << d << " s " << DoubleBits(s);
      naive_differs += s * ((65536 - d * d) / 65536.0) != exact;
    }
  }
  EXPECT_GT(similarities.size(), 200000U);
  EXPECT_GT(naive_differs, 1000);
}

// Every tile position of several file counts, around the block size and the tile height,
// against the definition.
TEST_P(EveryKernel, TilesMatchTheDefinition) {
  const SimilarityKernel& kernel = GetParam();
  std::mt19937_64 random(6);
  for (std::size_t count : {1, 2, 3, 5, 7, 8, 9, 15, 16, 17, 24, 31, 33, 40}) {
    const std::vector<TCustomMatrix> files = RandomFiles(count, random);
    const PackedMatrices packed(files);
    for (std::size_t row = 0; row < count; ++row) {
      ExpectTileMatches(kernel, files, packed, row, (row + 1) / kBlockFiles);
      if (HasFatalFailure()) return;
    }
    ExpectTileMatches(kernel, files, packed, 0, 0);
  }
}

// Pairs whose last step lands where the plain double product rounds the other way, found by
// search: a random start, then the cell difference of the last step that makes it so.
TEST_P(EveryKernel, TilesMatchTheDefinitionWhereRoundingTwiceDiffers) {
  const SimilarityKernel& kernel = GetParam();
  std::mt19937_64 random(1234);
  const std::size_t last = kStepOrder.back();
  std::vector<TCustomMatrix> files(1);  // the row file first, then columns that differ from it
  for (auto& cell : files[0].IntraMatrix) cell = 128;
  for (auto& cell : files[0].InterMatrix) cell = 128;
  while (files.size() < 1 + 3 * kBlockFiles) {
    TCustomMatrix column = files[0];
    for (std::size_t k = 0; k < MatrixCells; ++k) {
      column.IntraMatrix[k] = static_cast<std::uint8_t>(128 + int(random() % 61) - 30);
    }
    double s = 1.0;  // the exact product before the last step
    for (std::size_t step = 0; step + 1 < MatrixCells; ++step) {
      const std::size_t k = kStepOrder[step];
      s = MultiplyByCellFactor(s, column.IntraMatrix[k] - files[0].IntraMatrix[k]);
    }
    for (int d = 1; d < 128; ++d) {
      const double naive = s * ((65536 - d * d) / 65536.0);
      if (naive == MultiplyByCellFactor(s, d)) continue;
      column.IntraMatrix[last] = static_cast<std::uint8_t>(128 + d);
      column.InterMatrix = column.IntraMatrix;
      ASSERT_NE(NaiveMatrixSimilarity(column.IntraMatrix, files[0].IntraMatrix),
                IntraSimilarity(column, files[0]));
      files.push_back(column);
      break;
    }
  }
  const PackedMatrices packed(files);
  ExpectTileMatches(kernel, files, packed, 0, 0);
}

TEST(SimilarityKernels, TheFastestIsOneThisProcessorRuns) {
  const auto kernels = SupportedSimilarityKernels();
  ASSERT_FALSE(kernels.empty());
  EXPECT_EQ(&FastestSimilarityKernel(), &kernels.back());
}

}  // namespace

#include "matrix/similarity.h"

#include <algorithm>
#include <bit>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "testing/test_data.h"
#include "testing/x87.h"

namespace {

std::string Hex64(std::uint64_t value) {
  std::string text(16, '0');
  for (int i = 15; i >= 0; --i, value >>= 4) text[i] = "0123456789abcdef"[value & 0xf];
  return text;
}

std::string DoubleBits(double value) { return Hex64(std::bit_cast<std::uint64_t>(value)); }

TEST(SimilarityVectors, EveryVectorRowInBothArgumentOrders) {
  for (const TsvRow& row : ReadTsv("matrix/testdata/similarity.tsv")) {
    ASSERT_EQ(row.fields.size(), 9U) << "line " << row.line;
    const auto& f = row.fields;
    SCOPED_TRACE("line " + std::to_string(row.line) + ": " + f[8]);
    const TCustomMatrix a = MatrixFileFromHex(f[0]);
    const TCustomMatrix b = MatrixFileFromHex(f[1]);
    for (const auto& [x, y] : {std::pair{a, b}, std::pair{b, a}}) {
      const double intra = IntraSimilarity(x, y);
      const double inter = InterSimilarity(x, y);
      EXPECT_EQ(DoubleBits(intra), f[2]);
      EXPECT_EQ(DoubleBits(inter), f[3]);
      EXPECT_EQ(ToX87Hex(OverallSimilarity(x, y)), f[4]);
      EXPECT_EQ(ToX87Hex(CombineSimilarities(inter, intra)), f[4]);
    }
  }
}

struct CellDifference {
  std::size_t offset;
  int difference;  // a[offset] - b[offset]
};

std::pair<Matrix, Matrix> MatricesDifferingIn(const std::vector<CellDifference>& cells) {
  Matrix a{}, b{};
  a.fill(100);
  b.fill(100);
  for (const auto& [offset, difference] : cells) {
    a[offset] = static_cast<std::uint8_t>(difference > 0 ? difference : 0);
    b[offset] = static_cast<std::uint8_t>(difference > 0 ? 0 : -difference);
  }
  return {a, b};
}

// Up to three factors of at most 17 bits multiply exactly in a double, so no rounding enters.
TEST(MatrixSimilarity, FewDifferingCellsGiveExactProducts) {
  const struct {
    std::vector<CellDifference> cells;
    double expected;
  } cases[] = {
      {{}, 1.0},
      {{{0, 1}}, 65535.0 / 65536},
      {{{63, -255}}, 511.0 / 65536},
      {{{5, 16}, {40, -16}}, (65280.0 / 65536) * (65280.0 / 65536)},
      {{{1, 3}, {9, -100}, {62, 200}}, (65527.0 / 65536) * (55536.0 / 65536) * (25536.0 / 65536)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    const auto [a, b] = MatricesDifferingIn(c.cells);
    EXPECT_EQ(MatrixSimilarity(a, b), c.expected);
    EXPECT_EQ(MatrixSimilarity(b, a), c.expected);
  }
}

// With five differing cells only the last product rounds, so the value shows which cell comes
// last. Taken place by place, offsets 0, 8, 2, 3, 4 come in that order; in storage order offset 8
// would come last, which is what swapping the cells at 4 and 8 reproduces: one ulp apart.
TEST(MatrixSimilarity, VisitsCellsPlaceByPlace) {
  const auto [a, b] = MatricesDifferingIn({{0, 83}, {2, 243}, {3, 39}, {4, 102}, {8, 167}});
  EXPECT_EQ(DoubleBits(MatrixSimilarity(a, b)), "3fa56871fc22d952");
  const auto [c, d] = MatricesDifferingIn({{0, 83}, {2, 243}, {3, 39}, {4, 167}, {8, 102}});
  EXPECT_EQ(DoubleBits(MatrixSimilarity(c, d)), "3fa56871fc22d953");
}

TEST(MatrixSimilarity, IntraAndInterCompareTheirOwnMatrices) {
  TCustomMatrix a, b;
  a.IntraMatrix[7] = 1;
  b.InterMatrix[7] = 2;
  EXPECT_EQ(IntraSimilarity(a, b), 65535.0 / 65536);
  EXPECT_EQ(InterSimilarity(a, b), 65532.0 / 65536);
}

TEST(OverallSimilarity, ExactRootsStayExact) {
  EXPECT_EQ(CombineSimilarities(1.0, 1.0), ToExtended(1.0));
  EXPECT_EQ(CombineSimilarities(1.0, 0.25), ToExtended(0.5));
  EXPECT_EQ(CombineSimilarities(21.0 / 64, 21.0 / 64), ToExtended(21.0 / 64));
  // x*x rounded to 64 bits errs by at most 2^-64 relative, its root by 2^-65, less than half a
  // 64-bit ulp of x, so the root of the square of any double is that double again.
  std::mt19937_64 random(99);
  for (int i = 0; i < 10000; ++i) {
    const double x = std::ldexp(static_cast<double>(random() >> 11), -53 - int(random() % 450));
    ASSERT_EQ(CombineSimilarities(x, x), ToExtended(x)) << DoubleBits(x);
  }
}

#if PELLANDO_X87_LONG_DOUBLE
// Where long double is the x87 80-bit type, the FPU computes the same steps in hardware, an
// independent second implementation to compare against. Elsewhere long double rounds
// differently, so there is nothing to compare with.

// Random pairs of several kinds: unrelated, differing in few cells, differing a little in every
// cell, and extreme bytes only, which gives the smallest values.
std::pair<Matrix, Matrix> RandomPair(std::mt19937_64& random) {
  Matrix a, b;
  for (auto& cell : a) cell = static_cast<std::uint8_t>(random());
  b = a;
  switch (random() % 4) {
    case 0:
      for (auto& cell : b) cell = static_cast<std::uint8_t>(random());
      break;
    case 1:
      for (int n = 1 + int(random() % 8); n > 0; --n) b[random() % 64] = std::uint8_t(random());
      break;
    case 2:
      for (auto& cell : b)
        cell = static_cast<std::uint8_t>(std::clamp(cell + int(random() % 7) - 3, 0, 255));
      break;
    default:
      for (auto& cell : a) cell = (random() & 1) ? 255 : 0;
      for (auto& cell : b) cell = (random() & 1) ? 255 : 0;
      break;
  }
  return {a, b};
}

double HardwareMatrixSimilarity(const Matrix& a, const Matrix& b) {
  double s = 1.0;
  for (std::size_t place = 0; place < 8; ++place) {
    for (std::size_t group = 0; group < 8; ++group) {
      const int d = a[8 * group + place] - b[8 * group + place];
      const long double factor = (65536 - d * d) / 65536.0L;
      s = static_cast<double>(factor * static_cast<long double>(s));
    }
  }
  return s;
}

TEST(SimilarityAgainstX87, MatchesX87Hardware) {
  std::mt19937_64 random(2024);
  int mismatches = 0;
  for (int i = 0; i < 200000; ++i) {
    const auto [intra_a, intra_b] = RandomPair(random);
    const auto [inter_a, inter_b] = RandomPair(random);
    const TCustomMatrix a{intra_a, inter_a}, b{intra_b, inter_b};
    const double intra = HardwareMatrixSimilarity(intra_a, intra_b);
    const double inter = HardwareMatrixSimilarity(inter_a, inter_b);
    const long double overall = sqrtl(static_cast<long double>(intra) * inter);
    const bool same = std::bit_cast<std::uint64_t>(IntraSimilarity(a, b)) ==
                          std::bit_cast<std::uint64_t>(intra) &&
                      std::bit_cast<std::uint64_t>(InterSimilarity(a, b)) ==
                          std::bit_cast<std::uint64_t>(inter) &&
                      OverallSimilarity(a, b) == FromLongDouble(overall);
    if (!same && ++mismatches <= 5) {
      ADD_FAILURE() << "pair " << i << ": hardware intra " << DoubleBits(intra) << " inter "
                    << DoubleBits(inter) << " overall " << ToX87Hex(FromLongDouble(overall));
    }
  }
  EXPECT_EQ(mismatches, 0);
}
#endif

}  // namespace

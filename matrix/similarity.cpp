/*
 * Computes the similarities step by step. Each cell difference picks an exact factor from a table,
 * which multiplies the running product at a 64-bit significand, and the result is rounded to
 * double. The overall value is the root of the product of the two parts.
 */
#include "matrix/similarity.h"

#include <bit>
#include <cstdlib>

namespace {

// The factor 1 - d^2/65536 = (65536 - d^2) / 2^16 of each |d|, exact.
constexpr std::array<Extended, 256> kCellFactors = [] {
  std::array<Extended, 256> factors{};
  for (std::uint64_t d = 0; d < factors.size(); ++d) {
    // Shifting the numerator until its top bit is set keeps numerator * 2^-16. For example, d =
    // 255 gives 511, with 55 leading zeros, so 511 * 2^55 with exponent -71.
    const std::uint64_t numerator = 65536 - d * d;
    const int shift = std::countl_zero(numerator);
    factors[d] = {numerator << shift, -16 - shift};
  }
  return factors;
}();

}  // namespace

double MultiplyByCellFactor(double similarity, int difference) {
  return RoundToDouble(Multiply(kCellFactors[std::abs(difference)], ToExtended(similarity)));
}

double MatrixSimilarity(const Matrix& a, const Matrix& b) {
  double similarity = 1.0;
  for (const std::size_t k : kStepOrder) {
    // The difference runs from -255 to 255; the table is indexed by its magnitude.
    const int difference = int{a[k]} - int{b[k]};
    // A factor of exactly 1 changes nothing.
    if (difference != 0) similarity = MultiplyByCellFactor(similarity, difference);
  }
  return similarity;
}

double IntraSimilarity(const TCustomMatrix& a, const TCustomMatrix& b) {
  return MatrixSimilarity(a.IntraMatrix, b.IntraMatrix);
}

double InterSimilarity(const TCustomMatrix& a, const TCustomMatrix& b) {
  return MatrixSimilarity(a.InterMatrix, b.InterMatrix);
}

Extended CombineSimilarities(double intra, double inter) {
  return SquareRoot(Multiply(ToExtended(intra), ToExtended(inter)));
}

Extended OverallSimilarity(const TCustomMatrix& a, const TCustomMatrix& b) {
  return CombineSimilarities(IntraSimilarity(a, b), InterSimilarity(a, b));
}

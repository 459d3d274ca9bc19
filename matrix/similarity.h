#pragma once
// The similarity measures of two matrix files, by their definition, in exact integer arithmetic:
// the same bits on every host, and the reference the vector kernels are tested against.

#include <array>
#include <cstdint>

#include "matrix/extended.h"
#include "matrix/matrix.h"

// The cell offset that each step of MatrixSimilarity takes: place by place, and within a place
// group by group (0, 8, ..., 56, 1, 9, ...).
inline constexpr std::array<std::uint8_t, kMatrixCells> kStepOrder = [] {
  std::array<std::uint8_t, kMatrixCells> order{};
  for (std::size_t step = 0; step < kMatrixCells; ++step) {
    order[step] = static_cast<std::uint8_t>(step % 8 * 8 + step / 8);
  }
  return order;
}();

// One step of MatrixSimilarity: `similarity` times the factor 1 - d^2/65536 of a cell
// difference d (|d| <= 255), rounded to a 64-bit significand and then to double.
double MultiplyByCellFactor(double similarity, int difference);

// Product over all cells, in kStepOrder, of 1 - d^2/65536, d being the difference of the two
// cells, each step by MultiplyByCellFactor; in (0, 1], and 1 exactly when a equals b.
double MatrixSimilarity(const Matrix& a, const Matrix& b);

// MatrixSimilarity of the intra matrices.
double IntraSimilarity(const TCustomMatrix& a, const TCustomMatrix& b);

// MatrixSimilarity of the inter matrices.
double InterSimilarity(const TCustomMatrix& a, const TCustomMatrix& b);

// The overall similarity from its two parts: sqrt(intra * inter), the product and the root each
// rounded to a 64-bit significand; the result is left unrounded to double.
Extended CombineSimilarities(double intra, double inter);

// CombineSimilarities of the intra and inter similarities of a and b.
Extended OverallSimilarity(const TCustomMatrix& a, const TCustomMatrix& b);

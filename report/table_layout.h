#pragma once
// The order of the pairs of files in a table: row r (file r + 1 as B, r from 0) holds the pairs
// with every later file as A, by column.

#include <cstddef>

// Where row `row`'s pairs begin among the pairs of `count` files, in table order.
inline std::size_t FirstPairOfRow(std::size_t count, std::size_t row) {
  return row * (2 * count - row - 1) / 2;
}

// The pairs of `count` files.
inline std::size_t PairsOf(std::size_t count) {
  return count < 2 ? 0 : FirstPairOfRow(count, count - 1);
}

// The index of the pair of files at positions `row` < `column` among `count` files.
inline std::size_t PairIndex(std::size_t count, std::size_t row, std::size_t column) {
  return FirstPairOfRow(count, row) + (column - row - 1);
}

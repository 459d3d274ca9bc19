#pragma once
// How the tables lay out the pairs of files: row r (file r + 1 as B, r from 0) holds the pairs
// with every later file as A, and the rows are made in chunks.

#include <cstddef>

// Where row `row`'s pairs begin among the pairs of `count` files, in table order.
inline std::size_t FirstPairOfRow(std::size_t count, std::size_t row) {
  return row * (2 * count - row - 1) / 2;
}

// The pairs of `count` files.
inline std::size_t PairsOf(std::size_t count) {
  return count < 2 ? 0 : FirstPairOfRow(count, count - 1);
}

// The rows of a chunk of a table start at a multiple of this.
inline constexpr std::size_t kTableChunkRows = 8;

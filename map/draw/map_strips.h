#pragma once
// A map's rows in the picture's order, as colour levels, made a strip of rows at a time.

#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "map/draw/colour_scale.h"
#include "map/read/shown_values.h"

// The rows of the square map of one table, with the files along both axes in a given order, cut
// into strips of consecutive rows. Making a strip reads each value of the table at most twice
// and writes only into memory of the size of the strip, so a map of any size is made in little
// memory, and strips can be made on several threads at once.
class MapStrips {
 public:
  // Every value a table can store (17 bits), whether or not a report holds it.
  static constexpr std::uint32_t kStoredValues = 1 << 17;

  // What a thread keeps from strip to strip.
  struct Scratch {
    std::vector<std::uint32_t> values;
    std::vector<std::pair<std::size_t, std::size_t>> members;  // (file, row in the strip)
    std::vector<std::uint8_t> columns;
  };

  // The map of `values` (one table's, one value for each pair of order.size() files, in table
  // order) with the files in `order` (the file at each position, a permutation), in strips of
  // `strip_rows` rows (at least 1), coloured over `range`.
  MapStrips(ShownValuesView values, std::span<const std::size_t> order, std::size_t strip_rows,
            ColourRange range = {});

  // The number of strips.
  std::size_t strips() const { return (count_ + strip_rows_ - 1) / strip_rows_; }

  // Makes strip `strip` into `rows`, as a PNG holds rows: each a 0 (no filter), then the level
  // (LevelOf in the range) of each cell from left to right, the value of the row's file and the
  // column's; a cell of the diagonal is 0. `scratch` serves one thread.
  void Fill(std::size_t strip, Scratch& scratch, std::vector<std::uint8_t>& rows) const;

 private:
  ShownValuesView values_;
  std::span<const std::size_t> order_;
  std::vector<std::size_t> position_;  // each file's position along the axes
  std::size_t count_;
  std::size_t strip_rows_;
  std::vector<std::uint8_t> levels_;  // the level of every value a table can store
};

#include "map/draw/map_strips.h"

#include <algorithm>

#include "map/draw/colour_scale.h"
#include "report/table_layout.h"

namespace {

// Cells a side of the blocks in which the columns are turned into rows, which stay in the cache.
constexpr std::size_t kTurnBlock = 64;

std::uint8_t Level(std::uint32_t value) { return static_cast<std::uint8_t>(LevelOf(value)); }

}  // namespace

MapStrips::MapStrips(const ShownValues& values, std::span<const std::size_t> order,
                     std::size_t strip_rows)
    : values_(values),
      order_(order),
      position_(order.size()),
      count_(order.size()),
      strip_rows_(std::max<std::size_t>(strip_rows, 1)) {
  for (std::size_t i = 0; i < count_; ++i) position_[order[i]] = i;
}

void MapStrips::Fill(std::size_t strip, Scratch& scratch, std::vector<std::uint8_t>& rows) const {
  const std::size_t first_row = strip * strip_rows_;
  const std::size_t height = std::min(strip_rows_, count_ - first_row);
  const std::size_t width = count_ + 1;
  rows.assign(height * width, 0);
  // The strip's files, by number.
  auto& members = scratch.members;
  members.clear();
  for (std::size_t row = 0; row < height; ++row) members.emplace_back(order_[first_row + row], row);
  std::sort(members.begin(), members.end());

  // The cells whose column's file comes after the row's: the row's file's own row of the table.
  // (Pointers in locals: a store through a byte pointer could change any vector's.)
  scratch.values.resize(count_);
  std::uint32_t* const values = scratch.values.data();
  std::uint8_t* const cells = rows.data();
  const std::size_t* const position = position_.data();
  for (const auto& [file, row] : members) {
    const std::size_t later = count_ - file - 1;
    if (later == 0) continue;
    values_.Read(FirstPairOfRow(count_, file), std::span(values, later));
    std::uint8_t* const row_cells = cells + row * width + 1;
    const std::size_t* const later_position = position + file + 1;
    for (std::size_t k = 0; k < later; ++k) row_cells[later_position[k]] = Level(values[k]);
  }

  // The cells whose column's file comes before the row's: in the table's row of the column's
  // file, at the strip's files. They are gathered a column at a time, which reads each such row
  // in order and writes close together, and then turned into the rows.
  // A column's bytes lie an odd number of cache lines from the next one's, so that the columns
  // of a block do not all fall into a few sets of the cache as they would a power of 2 apart.
  const std::size_t stride = ((height + 63) / 64 | 1) * 64;
  scratch.columns.assign(count_ * stride, 0);
  std::uint8_t* const columns = scratch.columns.data();
  const std::pair<std::size_t, std::size_t>* const member = members.data();
  const std::size_t member_count = members.size();
  // Files numbered one after another (as in the report's order) are read as a run.
  const bool consecutive = member[member_count - 1].first - member[0].first + 1 == member_count;
  std::size_t next = 0;  // the first member after `file`
  for (std::size_t file = 0; file < count_; ++file) {
    while (next < member_count && member[next].first <= file) ++next;
    if (next == member_count) break;
    const std::size_t row_start = FirstPairOfRow(count_, file) - file - 1;
    std::uint8_t* const column = columns + position[file] * stride;
    if (consecutive) {
      values_.Read(row_start + member[next].first, std::span(values, member_count - next));
      for (std::size_t k = next; k < member_count; ++k) {
        column[member[k].second] = Level(values[k - next]);
      }
    } else {
      for (std::size_t k = next; k < member_count; ++k) {
        column[member[k].second] = Level(values_[row_start + member[k].first]);
      }
    }
  }
  for (std::size_t x0 = 0; x0 < count_; x0 += kTurnBlock) {
    const std::size_t x_end = std::min(count_, x0 + kTurnBlock);
    for (std::size_t y0 = 0; y0 < height; y0 += kTurnBlock) {
      const std::size_t y_end = std::min(height, y0 + kTurnBlock);
      for (std::size_t y = y0; y < y_end; ++y) {
        std::uint8_t* const row_cells = cells + y * width + 1;
        const std::uint8_t* const column = columns + y;
        for (std::size_t x = x0; x < x_end; ++x) row_cells[x] |= column[x * stride];
      }
    }
  }
}

#include "map/draw/map_strips.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "map/draw/colour_scale.h"
#include "report/table_layout.h"

namespace {

// Cells a side of the blocks in which the columns are turned into rows, which stay in the cache.
constexpr std::size_t kTurnBlock = 64;

// Sets to[y * to_stride + x] = from[x * from_stride + y] for x below `columns` and y below
// `rows`: a block of columns turned into rows, with SSE2 16 x 16 bytes at a time.
void Turn(const std::uint8_t* from, std::size_t from_stride, std::uint8_t* to,
          std::size_t to_stride, std::size_t columns, std::size_t rows) {
  std::size_t x0 = 0;
#if defined(__SSE2__)
  for (; x0 + 16 <= columns; x0 += 16) {
    std::size_t y0 = 0;
    for (; y0 + 16 <= rows; y0 += 16) {
      // Four rounds of interleaving, of 1, 2, 4 and 8 bytes: the 16 columns' bytes y0 ..
      // y0 + 15 become the 16 rows' bytes x0 .. x0 + 15.
      __m128i a[16], b[16], c[16], d[16];
      for (std::size_t r = 0; r < 16; ++r) {
        a[r] =
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + (x0 + r) * from_stride + y0));
      }
      for (int i = 0; i < 8; ++i) {
        b[i] = _mm_unpacklo_epi8(a[2 * i], a[2 * i + 1]);
        b[i + 8] = _mm_unpackhi_epi8(a[2 * i], a[2 * i + 1]);
      }
      for (int h = 0; h < 16; h += 8) {
        for (int j = 0; j < 4; ++j) {
          c[h + j] = _mm_unpacklo_epi16(b[h + 2 * j], b[h + 2 * j + 1]);
          c[h + 4 + j] = _mm_unpackhi_epi16(b[h + 2 * j], b[h + 2 * j + 1]);
        }
      }
      for (int q = 0; q < 16; q += 4) {
        for (int m = 0; m < 2; ++m) {
          d[q + m] = _mm_unpacklo_epi32(c[q + 2 * m], c[q + 2 * m + 1]);
          d[q + 2 + m] = _mm_unpackhi_epi32(c[q + 2 * m], c[q + 2 * m + 1]);
        }
      }
      for (int q = 0; q < 16; q += 4) {
        for (int t = 0; t < 4; t += 2) {
          _mm_storeu_si128(reinterpret_cast<__m128i*>(to + (y0 + q + t) * to_stride + x0),
                           _mm_unpacklo_epi64(d[q + t], d[q + t + 1]));
          _mm_storeu_si128(reinterpret_cast<__m128i*>(to + (y0 + q + t + 1) * to_stride + x0),
                           _mm_unpackhi_epi64(d[q + t], d[q + t + 1]));
        }
      }
    }
    for (; y0 < rows; ++y0) {
      for (std::size_t x = x0; x < x0 + 16; ++x)
        to[y0 * to_stride + x] = from[x * from_stride + y0];
    }
  }
#endif
  for (std::size_t y = 0; y < rows; ++y) {
    for (std::size_t x = x0; x < columns; ++x) to[y * to_stride + x] = from[x * from_stride + y];
  }
}

}  // namespace

MapStrips::MapStrips(ShownValuesView values, std::span<const std::size_t> order,
                     std::size_t strip_rows, ColourRange range)
    : values_(values),
      order_(order),
      position_(order.size()),
      count_(order.size()),
      strip_rows_(std::max<std::size_t>(strip_rows, 1)),
      levels_(kStoredValues) {
  for (std::size_t i = 0; i < count_; ++i) position_[order[i]] = i;
  for (std::uint32_t value = 0; value < kStoredValues; ++value) {
    levels_[value] = static_cast<std::uint8_t>(LevelOf(value, range));
  }
}

void MapStrips::Fill(std::size_t strip, Scratch& scratch, std::vector<std::uint8_t>& rows) const {
  const std::size_t first_row = strip * strip_rows_;
  const std::size_t height = std::min(strip_rows_, count_ - first_row);
  const std::size_t width = count_ + 1;
  rows.resize(height * width);
  // The strip's files, by number.
  auto& members = scratch.members;
  members.clear();
  for (std::size_t row = 0; row < height; ++row) members.emplace_back(order_[first_row + row], row);
  std::sort(members.begin(), members.end());
  // (Pointers in locals: a store through a byte pointer could change any vector's.)
  scratch.values.resize(count_);
  std::uint32_t* const values = scratch.values.data();
  std::uint8_t* const cells = rows.data();
  const std::size_t* const position = position_.data();

  // The cells whose column's file comes before the row's: in the table's row of the column's
  // file, at the strip's files. They are gathered a column at a time, which reads each such row
  // in order and writes close together, and turned into the rows below; every other cell of
  // the columns is 0. A column's bytes lie an odd number of cache lines from the next one's, so
  // that the columns of a block do not all fall into a few sets of the cache as they would a
  // power of 2 apart.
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
        column[member[k].second] = levels_[values[k - next]];
      }
    } else {
      for (std::size_t k = next; k < member_count; ++k) {
        column[member[k].second] = levels_[values_[row_start + member[k].first]];
      }
    }
  }

  // A block of rows at a time, while it stays in the cache: the columns turned into the rows,
  // then the cells whose column's file comes after the row's, from the row's file's own row of
  // the table.
  for (std::size_t y0 = 0; y0 < height; y0 += kTurnBlock) {
    const std::size_t y_end = std::min(height, y0 + kTurnBlock);
    for (std::size_t y = y0; y < y_end; ++y) cells[y * width] = 0;  // no filter
    for (std::size_t x0 = 0; x0 < count_; x0 += kTurnBlock) {
      const std::size_t x_end = std::min(count_, x0 + kTurnBlock);
      // The next block's columns, which lie too far apart for the processor to foresee.
      for (std::size_t x = x_end; x < std::min(count_, x_end + kTurnBlock); ++x) {
        __builtin_prefetch(columns + x * stride + y0);
      }
      Turn(columns + x0 * stride + y0, stride, cells + y0 * width + 1 + x0, width, x_end - x0,
           y_end - y0);
    }
    for (std::size_t y = y0; y < y_end; ++y) {
      const std::size_t file = order_[first_row + y];
      const std::size_t later = count_ - file - 1;
      if (later == 0) continue;
      values_.Read(FirstPairOfRow(count_, file), std::span(values, later));
      std::uint8_t* const row_cells = cells + y * width + 1;
      const std::size_t* const later_position = position + file + 1;
      for (std::size_t k = 0; k < later; ++k) row_cells[later_position[k]] = levels_[values[k]];
    }
  }
}

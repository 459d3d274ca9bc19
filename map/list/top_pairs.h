#pragma once
// The closest pairs of a report: those with the highest overall values, as text for scripts.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "map/read/report.h"

// A pair of files by their positions (from 0), row < column, and its overall value.
struct ClosePair {
  std::size_t row = 0;
  std::size_t column = 0;
  std::uint32_t overall = 0;
  friend bool operator==(const ClosePair&, const ClosePair&) = default;
};

// Which pairs a list holds: those with an overall value of at least `min_overall` (a shown
// value), at most `limit` of them.
struct PairSelection {
  std::uint32_t min_overall = 0;
  std::size_t limit = std::numeric_limits<std::size_t>::max();
};

// Hands `emit` the pairs of `report` that `selection` takes, highest overall value first; of
// equal values the one the table shows first comes first. The list is made a band of values at a
// time, each band's pairs read from the overall table and sorted: memory beyond the report is a
// band of at most `band_pairs` pairs (0: 64 a file, 65,536 at least), or fewer for a lower limit;
// a value that more pairs share is a band of its own, passed on as the table is read.
void ForEachClosePair(const Report& report, const PairSelection& selection,
                      const std::function<void(const ClosePair&)>& emit,
                      std::size_t band_pairs = 0);

// Appends the fields of the pair of files `a` and `b` (positions from 0), each value as the
// report prints it and a TAB after it: `overall` (the pair's overall value), then its intra and
// inter values.
void AppendPairValues(std::string& line, const Report& report, std::size_t a, std::size_t b,
                      std::uint32_t overall);

// Writes to `sink` the header line ("overall", "intra", "inter", "tag_a", "name_a", "tag_b",
// "name_b", TAB-separated) and the line of each pair that `selection` takes, in the order of
// ForEachClosePair: its AppendPairValues fields, then the tag and name of the row's file and of
// the column's file, TAB-separated, names byte for byte; every line ending in `line_end`.
void WriteClosePairs(const Report& report, const PairSelection& selection,
                     std::string_view line_end, const std::function<void(std::string_view)>& sink);

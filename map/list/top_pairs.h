#pragma once
// The closest pairs of a report: those with the highest overall values.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "map/read/report_reader.h"

// A pair of files by their positions (from 0), row < column, and its overall value.
struct ClosePair {
  std::size_t row = 0;
  std::size_t column = 0;
  std::uint32_t overall = 0;
  friend bool operator==(const ClosePair&, const ClosePair&) = default;
};

// The `k` pairs of `report` with the highest overall values, highest first; of equal values the
// one the table shows first comes first. All pairs when there are fewer than `k`. Keeps at most
// `k` pairs besides the report.
std::vector<ClosePair> ClosestPairs(const Report& report, std::size_t k);

// One line for each pair, with the report's line end: the overall, intra and inter values as
// the report prints them, then the tag and name of the row's file and of the column's file, all
// separated by TABs. Names are written byte for byte.
std::string ClosePairLines(const Report& report, const std::vector<ClosePair>& pairs);

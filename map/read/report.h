#pragma once
// A report as pellando-map holds it: the files' names and the three tables' shown values.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "map/read/shown_values.h"
#include "report/report_format.h"
#include "report/table_layout.h"

// The most files a report may list; past this the reader stops with a ReportError rather than
// claim memory for billions of pairs.
inline constexpr std::size_t kMaxReportFiles = 16384;

// The longest file name the reader takes, in bytes.
inline constexpr std::size_t kMaxNameBytes = 4096;

// The word for a table in messages and pictures: "intra", "inter", "overall".
std::string_view TableWord(Table table);

// Everything a report holds.
struct Report {
  // File k + 1's name, byte for byte (file number k + 1).
  std::vector<std::string> names;
  // The report's line end, kLineEnd (as pellando writes it) or "\n".
  std::string line_end = std::string(kLineEnd);
  // Each table's shown values, one per pair in table order (see PairIndex).
  std::array<ShownValues, kTableCount> values;

  std::size_t count() const { return names.size(); }
  std::size_t pairs() const { return PairsOf(names.size()); }
  // The shown values of `table`, in table order: table(t)[i], table(t).size(), or in a range-for.
  ShownValuesView table(Table table) const { return values[static_cast<std::size_t>(table)]; }
  // The shown value of files `a` and `b` (positions from 0, a != b, either order) in `table`.
  std::uint32_t Value(Table table, std::size_t a, std::size_t b) const {
    if (a > b) std::swap(a, b);
    return values[static_cast<std::size_t>(table)][PairIndex(count(), a, b)];
  }
};

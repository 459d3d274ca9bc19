#pragma once
// Reports made up for tests, laid out as pellando lays them out.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "report/report_format.h"

// The shown value of files at positions row < column in `table`.
using TestValues = std::function<std::uint32_t(Table table, std::size_t row, std::size_t column)>;

// The text of a report of `names` with `values`, every line ending in `line_end`.
std::string MakeReportText(const std::vector<std::string>& names, const TestValues& values,
                           std::string_view line_end = kLineEnd);

// Values that differ from pair to pair and table to table, spread over 0 to 1.00000.
std::uint32_t MixedValue(Table table, std::size_t row, std::size_t column);

// Names "f1.bin", "f2.bin", ... for `count` files.
std::vector<std::string> NumberedNames(std::size_t count);

// One table's values in the report's order (each row's later files, row by row) for `count`
// files, from value(row, column) with row < column.
std::vector<std::uint32_t> TableValues(
    std::size_t count, const std::function<std::uint32_t(std::size_t, std::size_t)>& value);

// The average similarity sum / (pairs * kShownOne) as decimals: `below` cut off after `digits`
// decimals, `above` that plus one unit of its last decimal, and whether `below` is exact.
struct AverageDecimals {
  std::string below;
  std::string above;
  bool exact = false;
};
AverageDecimals DecimalsOfAverage(std::uint64_t sum, std::uint64_t pairs, int digits);

#pragma once
// One table of a report as a full square matrix, as text for spreadsheets and data frames.

#include <cstddef>
#include <functional>
#include <span>
#include <string_view>

#include "map/read/report.h"

// Writes to `sink` the square of `table`, TAB-separated, every line ending in `line_end`: a
// header line of an empty field and the names of the files in `order` (a permutation of the
// positions), then for each file in `order` a line of its name and its values with each file in
// `order` as the report prints them, 1.00000 with itself. Names are written byte for byte. A line
// at a time: memory beyond the report is O(count).
void WriteMatrix(const Report& report, Table table, std::span<const std::size_t> order,
                 std::string_view line_end, const std::function<void(std::string_view)>& sink);

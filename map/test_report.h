#pragma once
// Reports made up for tests, laid out as pellando lays them out.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// The value of files at positions row < column in table `table`, in hundred-thousandths.
using TestValues = std::function<std::uint32_t(int table, std::size_t row, std::size_t column)>;

// The text of a report of `names` with `values`, every line ending in `line_end`.
std::string MakeReportText(const std::vector<std::string>& names, const TestValues& values,
                           std::string_view line_end = "\r\n");

// Values that differ from pair to pair and table to table, spread over 0 to 1.00000.
std::uint32_t MixedValue(int table, std::size_t row, std::size_t column);

// Names "f1.bin", "f2.bin", ... for `count` files.
std::vector<std::string> NumberedNames(std::size_t count);

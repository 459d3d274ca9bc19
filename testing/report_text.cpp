/*
 * Builds the report text a test expects from values given per table and pair. Also provides sample
 * names and values, and the bounds between which a printed average should fall.
 */
#include "testing/report_text.h"

std::string MakeReportText(const std::vector<std::string>& names, const TestValues& values,
                           std::string_view line_end) {
  const std::size_t count = names.size();
  std::string text;
  for (std::size_t i = 0; i < count; ++i) {
    AppendFileListLine(text, i + 1, names[i]);
    text += line_end;
  }
  // After the numbered file list, each table starts with a blank line, then its title and heading,
  // then a row for each file but the last, holding that file's later files.
  for (const Table table : kTables) {
    text += line_end;
    text += TableTitle(table);
    text += line_end;
    AppendHeadingLine(text, count);
    text += line_end;
    for (std::size_t row = 0; row + 1 < count; ++row) {
      AppendRowStart(text, row);
      for (std::size_t column = row + 1; column < count; ++column) {
        const std::uint32_t value = values(table, row, column);
        // Each value is written into a field of kShownFieldSize bytes reserved at the end of the
        // text.
        text.append(kShownFieldSize, '\0');
        WriteShownValues(text.data() + text.size() - kShownFieldSize, std::span(&value, 1));
      }
      text += line_end;
    }
  }
  return text;
}

std::uint32_t MixedValue(Table table, std::size_t row, std::size_t column) {
  // The result always lies between 0 and 100000, because the sum is taken modulo 100001.
  return static_cast<std::uint32_t>(
      (row * 7919 + column * 104729 + static_cast<std::size_t>(table) * 31337) % 100001);
}

std::vector<std::string> NumberedNames(std::size_t count) {
  std::vector<std::string> names;
  for (std::size_t i = 1; i <= count; ++i) names.push_back("f" + std::to_string(i) + ".bin");
  return names;
}

std::vector<std::uint32_t> TableValues(
    std::size_t count, const std::function<std::uint32_t(std::size_t, std::size_t)>& value) {
  std::vector<std::uint32_t> values;
  // Row by row, each row's later columns: for 3 files the order is (0,1), (0,2), (1,2).
  for (std::size_t row = 0; row + 1 < count; ++row) {
    for (std::size_t column = row + 1; column < count; ++column) {
      values.push_back(value(row, column));
    }
  }
  return values;
}

AverageDecimals DecimalsOfAverage(std::uint64_t sum, std::uint64_t pairs, int digits) {
  const std::uint64_t denominator = pairs * kShownOne;
  AverageDecimals decimals;
  decimals.below = std::to_string(sum / denominator) + ".";
  std::uint64_t remainder = sum % denominator;
  // Long division, one decimal per step. When sum is two thirds of the denominator, 3 digits give
  // "0.666" with a remainder left over, so the result is not exact.
  for (int i = 0; i < digits; ++i) {
    remainder *= 10;
    decimals.below += static_cast<char>('0' + remainder / denominator);
    remainder %= denominator;
  }
  decimals.exact = remainder == 0;
  decimals.above = decimals.below;
  // Adds one unit at the last decimal, turning nines into zeros and skipping the point, so "0.999"
  // becomes "1.000".
  for (std::size_t i = decimals.above.size(); i-- > 0;) {
    if (decimals.above[i] == '.') continue;
    if (decimals.above[i] != '9') {
      ++decimals.above[i];
      break;
    }
    decimals.above[i] = '0';
  }
  return decimals;
}

/*
 * Builds report text in the layout ReadReport parses. The numbered file list comes first. Then,
 * for each of the three tables, come an empty line, its title, a header of tags for files 2
 * onward, and one row for every file but the last. MixedValue and NumberedNames supply test data
 * for it.
 */
#include "map/test_report.h"

#include "map/report_reader.h"

std::string MakeReportText(const std::vector<std::string>& names, const TestValues& values,
                           std::string_view line_end) {
  static const char* const kTitles[] = {
      "Intra matrix similarities:", "Inter matrix similarities:", "Overall similarities:"};
  const std::size_t count = names.size();
  std::string text;
  for (std::size_t i = 0; i < count; ++i) {
    text += FileTag(i + 1) + "\t" + names[i];
    text += line_end;
  }
  for (int table = 0; table < 3; ++table) {
    text += line_end;
    text += kTitles[table];
    text += line_end;
    text += "\t";
    for (std::size_t i = 1; i < count; ++i) text += FileTag(i + 1) + "\t";
    text += line_end;
    for (std::size_t row = 0; row + 1 < count; ++row) {
      // Row r gets r extra tabs, so its first value (column r + 1) falls under that file's header
      // tag. For example, row 0 gives "[  1]\t", with its value sitting under "[  2]".
      text += FileTag(row + 1) + "\t" + std::string(row, '\t');
      for (std::size_t column = row + 1; column < count; ++column) {
        text += ValueText(values(table, row, column)) + "\t";
      }
      text += line_end;
    }
  }
  return text;
}

std::uint32_t MixedValue(int table, std::size_t row, std::size_t column) {
  // Taking the result modulo 100001 keeps values in 0 to 100000 (0 to 1.00000). For example, table
  // 0, row 0, column 1 gives 104729 % 100001 = 4728, printed as "0.04728".
  return static_cast<std::uint32_t>((row * 7919 + column * 104729 + table * 31337) % 100001);
}

std::vector<std::string> NumberedNames(std::size_t count) {
  std::vector<std::string> names;
  for (std::size_t i = 1; i <= count; ++i) names.push_back("f" + std::to_string(i) + ".bin");
  return names;
}

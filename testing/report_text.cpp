#include "testing/report_text.h"

std::string MakeReportText(const std::vector<std::string>& names, const TestValues& values,
                           std::string_view line_end) {
  const std::size_t count = names.size();
  std::string text;
  for (std::size_t i = 0; i < count; ++i) {
    AppendFileListLine(text, i + 1, names[i]);
    text += line_end;
  }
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
        text.append(kShownFieldSize, '\0');
        WriteShownValues(text.data() + text.size() - kShownFieldSize, std::span(&value, 1));
      }
      text += line_end;
    }
  }
  return text;
}

std::uint32_t MixedValue(Table table, std::size_t row, std::size_t column) {
  return static_cast<std::uint32_t>(
      (row * 7919 + column * 104729 + static_cast<std::size_t>(table) * 31337) % 100001);
}

std::vector<std::string> NumberedNames(std::size_t count) {
  std::vector<std::string> names;
  for (std::size_t i = 1; i <= count; ++i) names.push_back("f" + std::to_string(i) + ".bin");
  return names;
}

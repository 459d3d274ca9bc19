/*
 * Streams one report table as a square TAB-separated matrix in the given order. A header of names
 * comes first, then a row for each file with its name and formatted values, and each line goes to
 * the sink on its own.
 */
#include "map/list/matrix_text.h"

#include <cstdint>
#include <string>
#include <vector>

#include "report/report_format.h"

void WriteMatrix(const Report& report, Table table, std::span<const std::size_t> order,
                 std::string_view line_end, const std::function<void(std::string_view)>& sink) {
  const std::size_t count = order.size();
  std::string line;
  for (const std::size_t file : order) {
    line += '\t';
    line += report.names[file];
  }
  line += line_end;
  sink(line);
  std::vector<std::uint32_t> values(count);
  std::string fields(count * kShownFieldSize, '\0');
  for (const std::size_t file : order) {
    for (std::size_t j = 0; j < count; ++j) {
      // The diagonal is not read from the report; each file counts as 1.00000 with itself.
      values[j] = order[j] == file ? kShownOne : report.Value(table, file, order[j]);
    }
    // Each value's field ends in a TAB; the line is the name, a TAB before each value, its end.
    const char* end = WriteShownValues(fields.data(), values);
    line = report.names[file];
    line += '\t';
    // The minus one drops the TAB that ends the last field.
    line.append(fields.data(), static_cast<std::size_t>(end - fields.data()) - 1);
    line += line_end;
    sink(line);
  }
}

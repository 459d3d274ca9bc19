/*
 * Builds a Report by reading the file list first, then giving the bytes read past the first title
 * to a LineReader; a TableReader then fills the tables in kTables order from those lines and
 * finally checks that nothing follows the last one.
 */
#include "map/read/report_reader.h"

#include <utility>

#include "map/read/file_list_reader.h"
#include "map/read/line_reader.h"
#include "map/read/table_reader.h"

Report ReadReport(InputSource& input) {
  FileListPart list = ReadFileList(input);
  Report report;
  report.names = std::move(list.names);
  report.line_end = list.crlf ? std::string(kLineEnd) : "\n";
  const std::size_t count = report.count();
  // The longest row line: its tag, its TABs and a value field for each file.
  const std::size_t max_line = 8 * count + 64;
  LineReader lines(input, list.after_title, list.title_line, max_line);
  // Frees the list's leftover text before the tables are read.
  std::string().swap(list.after_title);
  TableReader tables(lines, count);
  for (const Table table : kTables) {
    auto& values = report.values[static_cast<std::size_t>(table)];
    // Each table gets one slot per pair before its rows are read.
    values = ShownValues(report.pairs());
    tables.Read(table, values);
  }
  tables.ExpectEnd();
  return report;
}

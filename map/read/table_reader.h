#pragma once
// The tables of a report, line by line.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "map/read/line_reader.h"
#include "map/read/shown_values.h"
#include "report/report_format.h"

// Reads the tables of a report of `count` files from the lines after the first table's title.
class TableReader {
 public:
  TableReader(LineReader& lines, std::size_t count);

  // Reads table `table` into `values` (room for one value a pair, in table order): for the
  // later tables the empty line and the title first, then the heading line and the rows. Throws
  // ReportError for anything out of place, and says what.
  void Read(Table table, ShownValues& values);

  // Checks that nothing follows the last table. Throws ReportError.
  void ExpectEnd();

 private:
  // Reads the next line; at the end of the input throws `missing` as a cut-off report.
  LineReader::Result Next(std::string_view& line, const std::string& missing);
  // Takes row `row` straight from the reader's buffer into row_values_ when it is exactly as
  // pellando writes it; false, with nothing taken, when it is not or is not yet read whole.
  bool TakeWellFormedRow(std::size_t row);
  // Reads a row of the expected length whose every field is right into row_values_; false when
  // anything is not.
  bool ReadRowFast(std::string_view line, std::size_t row);
  // Reads row `row` at `text`, RowLineSize less its line end long, into row_values_ when its tag,
  // its TABs and its fields are as pellando writes them; false when anything is not.
  bool ParseRow(const char* text, std::size_t row);
  // Throws the ReportError for `line`, read where the `word` table should have ended: a row too
  // many when it looks like one, else `otherwise`.
  [[noreturn]] void ThrowAfterTable(std::string_view line, std::string_view word,
                                    const std::string& otherwise) const;
  // Throws the ReportError that says what is wrong with row `row` of `table`.
  [[noreturn]] void DiagnoseRow(std::string_view line, bool too_long, std::size_t row,
                                Table table) const;
  // The tag of file `number`, from 1 to count.
  const std::string& Tag(std::size_t number) const { return tags_[number - 1]; }

  LineReader& lines_;
  std::size_t count_;
  std::vector<std::string> tags_;  // the tags of files 1 to count
  std::string heading_;
  std::string tabs_;                       // count TABs
  std::vector<std::uint32_t> row_values_;  // the values of the row read last
};

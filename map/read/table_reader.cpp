/*
 * Reads the heading line and the rows of each table from a LineReader and stores their values in a
 * ShownValues. Each row is first parsed in place from the reader's buffer. If that fails, the row
 * is taken as a whole line and parsed again. If that also fails, DiagnoseRow throws a ReportError
 * that names the problem. row_values_ is shared scratch that ParseRow fills and Read then stores.
 * Read is called once per table in Table order, and ExpectEnd is called after the last.
 */
#include "map/read/table_reader.h"

#include <algorithm>
#include <cstring>

#include "map/read/report.h"
#include "map/read/report_error.h"
#include "map/read/shown_fields.h"

// tags_ gets at least one entry, so Tag(1) is valid even for a report of no files.
TableReader::TableReader(LineReader& lines, std::size_t count)
    : lines_(lines), count_(count), tabs_(count, '\t'), row_values_(count) {
  for (std::size_t number = 1; number <= std::max<std::size_t>(count, 1); ++number) {
    tags_.push_back(FileTag(number));
  }
  AppendHeadingLine(heading_, count);
}

void TableReader::Read(Table table, ShownValues& out) {
  const std::string word(TableWord(table));
  std::string_view line;
  // Every table after kIntra must be preceded by an empty line and its title.
  if (table != Table::kIntra) {
    const std::string before(TableWord(static_cast<Table>(static_cast<int>(table) - 1)));
    // A long line or a non-empty line here is reported as an extra row when it starts like a tag.
    if (Next(line, "the " + word + " table is missing") != LineReader::kLine || !line.empty()) {
      ThrowAfterTable(line, before, "expected an empty line after the " + before + " table");
    }
    Next(line, "the " + word + " table is missing");
    if (line != TableTitle(table)) {
      throw ReportError(lines_.line_number(),
                        "expected the title \"" + std::string(TableTitle(table)) + "\"");
    }
  }
  if (Next(line, "the " + word + " table has no heading line") != LineReader::kLine ||
      line != heading_) {
    throw ReportError(lines_.line_number(),
                      "the heading line of the " + word + " table should be " +
                          (count_ < 2 ? std::string("a single TAB")
                                      : "a TAB, then the tags " + Tag(2) + " to " + Tag(count_) +
                                            ", each followed by a TAB"));
  }
  // There are count_ - 1 rows, and row r holds the count_ - r - 1 pairs with later files. For
  // count_ = 4, rows 0, 1 and 2 hold 3, 2 and 1 values.
  for (std::size_t row = 0; row + 1 < count_; ++row) {
    const std::span<const std::uint32_t> values(row_values_.data(), count_ - row - 1);
    // When this fails, nothing has been consumed, so Next reads the same row again as a line.
    if (!TakeWellFormedRow(row)) {
      // Anything unusual, a line end split by a read or a fault, the careful way.
      const LineReader::Result result =
          Next(line, "the row of " + Tag(row + 1) + " in the " + word + " table is missing");
      if (result != LineReader::kLine || !ReadRowFast(line, row)) {
        // DiagnoseRow never returns. Reaching the Store below therefore means row_values_ holds
        // this row.
        DiagnoseRow(line, result == LineReader::kTooLong, row, table);
      }
    }
    out.Store(FirstPairOfRow(count_, row), values);
  }
}

void TableReader::ExpectEnd() {
  std::string_view line;
  if (lines_.Next(line) != LineReader::kEnd) {
    ThrowAfterTable(line, TableWord(Table::kOverall), "the report goes on after the overall table");
  }
}

void TableReader::ThrowAfterTable(std::string_view line, std::string_view word,
                                  const std::string& otherwise) const {
  throw ReportError(lines_.line_number(), StartsWithTagShape(line)
                                              ? "the " + std::string(word) +
                                                    " table has more rows than its " +
                                                    std::to_string(count_) + " files give"
                                              : otherwise);
}

LineReader::Result TableReader::Next(std::string_view& line, const std::string& missing) {
  const LineReader::Result result = lines_.Next(line);
  if (result == LineReader::kEnd) {
    // The missing line would be the one after the last line read, hence the + 1.
    throw ReportError(lines_.line_number() + 1, "the report is cut off: " + missing);
  }
  return result;
}

// Both memcmp calls and ParseShownFields read from text without bounds checks. Callers must make
// sure that RowStartSize plus the fields' bytes are present.
bool TableReader::ParseRow(const char* text, std::size_t row) {
  const std::string& tag = Tag(row + 1);
  const std::size_t prefix = RowStartSize(row);
  return std::memcmp(text, tag.data(), tag.size()) == 0 &&
         std::memcmp(text + tag.size(), tabs_.data(), prefix - tag.size()) == 0 &&
         ParseShownFields(text + prefix, count_ - row - 1, row_values_.data());
}

bool TableReader::TakeWellFormedRow(std::size_t row) {
  // The expected row length without its line end. Peeking one byte more lets the line end be
  // checked in place.
  const std::size_t size = RowStartSize(row) + (count_ - row - 1) * kShownFieldSize;
  // The row and the first byte of its line end, CR or LF.
  const char* text = lines_.Peek(size + 1);
  // A null Peek means the row is not buffered whole yet. The slow path then reads it.
  if (text == nullptr || !ParseRow(text, row)) return false;
  if (text[size] == '\n') {
    lines_.Skip(size + 1);
    return true;
  }
  // A CR must be followed by LF, which takes a second, longer Peek.
  if (text[size] != '\r' || (text = lines_.Peek(size + 2)) == nullptr || text[size + 1] != '\n')
    return false;
  lines_.Skip(size + 2);
  return true;
}

bool TableReader::ReadRowFast(std::string_view line, std::size_t row) {
  // The length check comes first, so ParseRow never reads past the line.
  return line.size() == RowStartSize(row) + (count_ - row - 1) * kShownFieldSize &&
         ParseRow(line.data(), row);
}

void TableReader::DiagnoseRow(std::string_view line, bool too_long, std::size_t row,
                              Table table) const {
  const std::string word(TableWord(table));
  const std::string& tag = Tag(row + 1);
  const std::string where = "row " + tag + " of the " + word + " table";
  const auto fail = [&](const std::string& what) { throw ReportError(lines_.line_number(), what); };
  if (too_long) {
    fail(where + " is longer than any row of a report of " + std::to_string(count_) + " files");
  }
  if (line.empty()) {
    fail("the " + word + " table has only " + std::to_string(row) + " rows of " +
         std::to_string(count_ - 1) + "; the row of " + tag + " is missing");
  }
  if (!line.starts_with(tag + "\t")) {
    if (StartsWithTagShape(line)) {
      fail("tag out of sequence in the " + word + " table: expected " + tag + ", found " +
           std::string(TagShape(line)));
    }
    fail("expected the row of " + tag + " in the " + word + " table; found " + Quoted(line));
  }
  std::string_view rest = line.substr(tag.size() + 1);
  // The number of TABs after the tag's TAB. Row r must have exactly r of them, one for each file
  // at or before it.
  const std::size_t tabs = std::min(rest.find_first_not_of('\t'), rest.size());
  if (tabs != row) {
    fail(where + " should have " + std::to_string(row) +
         " empty fields before its first value, has " + std::to_string(tabs));
  }
  rest.remove_prefix(tabs);
  std::vector<std::string_view> fields;
  // A TAB at the very end adds no empty field, so "a\tb\t" and "a\tb" both split into two fields.
  for (std::size_t start = 0; start < rest.size();) {
    const std::size_t tab = std::min(rest.find('\t', start), rest.size());
    fields.push_back(rest.substr(start, tab - start));
    start = tab + 1;
  }
  const std::size_t expected = count_ - row - 1;
  if (fields.size() != expected) {
    fail(where + " has " + std::to_string(fields.size()) + " values, expected " +
         std::to_string(expected));
  }
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const std::string& column_tag = Tag(row + 2 + i);
    const std::string_view field = fields[i];
    // A field of the wrong length gets -1, and so gets the same message as a malformed one.
    const std::int32_t value = field.size() == kShownTextSize ? ParseShownText(field.data()) : -1;
    if (value < 0) {
      fail(where + ": the value for " + column_tag + " is " + Quoted(field) +
           ", not of the form d.ddddd");
    }
    if (value > static_cast<std::int32_t>(kShownOne)) {
      fail(where + ": the value for " + column_tag + " is " + std::string(field) +
           ", above 1.00000");
    }
  }
  throw ReportError(lines_.line_number(), where + ": the last value is not followed by a TAB");
}

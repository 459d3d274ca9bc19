/*
 * Tests ReadReport end to end on generated reports: that names, values and the line end come back
 * whatever size of pieces the input hands out, that rows straddling read blocks parse, and that
 * each kind of malformed or oversized report throws a ReportError with the expected line number
 * and message.
 */
#include "map/read/report_reader.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>

#include "testing/memory_input.h"
#include "testing/report_text.h"
#include "testing/three_files.h"

namespace {

// `piece` goes to MemoryInput as how much input it hands out at a time; the default equals
// kReadBlock.
Report Read(std::string_view text, std::size_t piece = 1 << 16) {
  MemoryInput source(text, piece);
  return ReadReport(source);
}

// Drops the CR of each CR LF, turning a CR LF report into its LF-only form; each search starts
// again from the front.
std::string WithLfOnly(std::string text) {
  for (std::size_t at; (at = text.find("\r\n")) != std::string::npos;) text.erase(at, 1);
  return text;
}

// Copies a table's view into a vector so whole tables compare with EXPECT_EQ.
std::vector<std::uint32_t> Values(const Report& report, Table table) {
  const auto& values = report.table(table);
  return {values.begin(), values.end()};
}

// Three files give three pairs in table order: (0, 1), (0, 2), (1, 2).
TEST(ReadReport, ReadsNamesValuesAndLineEnds) {
  for (const bool crlf : {true, false}) {
    const Report report =
        Read(crlf ? std::string(kThreeFilesReport) : WithLfOnly(kThreeFilesReport));
    EXPECT_EQ(report.names, (std::vector<std::string>{"a.bin", "B.bin", "c.bin"}));
    EXPECT_EQ(report.line_end, crlf ? "\r\n" : "\n");
    EXPECT_EQ(Values(report, Table::kIntra), (std::vector<std::uint32_t>{99998, 780, 1556}));
    EXPECT_EQ(Values(report, Table::kInter), (std::vector<std::uint32_t>{100000, 100000, 100000}));
    EXPECT_EQ(Values(report, Table::kOverall), (std::vector<std::uint32_t>{99999, 8830, 12476}));
    // Value swaps (2, 1) to (1, 2), the third pair, so it matches the last overall value.
    EXPECT_EQ(report.Value(Table::kOverall, 2, 1), 12476u);
  }
}

// Pieces of 1, 3, 8 and 1000 bytes split lines and fields at arbitrary places; each split must
// give the same names and values as one whole read.
TEST(ReadReport, ReadsTheSameWhateverPiecesTheInputComesIn) {
  const std::string text = MakeReportText(NumberedNames(40), MixedValue);
  const Report whole = Read(text);
  for (const std::size_t piece : {1, 3, 8, 1000}) {
    const Report pieces = Read(text, piece);
    EXPECT_EQ(pieces.names, whole.names) << piece;
    for (const Table table : kTables) {
      EXPECT_EQ(Values(pieces, table), Values(whole, table)) << piece;
    }
  }
  EXPECT_EQ(whole.Value(Table::kInter, 3, 17), MixedValue(Table::kInter, 3, 17));
  // Row 39, column 0 is swapped to (0, 39) by Value, so MixedValue is asked in its ordered form.
  EXPECT_EQ(whole.Value(Table::kIntra, 39, 0), MixedValue(Table::kIntra, 0, 39));
}

TEST(ReadReport, ValuesAroundTheSeventeenthBitInEveryTable) {
  // 0.65535, 0.65536 and 1.00000 at every place of every table, among other values: the 17th
  // bit of each is kept apart from its low 16.
  const std::uint32_t edges[] = {65535, 65536, 65537, 100000, 0, 99999};
  const std::size_t count = 23;
  const auto value = [&](Table table, std::size_t row, std::size_t column) {
    // Adding the table's index shifts the pattern, so each edge value lands on different pairs in
    // each table; 23 files give 253 pairs.
    return edges[(PairIndex(count, row, column) + static_cast<std::size_t>(table)) % 6];
  };
  const Report report = Read(MakeReportText(NumberedNames(count), value));
  for (const Table table : kTables) {
    for (std::size_t row = 0; row + 1 < count; ++row) {
      for (std::size_t column = row + 1; column < count; ++column) {
        ASSERT_EQ(report.Value(table, row, column), value(table, row, column))
            << TableWord(table) << " " << row << " " << column;
      }
    }
  }
}

TEST(ReadReport, RowsAtEveryPlaceOfTheReadBlocks) {
  // The reader takes a row straight from its buffer when the whole row is there, and reads on
  // when it is not: rows (and their CR LF) that end at, just before and just after the end of a
  // 64 KiB read, whatever the input hands out at a time.
  for (const std::string_view line_end : {std::string_view("\r\n"), std::string_view("\n")}) {
    // Each shift lengthens the first name by one byte, moving every later row one byte further
    // along the read blocks.
    for (std::size_t shift = 0; shift < 9; ++shift) {
      std::vector<std::string> names = NumberedNames(131);
      names[0] += std::string(shift, 'x');
      const std::string text = MakeReportText(names, MixedValue, line_end);
      for (const std::size_t piece :
           {std::size_t{1} << 16, std::size_t{65535}, std::size_t{4099}}) {
        const Report report = Read(text, piece);
        for (const Table table : kTables) {
          const auto& values = report.table(table);
          // `i` walks the pairs row by row, the order the table values are stored in.
          std::size_t i = 0;
          for (std::size_t row = 0; row + 1 < 131; ++row) {
            for (std::size_t column = row + 1; column < 131; ++column, ++i) {
              ASSERT_EQ(values[i], MixedValue(table, row, column))
                  << "shift " << shift << ", piece " << piece << ", " << TableWord(table) << " "
                  << row << " " << column;
            }
          }
        }
      }
    }
  }
}

TEST(ReadReport, AFaultyFieldAnywhereIsNamedWithItsLine) {
  // A report of 7 files, one field made wrong at each place of each table in turn: the reader
  // names the row, the column and the field's text, whatever place of a run of fields it has.
  const std::size_t count = 7;
  const std::string good = MakeReportText(NumberedNames(count), MixedValue);
  const struct {
    std::string field;
    std::string says;
  } faults[] = {
      {"0.1234x\t", "is \"0.1234x\", not of the form d.ddddd"},
      {"0,12345\t", "is \"0,12345\", not of the form d.ddddd"},
      {"1.00001\t", "is 1.00001, above 1.00000"},
      {"0.1234:\t", "is \"0.1234:\", not of the form d.ddddd"},
      {"/.12345\t", "is \"/.12345\", not of the form d.ddddd"},
  };
  for (const Table table : kTables) {
    for (std::size_t row = 0; row + 1 < count; ++row) {
      for (std::size_t column = row + 1; column < count; ++column) {
        // The row's line: the file list, the empty line, the earlier tables, title, heading.
        const std::uint64_t line =
            count + 1 + static_cast<std::size_t>(table) * (count + 2) + 2 + row + 1;
        const std::string field = ShownText(MixedValue(table, row, column)) + "\t";
        std::size_t at = 0;
        // Steps past line - 1 CR LFs, landing at the start of the row's line.
        for (std::uint64_t k = 1; k < line; ++k) at = good.find("\r\n", at) + 2;
        // RowStartSize covers the row's start before its first value; each earlier value in the
        // row takes kShownFieldSize bytes. The assertion below checks the offset lands on the
        // intended field.
        at += RowStartSize(row) + (column - row - 1) * kShownFieldSize;
        ASSERT_EQ(good.substr(at, kShownFieldSize), field);
        for (const auto& fault : faults) {
          std::string text = good;
          // Every fault is 8 bytes like the field it replaces, so no later line moves and the
          // expected line number stays right.
          text.replace(at, kShownFieldSize, fault.field);
          try {
            Read(text);
            ADD_FAILURE() << "no error";
          } catch (const ReportError& error) {
            EXPECT_EQ(error.line(), line);
            EXPECT_EQ(std::string(error.what()),
                      "row " + FileTag(row + 1) + " of the " + std::string(TableWord(table)) +
                          " table: the value for " + FileTag(column + 1) + " " + fault.says);
          }
        }
      }
    }
  }
}

TEST(ReadReport, ReportsWithoutPairs) {
  // pellando's reports for no file and for one file.
  const std::string tables =
      "Intra matrix similarities:\r\n\t\r\n\r\nInter matrix similarities:\r\n\t\r\n\r\n"
      "Overall similarities:\r\n\t\r\n";
  for (const std::string& text : {"\r\n" + tables, "[  1]\tm.bin\r\n\r\n" + tables}) {
    for (const bool crlf : {true, false}) {
      const Report report = Read(crlf ? text : WithLfOnly(text));
      // The report that starts with a tag is the one-file report.
      EXPECT_EQ(report.count(), text.starts_with("[") ? 1u : 0u);
      EXPECT_EQ(report.pairs(), 0u);
      EXPECT_EQ(report.line_end, crlf ? "\r\n" : "\n");
    }
  }
}

TEST(ReadReport, TagsPastNineHundredNinetyNine) {
  // MakeReportText numbers the names from f1, so file 1000 is tagged "[1000]" with no padding and
  // index 1000 holds "f1001.bin".
  const std::string text = MakeReportText(NumberedNames(1001), MixedValue);
  ASSERT_NE(text.find("\r\n[1000]\tf1000.bin\r\n"), std::string::npos);
  const Report report = Read(text);
  ASSERT_EQ(report.count(), 1001u);
  EXPECT_EQ(report.names[1000], "f1001.bin");
  EXPECT_EQ(report.Value(Table::kOverall, 999, 1000), MixedValue(Table::kOverall, 999, 1000));
  EXPECT_EQ(report.Value(Table::kIntra, 0, 1000), MixedValue(Table::kIntra, 0, 1000));
}

TEST(ReadReport, NamesKeepTheirBytes) {
  // Spaces, a TAB, bytes that are no UTF-8, a CR at the end and a LF inside (CR LF reports
  // only), and text that looks like a tag.
  const std::vector<std::string> names = {"with space.bin", "tab\there.bin",  "\xff\xfe.bin",
                                          "ends in cr\r",   "line\nfeed.bin", "[  9]\tx"};
  const Report report = Read(MakeReportText(names, MixedValue));
  EXPECT_EQ(report.names, names);
  EXPECT_EQ(report.Value(Table::kInter, 4, 5), MixedValue(Table::kInter, 4, 5));
  // With LF line ends a name's last CR stays too; a LF cannot be told from a line end there.
  const std::vector<std::string> lf_names = {"a b", "tab\t", "cr\r", "\x80"};
  EXPECT_EQ(Read(MakeReportText(lf_names, MixedValue, "\n")).names, lf_names);
}

// A four-file report, line by line (numbers from 1 in the comments).
std::vector<std::string> FourFileLines() {
  const std::string text =
      MakeReportText({"a", "b", "c", "d"}, [](Table table, auto row, auto col) {
        return static_cast<std::uint32_t>(static_cast<std::size_t>(table) * 1000 + row * 10 + col);
      });
  std::vector<std::string> lines;
  // Splits on CR LF; the generated text ends in CR LF, so the last find still succeeds.
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t end = text.find("\r\n", start);
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

std::string Join(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

TEST(ReadReport, FourFileLayout) {
  const std::vector<std::string> lines = FourFileLines();
  // 22 lines: 4 list lines and an empty line, three tables of title, heading and 3 rows, and 2
  // empty lines between the tables.
  ASSERT_EQ(lines.size(), 22u);
  EXPECT_EQ(lines[5], "Intra matrix similarities:");
  EXPECT_EQ(lines[9], "[  3]\t\t\t0.00023\t");
  EXPECT_EQ(lines[17], "Overall similarities:");
}

TEST(ReadReport, MalformedReportsSayWhatAndWhere) {
  using Lines = std::vector<std::string>;
  const Lines good = FourFileLines();
  // `with`, `without` and `first` take line numbers counted from 1, as the cases below give them.
  auto with = [&](std::size_t line, const std::string& text) {
    Lines lines = good;
    lines[line - 1] = text;
    return Join(lines);
  };
  auto without = [&](std::size_t line) {
    Lines lines = good;
    lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(line - 1));
    return Join(lines);
  };
  // Keeps only the first `count` lines, each with its CR LF.
  auto first = [&](std::size_t count) {
    return Join(Lines(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(count)));
  };
  const std::string whole = Join(good);
  const struct {
    std::string name;
    std::string text;
    std::uint64_t line;
    std::string message;
  } cases[] = {
      {"empty input", "", 1, "the report is empty"},
      {"not a report", "hello\r\n", 1, "not a pellando report"},
      {"a list that starts with file 2", with(1, "[  2]\ta"), 1, "not a pellando report"},
      {"list tag out of sequence", with(3, "[  4]\tc"), 3,
       "tag out of sequence in the file list: expected [  3], found [  4]"},
      {"list line without its tag", with(2, "b.bin"), 2,
       "expected the file list's line of [  2]: the tag, a TAB and the name; found \"b.bin\""},
      {"list line without a TAB", with(2, "[  2] b"), 2, "expected the file list's line of [  2]"},
      {"a file without a name", with(4, "[  4]\t"), 4, "file [  4] has no name"},
      {"a name that is too long", with(2, "[  2]\t" + std::string(kMaxNameBytes + 1, 'n')), 2,
       "the name of file [  2] is longer than 4096 bytes"},
      {"a list line without its CR", with(2, "[  2]\tb\n[  3]\tc"), 2,
       "this line ends in LF alone, but the report's lines end in CR LF"},
      {"cut off in the file list", first(3), 4, "the report ends in its file list"},
      {"cut off after the first title", first(6), 7,
       "the report is cut off: the intra table has no heading line"},
      {"a wrong heading", with(13, "\t[  2]\t[  3]\t"), 13,
       "the heading line of the inter table should be a TAB, then the tags [  2] to [  4], each "
       "followed by a TAB"},
      {"a row tag out of sequence", with(9, "[  3]\t\t0.00023\t0.00024\t"), 9,
       "tag out of sequence in the intra table: expected [  2], found [  3]"},
      {"a row without its tag", with(9, "\t\t0.00023\t0.00024\t"), 9,
       "expected the row of [  2] in the intra table"},
      {"a row in the wrong column", with(10, "[  3]\t\t0.00034\t"), 10,
       "row [  3] of the intra table should have 2 empty fields before its first value, has 1"},
      {"a row too short", with(15, "[  2]\t\t0.01023\t"), 15,
       "row [  2] of the inter table has 1 values, expected 2"},
      {"a row too long", with(8, "[  1]\t0.00012\t0.00013\t0.00014\t0.00015\t"), 8,
       "row [  1] of the intra table has 4 values, expected 3"},
      {"a value with four decimals", with(20, "[  1]\t0.02012\t0.0201\t0.02014\t"), 20,
       "row [  1] of the overall table: the value for [  3] is \"0.0201\", not of the form "
       "d.ddddd"},
      {"a value with a comma", with(14, "[  1]\t0,01012\t0.01013\t0.01014\t"), 14,
       "the value for [  2] is \"0,01012\", not of the form d.ddddd"},
      {"a value with a sign", with(22, "[  3]\t\t\t-0.0203\t"), 22,
       "the value for [  4] is \"-0.0203\""},
      {"an empty value", with(14, "[  1]\t0.01012\t\t0.01014\t"), 14,
       "the value for [  3] is \"\", not of the form d.ddddd"},
      {"a value above 1", with(16, "[  3]\t\t\t1.00001\t"), 16,
       "row [  3] of the inter table: the value for [  4] is 1.00001, above 1.00000"},
      {"no TAB after the last value", with(10, "[  3]\t\t\t0.00034"), 10,
       "row [  3] of the intra table: the last value is not followed by a TAB"},
      {"a table with a row too few", without(10), 10,
       "the intra table has only 2 rows of 3; the row of [  3] is missing"},
      {"a table with a row too many", with(11, "[  4]\t\t\t\t"), 11,
       "the intra table has more rows than its 4 files give"},
      {"no empty line between tables", without(11), 11,
       "expected an empty line after the intra table"},
      {"a wrong title", with(12, "Inter similarities:"), 12,
       "expected the title \"Inter matrix similarities:\""},
      {"cut off in a table", first(14), 15,
       "the report is cut off: the row of [  2] in the inter table is missing"},
      {"cut off between tables", first(16), 17,
       "the report is cut off: the overall table is missing"},
      {"cut off in a line", whole.substr(0, whole.size() - 5), 22,
       "the report is cut off: its last line has no line end"},
      {"text after the last table", whole + "\r\n", 23,
       "the report goes on after the overall table"},
      {"a row after the last table", whole + "[  4]\t\t\t\t\r\n", 23,
       "the overall table has more rows than its 4 files give"},
  };
  for (const auto& c : cases) {
    // Each case is read in 64 KiB pieces and in 5-byte pieces; the message is matched as a
    // substring, so a case may give only part of it.
    for (const std::size_t piece : {std::size_t{1} << 16, std::size_t{5}}) {
      try {
        Read(c.text, piece);
        ADD_FAILURE() << c.name << ": no error";
      } catch (const ReportError& error) {
        EXPECT_EQ(error.line(), c.line) << c.name << ": " << error.what();
        EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos)
            << c.name << ": " << error.what();
      }
    }
  }
}

TEST(ReadReport, LinesMayEndInLfAloneInTables) {
  // Only the file list needs one kind of line end (a name may hold a LF); a table line's CR is
  // dropped whatever the list had.
  std::vector<std::string> lines = FourFileLines();
  std::string text = Join(lines);
  // This is inter row [  2]; only its CR is removed, leaving a lone LF in a report whose list uses
  // CR LF.
  const std::size_t row = text.find("[  2]\t\t0.01012");
  text.erase(text.find("\r\n", row), 1);
  // 1012 is inter row 1, column 2 by FourFileLines' numbering.
  EXPECT_EQ(Read(text).Value(Table::kInter, 1, 2), 1012u);
}

// Endless input shaped like a file list, made as it is read.
class EndlessList : public InputSource {
 public:
  std::size_t Read(char* buffer, std::size_t size) override {
    // sizeof kLine - 1 leaves out the string's terminating NUL; at_ carries the position across
    // reads.
    for (std::size_t i = 0; i < size; ++i, ++at_) buffer[i] = kLine[at_ % (sizeof kLine - 1)];
    return size;
  }

 private:
  static constexpr char kLine[] = "[  1]\tx\r\n";
  std::size_t at_ = 0;
};

TEST(ReadReport, HostileSizesAreRefused) {
  // More files than the reader takes: refused at the first one too many, before any table.
  std::string list;
  for (std::size_t i = 1; i <= kMaxReportFiles + 1; ++i) list += FileTag(i) + "\tn\r\n";
  try {
    Read(list + "\r\nIntra matrix similarities:\r\n");
    ADD_FAILURE() << "no error";
  } catch (const ReportError& error) {
    EXPECT_EQ(error.line(), kMaxReportFiles + 1);
    EXPECT_NE(std::string(error.what()).find("more than 16384 files"), std::string::npos);
  }
  // A file list that never ends is refused once it is longer than any list can be.
  EndlessList endless;
  try {
    ReadReport(endless);
    ADD_FAILURE() << "no error";
  } catch (const ReportError& error) {
    EXPECT_NE(std::string(error.what()).find("the file list goes on for more than"),
              std::string::npos);
  }
  // A row that never ends is refused once it is longer than any row of its report.
  const std::string start =
      Join({"[  1]\ta", "[  2]\tb", "", "Intra matrix similarities:", "\t[  2]\t"}) + "[  1]\t" +
      std::string(1 << 21, '\t');
  try {
    Read(start);
    ADD_FAILURE() << "no error";
  } catch (const ReportError& error) {
    EXPECT_EQ(error.line(), 6u);
    EXPECT_NE(std::string(error.what()).find("is longer than any row of a report of 2 files"),
              std::string::npos);
  }
}

}  // namespace

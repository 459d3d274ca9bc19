/*
 * Checks WriteMatrix against report text built in memory. Read parses the text, and Matrix
 * collects the output and counts sink calls. The tests compare whole strings for two orders, both
 * line ends, and zero or one file.
 */
#include "map/list/matrix_text.h"

#include <gtest/gtest.h>

#include "map/read/report_reader.h"
#include "testing/memory_input.h"
#include "testing/report_text.h"

namespace {

Report Read(const std::string& text) {
  MemoryInput source(text);
  return ReadReport(source);
}

std::string Matrix(const Report& report, Table table, const std::vector<std::size_t>& order,
                   std::string_view line_end) {
  std::string text;
  std::size_t pieces = 0;
  WriteMatrix(report, table, order, line_end, [&](std::string_view piece) {
    text += piece;
    ++pieces;
  });
  // Expects the header plus one call per row; output buffered across lines or split within one
  // would fail here.
  EXPECT_EQ(pieces, order.size() + 1) << "a line at a time";
  return text;
}

TEST(WriteMatrix, NamesAroundTheFullSquareInTheOrderGiven) {
  // Values that say their table and pair: 0.ttrc.
  const auto values = [](Table table, std::size_t row, std::size_t column) {
    // The pair (0, 2) in the inter table gives 10021, printed 0.10021, and the same number appears
    // on both sides of the diagonal.
    return static_cast<std::uint32_t>(static_cast<std::size_t>(table) * 10000 + row * 100 +
                                      column * 10 + 1);
  };
  const Report report = Read(MakeReportText({"a.bin", "b c.bin", "d\"e.bin"}, values, "\n"));
  for (const char* line_end : {"\n", "\r\n"}) {
    const std::string e = line_end;
    EXPECT_EQ(Matrix(report, Table::kInter, {0, 1, 2}, line_end),
              "\ta.bin\tb c.bin\td\"e.bin" + e +            //
                  "a.bin\t1.00000\t0.10011\t0.10021" + e +  //
                  "b c.bin\t0.10011\t1.00000\t0.10121" + e + "d\"e.bin\t0.10021\t0.10121\t1.00000" +
                  e);
    // The order {2, 0, 1} permutes both the header and the rows, while each value stays with its
    // pair.
    EXPECT_EQ(Matrix(report, Table::kOverall, {2, 0, 1}, line_end),
              "\td\"e.bin\ta.bin\tb c.bin" + e +  //
                  "d\"e.bin\t1.00000\t0.20021\t0.20121" + e + "a.bin\t0.20021\t1.00000\t0.20011" +
                  e + "b c.bin\t0.20121\t0.20011\t1.00000" + e);
  }
}

TEST(WriteMatrix, NoFilesAndOneFile) {
  // With no files, only the header's line end is written.
  EXPECT_EQ(Matrix(Read(MakeReportText({}, MixedValue)), Table::kIntra, {}, "\n"), "\n");
  EXPECT_EQ(Matrix(Read(MakeReportText({"x"}, MixedValue)), Table::kIntra, {0}, "\r\n"),
            "\tx\r\nx\t1.00000\r\n");
}

}  // namespace

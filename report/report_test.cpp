/*
 * Runs WriteReport into string outputs. A two-file report is compared byte for byte on both
 * streams. Six varied files written with values kept and with max_kept_pairs 0 must give identical
 * text.
 */
#include "report/report.h"

#include <clocale>

#include <gtest/gtest.h>

#include "testing/string_output.h"

namespace {

FileList ListOf(std::size_t count) {
  std::setlocale(LC_ALL, "C");
  FileList list;
  for (std::size_t i = 0; i < count; ++i) {
    TCustomMatrix matrix;
    // Only the intra cells are set, to i, so the two files differ only there. The files are named
    // f10, f11 and so on.
    matrix.IntraMatrix.fill(static_cast<std::uint8_t>(i));
    list.Add("f" + std::to_string(10 + i), matrix);
  }
  return list;
}

}  // namespace

TEST(WriteReport, ListsFilesCountsAndWritesThreeTables) {
  StringOutput out;
  StringOutput err;
  WriteReport(ListOf(2), out, err);
  EXPECT_EQ(out.text,
            "[  1]\tf10\r\n[  2]\tf11\r\n\r\n"
            "Intra matrix similarities:\r\n\t[  2]\t\r\n[  1]\t0.99902\t\r\n\r\n"
            "Inter matrix similarities:\r\n\t[  2]\t\r\n[  1]\t1.00000\t\r\n\r\n"
            "Overall similarities:\r\n\t[  2]\t\r\n[  1]\t0.99951\t\r\n");
  // The error stream gets just the count line and the finish line, which begins with a CR.
  EXPECT_EQ(err.text, "2 files to cross-compare:\r\n\rCross compare finished.\r\n");
}

TEST(WriteReport, RecomputedValuesEqualKeptOnes) {
  FileList list;
  for (int i = 0; i < 6; ++i) {
    TCustomMatrix matrix;
    for (std::size_t k = 0; k < 64; ++k) {
      // The uint8 cast wraps large products: for k 63 and i 5, 378 becomes 122.
      matrix.IntraMatrix[k] = static_cast<std::uint8_t>(k * (i + 1));
      matrix.InterMatrix[k] = static_cast<std::uint8_t>(200 - k * i);
    }
    list.Add("m" + std::to_string(i), matrix);
  }
  StringOutput kept, recomputed, err;
  WriteReport(list, kept, err);
  // A limit of 0 makes the inter and overall tables recompute every value. The error stream is
  // shared between the two calls and is not checked.
  WriteReport(list, recomputed, err, 0);
  EXPECT_EQ(kept.text, recomputed.text);
  EXPECT_NE(kept.text.find("Overall similarities:\r\n\t[  2]"), std::string::npos);
}

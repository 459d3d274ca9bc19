/*
 * Loads test fixtures. ReadTsv splits each non-comment line of a source-tree file at every tab,
 * and the matrix helpers convert between 256 hex digits, a TCustomMatrix and its 128 raw bytes,
 * intra cells first. Problems are gtest expectation failures, so the test goes on with whatever
 * was read.
 */
#include "testing/test_data.h"

#include <charconv>
#include <fstream>

#include <gtest/gtest.h>

std::vector<TsvRow> ReadTsv(const std::string& path) {
  std::ifstream in(std::string(PELLANDO_SOURCE_DIR) + "/" + path, std::ios::binary);
  EXPECT_TRUE(in) << "cannot open " << path;
  std::vector<TsvRow> rows;
  std::string text;
  for (int line = 1; std::getline(in, text); ++line) {
    // A CRLF file would otherwise leave '\r' on each line's last field.
    if (!text.empty() && text.back() == '\r') text.pop_back();
    if (text.empty() || text[0] == '#') continue;
    TsvRow row{line, {}};
    for (std::size_t start = 0;;) {
      const std::size_t tab = text.find('\t', start);
      // With no tab left, tab - start is huge and substr takes the rest of the line; "a\t\tb"
      // gives three fields, the middle one empty.
      row.fields.push_back(text.substr(start, tab - start));
      if (tab == std::string::npos) break;
      start = tab + 1;
    }
    rows.push_back(std::move(row));
  }
  EXPECT_FALSE(rows.empty()) << path << " holds no data";
  return rows;
}

TCustomMatrix MatrixFileFromHex(std::string_view hex) {
  EXPECT_EQ(hex.size(), 2 * MatrixFileSize) << hex;
  std::uint8_t bytes[MatrixFileSize] = {};
  for (std::size_t i = 0; i < MatrixFileSize && 2 * i + 2 <= hex.size(); ++i) {
    const auto [end, error] =
        std::from_chars(hex.data() + 2 * i, hex.data() + 2 * i + 2, bytes[i], 16);
    EXPECT_TRUE(error == std::errc{} && end == hex.data() + 2 * i + 2) << hex;
  }
  TCustomMatrix file;
  std::copy_n(bytes, kMatrixCells, file.IntraMatrix.begin());
  std::copy_n(bytes + kMatrixCells, kMatrixCells, file.InterMatrix.begin());
  return file;
}

std::string MatrixFileBytes(const TCustomMatrix& file) {
  std::string bytes(file.IntraMatrix.begin(), file.IntraMatrix.end());
  bytes.append(file.InterMatrix.begin(), file.InterMatrix.end());
  return bytes;
}

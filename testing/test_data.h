#pragma once
// The project's test data files: tab-separated rows of values, matrix files as hex digits.

#include <string>
#include <string_view>
#include <vector>

#include "matrix/matrix.h"

// One data row of a tab-separated file, with the line it stands on.
struct TsvRow {
  int line;
  std::vector<std::string> fields;
};

// The data rows of the tab-separated file at `path` relative to the source tree; lines that
// start with '#' are comments. Fails the current test when it cannot be read or holds no row.
std::vector<TsvRow> ReadTsv(const std::string& path);

// A matrix file from 256 hex digits, file byte 0 first. Fails the current test on other text.
TCustomMatrix MatrixFileFromHex(std::string_view hex);

// The 128 bytes of a matrix file, as the file holds them.
std::string MatrixFileBytes(const TCustomMatrix& file);

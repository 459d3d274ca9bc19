#pragma once
// Reads a pellando report as it streams: the numbered file list and the three tables.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "map/input_source.h"

// The most files a report may list; past this the reader stops with a ReportError rather than
// claim memory for billions of pairs.
inline constexpr std::size_t kMaxReportFiles = 16384;

// The longest file name the reader takes, in bytes.
inline constexpr std::size_t kMaxNameBytes = 4096;

// The tables, in the order the report has them.
enum TableKind : int { kIntra = 0, kInter = 1, kOverall = 2 };
inline constexpr int kTableCount = 3;

// The word for a table in messages and pictures: "intra", "inter", "overall".
std::string_view TableWord(int table);

// A malformed report: what is wrong and the number (from 1) of the line where it shows.
class ReportError : public std::runtime_error {
 public:
  ReportError(std::uint64_t line, const std::string& what)
      : std::runtime_error(what), line_(line) {}
  std::uint64_t line() const { return line_; }

 private:
  std::uint64_t line_;
};

// Everything a report holds.
struct Report {
  // File k + 1's name, byte for byte (file number k + 1, tag "[  k+1]").
  std::vector<std::string> names;
  // The report's line end, "\r\n" (as pellando writes it) or "\n".
  std::string line_end = "\r\n";
  // Each table's values in hundred-thousandths (1.00000 is 100000), one per pair in the order
  // the table shows them (see PairIndex).
  std::array<std::unique_ptr<std::uint32_t[]>, kTableCount> values;

  std::size_t count() const { return names.size(); }
  std::size_t pairs() const { return names.size() * (names.size() - (names.empty() ? 0 : 1)) / 2; }
  std::span<const std::uint32_t> table(int kind) const {
    return {values[static_cast<std::size_t>(kind)].get(), pairs()};
  }
  // The value of files `a` and `b` (positions from 0, a != b, either order) in table `kind`.
  std::uint32_t Value(int kind, std::size_t a, std::size_t b) const;
};

// The index of the pair of files at positions `row` < `column` among `count` files, in table
// order: row by row, and within a row by column.
inline std::size_t PairIndex(std::size_t count, std::size_t row, std::size_t column) {
  return row * (2 * count - row - 1) / 2 + (column - row - 1);
}

// The tag of file `number` (from 1): "[", the number right-aligned in 3 characters, "]"; wider
// numbers take the room they need ("[1000]").
std::string FileTag(std::size_t number);

// "d.ddddd" for `value` in hundred-thousandths, as the report prints it.
std::string ValueText(std::uint32_t value);

// Reads a whole report from `input`. The file list is held until its end is found (the empty
// line and the first table's title, whose line end tells the report's); the tables are read
// line by line into the values, so memory is the names plus 4 bytes a value. Throws ReportError
// for a malformed report, InputError when reading fails, std::bad_alloc when memory runs out.
Report ReadReport(InputSource& input);

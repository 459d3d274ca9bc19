#pragma once
// What a report looks like, byte for byte. pellando writes it by these definitions and
// pellando-map reads it by them, so a change here changes both.
//
// Standard output: the file list (a line a file), an empty line, then the intra, inter and
// overall tables with an empty line between two of them. A table is its title line, its heading
// line and a row line for each file but the last; row r holds the values of file r + 1 with each
// later file. Standard error: the count line before the first table, the finish line at the end.
// Every line ends in kLineEnd (CR LF, see platform/stream.h).

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/stream.h"

// The tables, in the order the report has them.
enum class Table { kIntra, kInter, kOverall };
inline constexpr std::array<Table, 3> kTables = {Table::kIntra, Table::kInter, Table::kOverall};
inline constexpr std::size_t kTableCount = kTables.size();

// The title line of `table`'s table, without its line end: "Intra matrix similarities:",
// "Inter matrix similarities:" or "Overall similarities:".
std::string_view TableTitle(Table table);

// Appends the tag of file `number` (from 1): "[", the number right-aligned in 3 characters, "]"
// ("[  1]", "[256]"); past 999 the number takes the room it needs ("[1000]").
void AppendFileTag(std::string& text, std::size_t number);

// The tag of file `number` (see AppendFileTag).
std::string FileTag(std::size_t number);

// The length of the tag of file `number`.
std::size_t FileTagSize(std::size_t number);

// Appends file `number`'s line of the file list, without its line end: the tag, a TAB, the name
// byte for byte.
void AppendFileListLine(std::string& line, std::size_t number, std::string_view name);

// The count line, without its line end: `count`, then " files to cross-compare:".
std::string CountLine(std::size_t count);

// The finish line, without its line end: a CR, then "Cross compare finished.".
inline constexpr std::string_view kFinishLine = "\rCross compare finished.";

// A similarity is shown with five decimals, as k / 10^5; k, from 0 ("0.00000") to kShownOne
// ("1.00000"), is its shown value.
inline constexpr std::uint32_t kShownOne = 100'000;

// Decimals of a shown value's text: kShownOne is 10 to this power.
inline constexpr std::size_t kShownDecimals = 5;

// Characters of a shown value's text, "d.ddddd".
inline constexpr std::size_t kShownTextSize = kShownDecimals + 2;

// Characters of a value's field in a row: its text and the TAB after it.
inline constexpr std::size_t kShownFieldSize = kShownTextSize + 1;

// Writes the field of each shown value (at most kShownOne) at `out`, which has room for
// kShownFieldSize * values.size() characters; returns the end of what was written.
char* WriteShownValues(char* out, std::span<const std::uint32_t> values);

// The text of shown value `value` (at most kShownOne), without a TAB.
std::string ShownText(std::uint32_t value);

// The value that the kShownTextSize characters at `text` show when they have the form "d.ddddd"
// (up to 9.99999, so a caller can tell a value above kShownOne); -1 when they do not.
std::int32_t ParseShownText(const char* text);

// Appends the heading line of a table of `count` files, without its line end: a TAB, then the
// tag of each file from 2 to `count`, each followed by a TAB.
void AppendHeadingLine(std::string& line, std::size_t count);

// Appends the start of row `row` (0 for file 1): the tag of file row + 1, then row + 1 TABs, so
// that each value that follows stands in its file's column.
void AppendRowStart(std::string& line, std::size_t row);

// The length of the start of row `row` (see AppendRowStart).
inline std::size_t RowStartSize(std::size_t row) { return FileTagSize(row + 1) + row + 1; }

// The length of row `row`'s line in a table of `count` files, its line end included.
inline std::size_t RowLineSize(std::size_t count, std::size_t row) {
  return RowStartSize(row) + (count - row - 1) * kShownFieldSize + kLineEnd.size();
}

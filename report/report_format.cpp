/*
 * Builds the report's text pieces: table titles, file tags, file-list and count lines, heading
 * lines, row starts and value fields. Instead of formatting each number, a shown value's field is
 * assembled by copying two 4-character pieces from tables built at compile time. ParseShownText
 * reads the "d.ddddd" form back.
 */
#include "report/report_format.h"

#include <cstring>

namespace {

// This is a minimum width: shorter numbers are padded with spaces, and longer ones take the room
// they need.
constexpr std::size_t kTagDigits = 3;

// "d.dd" for each shown value / 1000, and "ddd\t" for each remainder: a field is two copies.
struct FieldParts {
  // head has 101 entries, for value / 1000 from 0 to 100. For example, 32813 becomes head[32]
  // "0.32" followed by tail[813] "813\t", giving "0.32813\t".
  std::array<std::array<char, 4>, kShownOne / 1000 + 1> head;
  std::array<std::array<char, 4>, 1000> tail;
};

// The lambda runs at compile time, so the tables cost nothing at run time.
constexpr FieldParts kFieldParts = [] {
  FieldParts parts{};
  for (std::size_t i = 0; i < parts.head.size(); ++i) {
    parts.head[i] = {static_cast<char>('0' + i / 100), '.', static_cast<char>('0' + i / 10 % 10),
                     static_cast<char>('0' + i % 10)};
  }
  for (std::size_t i = 0; i < parts.tail.size(); ++i) {
    parts.tail[i] = {static_cast<char>('0' + i / 100), static_cast<char>('0' + i / 10 % 10),
                     static_cast<char>('0' + i % 10), '\t'};
  }
  return parts;
}();

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::string_view TableTitle(Table table) {
  switch (table) {
    case Table::kIntra:
      return "Intra matrix similarities:";
    case Table::kInter:
      return "Inter matrix similarities:";
    case Table::kOverall:
      break;
  }
  return "Overall similarities:";
}

void AppendFileTag(std::string& text, std::size_t number) {
  const std::string digits = std::to_string(number);
  text.push_back('[');
  if (digits.size() < kTagDigits) text.append(kTagDigits - digits.size(), ' ');
  text.append(digits).push_back(']');
}

std::string FileTag(std::size_t number) {
  std::string tag;
  AppendFileTag(tag, number);
  return tag;
}

std::size_t FileTagSize(std::size_t number) {
  std::size_t digits = 1;
  for (; number >= 10; number /= 10) ++digits;
  // The two brackets plus the padded width: 7 gives 5, and 1000 (four digits) gives 6.
  return 2 + (digits < kTagDigits ? kTagDigits : digits);
}

void AppendFileListLine(std::string& line, std::size_t number, std::string_view name) {
  AppendFileTag(line, number);
  line.append("\t").append(name);
}

std::string CountLine(std::size_t count) {
  return std::to_string(count) + " files to cross-compare:";
}

char* WriteShownValues(char* out, std::span<const std::uint32_t> values) {
  for (const std::uint32_t value : values) {
    // value / 1000 indexes head, so a value must be at most kShownOne (index 100).
    std::memcpy(out, kFieldParts.head[value / 1000].data(), 4);
    std::memcpy(out + 4, kFieldParts.tail[value % 1000].data(), 4);
    out += kShownFieldSize;
  }
  return out;
}

std::string ShownText(std::uint32_t value) {
  char field[kShownFieldSize];
  WriteShownValues(field, std::span(&value, 1));
  // Drops the trailing TAB that WriteShownValues wrote.
  return std::string(field, kShownTextSize);
}

std::int32_t ParseShownText(const char* text) {
  // The first digit may be 0 to 9, so values up to 999999 parse. For example, "1.00001"
  // accumulates 1, 0, 0, 0, 0, 1 into 100001.
  if (!IsDigit(text[0]) || text[1] != '.') return -1;
  std::int32_t value = text[0] - '0';
  for (std::size_t i = 2; i < kShownTextSize; ++i) {
    if (!IsDigit(text[i])) return -1;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

void AppendHeadingLine(std::string& line, std::size_t count) {
  line.push_back('\t');
  for (std::size_t number = 2; number <= count; ++number) {
    AppendFileTag(line, number);
    line.push_back('\t');
  }
}

void AppendRowStart(std::string& line, std::size_t row) {
  AppendFileTag(line, row + 1);
  // The heading puts file 2 in column 1. Row r's first value is for file r + 2, which stands in
  // column r + 1. For example, row 2 gets "[  3]" and three TABs, reaching file 4's column.
  line.append(row + 1, '\t');
}

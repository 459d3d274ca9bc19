/*
 * Finds one file of a report by its exact name and lists the files nearest to it. FileNamed turns
 * an absent or repeated name into a NameError that quotes the name on one line. ForEachNearFile
 * keeps the other files that reach the selection's minimum overall value, orders them and yields
 * at most the limit. WriteNearFiles formats those as TAB-separated lines under a header.
 */
#include "map/list/near_files.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <utility>

#include "report/report_format.h"

std::vector<std::size_t> FilesNamed(const Report& report, std::string_view name) {
  std::vector<std::size_t> files;
  for (std::size_t file = 0; file < report.count(); ++file) {
    // Compares byte for byte and collects positions in ascending order, so a repeated name reports
    // its first two positions.
    if (report.names[file] == name) files.push_back(file);
  }
  return files;
}

namespace {

// `name` in double quotes for a message of one line: control characters as \t, \n, \r or
// \xNN, every other byte as it is.
std::string QuotedName(std::string_view name) {
  std::string quoted = "\"";
  for (const char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\t') {
      quoted += "\\t";
    } else if (c == '\n') {
      quoted += "\\n";
    } else if (c == '\r') {
      quoted += "\\r";
    } else if (byte < 0x20 || byte == 0x7f) {
      constexpr char kDigits[] = "0123456789abcdef";
      quoted += "\\x";
      quoted += kDigits[byte >> 4];
      quoted += kDigits[byte & 15];
    } else {
      quoted += c;
    }
  }
  return quoted + "\"";
}

}  // namespace

std::size_t FileNamed(const Report& report, std::string_view name) {
  const std::vector<std::size_t> files = FilesNamed(report, name);
  if (files.empty()) throw NameError("holds no file named " + QuotedName(name));
  if (files.size() > 1) {
    // Tags number files from 1, hence the + 1.
    throw NameError("lists " + QuotedName(name) + " more than once (" + FileTag(files[0] + 1) +
                    " and " + FileTag(files[1] + 1) + "), so --near cannot tell which");
  }
  return files.front();
}

void ForEachNearFile(const Report& report, std::size_t file, const PairSelection& selection,
                     const std::function<void(std::size_t other, std::uint32_t overall)>& emit) {
  // (value, other file) of each pair the selection's value admits.
  std::vector<std::pair<std::uint32_t, std::size_t>> near;
  for (std::size_t other = 0; other < report.count(); ++other) {
    if (other == file) continue;
    const std::uint32_t overall = report.Value(Table::kOverall, file, other);
    // A pair exactly at min_overall is kept.
    if (overall >= selection.min_overall) near.emplace_back(overall, other);
  }
  const auto before = [](const std::pair<std::uint32_t, std::size_t>& a,
                         const std::pair<std::uint32_t, std::size_t>& b) {
    // (96000, 12) comes before (95000, 7), which comes before (95000, 9).
    return a.first != b.first ? a.first > b.first : a.second < b.second;
  };
  // Sorts only the first `shown` entries. A limit above the number of matches shows them all, and
  // a limit of 0 shows none.
  const std::size_t shown = std::min(selection.limit, near.size());
  std::partial_sort(near.begin(), near.begin() + static_cast<std::ptrdiff_t>(shown), near.end(),
                    before);
  for (std::size_t i = 0; i < shown; ++i) emit(near[i].second, near[i].first);
}

void WriteNearFiles(const Report& report, std::size_t file, const PairSelection& selection,
                    std::string_view line_end, const std::function<void(std::string_view)>& sink) {
  std::string line = "overall\tintra\tinter\ttag\tname";
  line += line_end;
  sink(line);
  ForEachNearFile(report, file, selection, [&](std::size_t other, std::uint32_t overall) {
    // Reuses the header's buffer, rebuilding it from empty for each file.
    line.clear();
    AppendPairValues(line, report, file, other, overall);
    AppendFileListLine(line, other + 1, report.names[other]);
    line += line_end;
    sink(line);
  });
}

#include "map/list/top_pairs.h"

#include <algorithm>

namespace {

// True when `a` comes before `b` in the list: a higher value, or the same value earlier in the
// table.
bool Before(const ClosePair& a, const ClosePair& b) {
  if (a.overall != b.overall) return a.overall > b.overall;
  return a.row != b.row ? a.row < b.row : a.column < b.column;
}

}  // namespace

std::vector<ClosePair> ClosestPairs(const Report& report, std::size_t k) {
  const std::size_t count = report.count();
  k = std::min(k, report.pairs());
  std::vector<ClosePair> kept;
  if (k == 0) return kept;
  kept.reserve(k);
  const ShownValuesView overall = report.table(Table::kOverall);
  std::vector<std::uint32_t> values(count);
  // A heap whose top is the last of the pairs kept; pairs come in table order, so one that only
  // equals the last cannot displace it.
  for (std::size_t row = 0; row + 1 < count; ++row) {
    overall.Read(FirstPairOfRow(count, row), std::span(values.data(), count - row - 1));
    for (std::size_t column = row + 1; column < count; ++column) {
      const std::uint32_t value = values[column - row - 1];
      if (kept.size() < k) {
        kept.push_back({row, column, value});
        std::push_heap(kept.begin(), kept.end(), Before);
      } else if (value > kept.front().overall) {
        std::pop_heap(kept.begin(), kept.end(), Before);
        kept.back() = {row, column, value};
        std::push_heap(kept.begin(), kept.end(), Before);
      }
    }
  }
  std::sort_heap(kept.begin(), kept.end(), Before);
  return kept;
}

std::string ClosePairLines(const Report& report, const std::vector<ClosePair>& pairs) {
  std::string text;
  for (const ClosePair& pair : pairs) {
    text += ShownText(pair.overall) + "\t" +
            ShownText(report.Value(Table::kIntra, pair.row, pair.column)) + "\t" +
            ShownText(report.Value(Table::kInter, pair.row, pair.column)) + "\t" +
            FileTag(pair.row + 1) + "\t" + report.names[pair.row] + "\t" +
            FileTag(pair.column + 1) + "\t" + report.names[pair.column] + report.line_end;
  }
  return text;
}

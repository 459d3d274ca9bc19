#include "map/list/top_pairs.h"

#include <algorithm>
#include <iterator>
#include <string>

#include "report/report_format.h"

namespace {

// A band of the list is read into memory at once: at most this many pairs, or kBandPairsPerFile
// a file when that is more.
constexpr std::size_t kMinBandPairs = 1 << 16;
constexpr std::size_t kBandPairsPerFile = 64;

// A pair as a band holds it; positions fit 32 bits (see kMaxReportFiles).
struct BandPair {
  std::uint32_t row;
  std::uint32_t column;
  std::uint32_t overall;
};

// Calls visit(row, column, value) for the overall value of each pair, in table order, until it
// returns false.
template <typename Visit>
void ScanOverall(const Report& report, Visit visit) {
  const std::size_t count = report.count();
  std::size_t row = 0;
  std::size_t column = 1;
  for (const std::uint32_t value : report.table(Table::kOverall)) {
    if (!visit(row, column, value)) return;
    if (++column == count) {
      ++row;
      column = row + 1;
    }
  }
}

}  // namespace

void ForEachClosePair(const Report& report, const PairSelection& selection,
                      const std::function<void(const ClosePair&)>& emit, std::size_t band_pairs) {
  if (selection.limit == 0 || report.pairs() == 0 || selection.min_overall > kShownOne) return;
  // How many pairs have each value; then the list is made in bands of values from the top, each
  // band's pairs read from the table in its order and sorted by value, so that ties keep it.
  std::vector<std::uint64_t> counts(kShownOne + 1, 0);
  for (const std::uint32_t value : report.table(Table::kOverall)) ++counts[value];
  const std::size_t budget =
      band_pairs > 0 ? band_pairs : std::max(kMinBandPairs, kBandPairsPerFile * report.count());
  std::size_t remaining = selection.limit;
  std::vector<BandPair> band;
  for (std::int64_t high = kShownOne; high >= selection.min_overall && remaining > 0;) {
    if (counts[static_cast<std::size_t>(high)] == 0) {
      --high;
      continue;
    }
    std::int64_t low = high;
    std::uint64_t total = counts[static_cast<std::size_t>(high)];
    while (low > selection.min_overall && total < remaining &&
           total + counts[static_cast<std::size_t>(low - 1)] <= budget) {
      --low;
      total += counts[static_cast<std::size_t>(low)];
    }
    if (low == high) {
      // One value: its pairs come in table order, straight from the table.
      const auto value = static_cast<std::uint32_t>(high);
      std::uint64_t left = total;  // the value's pairs not yet met
      ScanOverall(report, [&](std::size_t row, std::size_t column, std::uint32_t overall) {
        if (overall != value) return true;
        emit({row, column, overall});
        return --remaining > 0 && --left > 0;
      });
    } else {
      band.clear();
      band.reserve(static_cast<std::size_t>(total));
      const auto band_low = static_cast<std::uint32_t>(low);
      const auto band_high = static_cast<std::uint32_t>(high);
      ScanOverall(report, [&](std::size_t row, std::size_t column, std::uint32_t overall) {
        if (overall >= band_low && overall <= band_high) {
          band.push_back(
              {static_cast<std::uint32_t>(row), static_cast<std::uint32_t>(column), overall});
        }
        return band.size() < total;  // the band's pairs are counted: none is left after these
      });
      std::stable_sort(band.begin(), band.end(),
                       [](const BandPair& a, const BandPair& b) { return a.overall > b.overall; });
      for (const BandPair& pair : band) {
        emit({pair.row, pair.column, pair.overall});
        if (--remaining == 0) break;
      }
    }
    high = low - 1;
  }
}

void AppendPairValues(std::string& line, const Report& report, std::size_t a, std::size_t b,
                      std::uint32_t overall) {
  // The three values' fields, each with the TAB after it, written at once.
  const std::uint32_t values[] = {overall, report.Value(Table::kIntra, a, b),
                                  report.Value(Table::kInter, a, b)};
  char fields[std::size(values) * kShownFieldSize];
  line.append(fields, WriteShownValues(fields, values));
}

void WriteClosePairs(const Report& report, const PairSelection& selection,
                     std::string_view line_end, const std::function<void(std::string_view)>& sink) {
  std::string line = "overall\tintra\tinter\ttag_a\tname_a\ttag_b\tname_b";
  line += line_end;
  sink(line);
  ForEachClosePair(report, selection, [&](const ClosePair& pair) {
    line.clear();
    AppendPairValues(line, report, pair.row, pair.column, pair.overall);
    AppendFileListLine(line, pair.row + 1, report.names[pair.row]);
    line += '\t';
    AppendFileListLine(line, pair.column + 1, report.names[pair.column]);
    line += line_end;
    sink(line);
  });
}

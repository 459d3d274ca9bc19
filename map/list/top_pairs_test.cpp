#include "map/list/top_pairs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

#include "map/read/report_reader.h"
#include "testing/memory_input.h"
#include "testing/report_text.h"

namespace {

Report Read(const std::string& text) {
  MemoryInput source(text);
  return ReadReport(source);
}

// The `k` closest pairs of `report`, all when there are fewer.
std::vector<ClosePair> ClosestPairs(const Report& report, std::size_t k) {
  std::vector<ClosePair> pairs;
  ForEachClosePair(report, {0, k}, [&pairs](const ClosePair& pair) { pairs.push_back(pair); });
  return pairs;
}

// Every pair in table order, sorted by value with a stable sort: the list by its definition.
std::vector<ClosePair> AllByValue(const Report& report) {
  std::vector<ClosePair> pairs;
  for (std::size_t row = 0; row + 1 < report.count(); ++row) {
    for (std::size_t column = row + 1; column < report.count(); ++column) {
      pairs.push_back({row, column, report.Value(Table::kOverall, row, column)});
    }
  }
  std::stable_sort(pairs.begin(), pairs.end(),
                   [](const ClosePair& a, const ClosePair& b) { return a.overall > b.overall; });
  return pairs;
}

TEST(ForEachClosePair, AgreesWithSortingEveryPair) {
  // Few distinct values, so that most pairs tie with others; one value (0.61725) that a third of
  // the pairs share.
  const Report report = Read(MakeReportText(NumberedNames(30), [](Table table, auto row, auto col) {
    if (table == Table::kOverall && (row + col) % 3 == 0) return std::uint32_t{61725};
    return static_cast<std::uint32_t>((row * 3 + col * 5 + static_cast<std::size_t>(table)) % 7 *
                                      12345);
  }));
  const std::vector<ClosePair> all = AllByValue(report);
  constexpr std::size_t kAll = std::numeric_limits<std::size_t>::max();
  // Bands of one pair, of a few, and of the whole list: each band's edge falls somewhere else.
  for (const std::size_t band : {1, 2, 7, 100, 0}) {
    for (const std::uint32_t min : {0u, 12345u, 61725u, 61726u, 74070u, 100000u}) {
      for (const std::size_t k : {std::size_t{1}, std::size_t{2}, std::size_t{10}, std::size_t{100},
                                  std::size_t{434}, std::size_t{435}, kAll}) {
        std::vector<ClosePair> expected;
        for (const ClosePair& pair : all) {
          if (pair.overall >= min && expected.size() < k) expected.push_back(pair);
        }
        std::vector<ClosePair> seen;
        ForEachClosePair(
            report, {min, k}, [&seen](const ClosePair& pair) { seen.push_back(pair); }, band);
        EXPECT_EQ(seen, expected) << "band " << band << ", min " << min << ", k " << k;
      }
    }
  }
  EXPECT_EQ(ClosestPairs(report, 10), std::vector<ClosePair>(all.begin(), all.begin() + 10));
}

TEST(ForEachClosePair, NoPairs) {
  for (const std::size_t count : {0, 1}) {
    const Report report = Read(MakeReportText(NumberedNames(count), MixedValue));
    EXPECT_TRUE(ClosestPairs(report, 5).empty());
    std::string text;
    WriteClosePairs(report, {}, "\n", [&text](std::string_view piece) { text += piece; });
    EXPECT_EQ(text, "overall\tintra\tinter\ttag_a\tname_a\ttag_b\tname_b\n");
  }
}

TEST(WriteClosePairs, HeaderThenOverallIntraInterAndBothFiles) {
  const std::vector<std::string> names = {"a.bin", "b c.bin", "d\te.bin"};
  const auto values = [](Table table, std::size_t row, std::size_t column) {
    return static_cast<std::uint32_t>(100000 - static_cast<std::size_t>(table) * 10 - row * 1000 -
                                      column);
  };
  // The report's own line end does not matter; the one asked for does.
  for (const char* report_line_end : {"\r\n", "\n"}) {
    const Report report = Read(MakeReportText(names, values, report_line_end));
    for (const char* line_end : {"\r\n", "\n"}) {
      const std::string e = line_end;
      std::string text;
      WriteClosePairs(report, {0, 2}, line_end, [&text](std::string_view piece) { text += piece; });
      EXPECT_EQ(text, "overall\tintra\tinter\ttag_a\tname_a\ttag_b\tname_b" + e +
                          "0.99979\t0.99999\t0.99989\t[  1]\ta.bin\t[  2]\tb c.bin" + e +
                          "0.99978\t0.99998\t0.99988\t[  1]\ta.bin\t[  3]\td\te.bin" + e);
    }
  }
}

}  // namespace

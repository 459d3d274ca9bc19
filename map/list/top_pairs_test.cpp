#include "map/list/top_pairs.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "testing/memory_input.h"
#include "testing/report_text.h"

namespace {

Report Read(const std::string& text) {
  MemoryInput source(text);
  return ReadReport(source);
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

TEST(ClosestPairs, AgreeWithSortingEveryPair) {
  // Few distinct values, so that most pairs tie with others.
  const Report report = Read(MakeReportText(NumberedNames(30), [](Table table, auto row, auto col) {
    return static_cast<std::uint32_t>((row * 3 + col * 5 + static_cast<std::size_t>(table)) % 7 *
                                      12345);
  }));
  const std::vector<ClosePair> all = AllByValue(report);
  for (const std::size_t k : {1, 2, 10, 100, 434, 435, 436, 100000}) {
    const std::vector<ClosePair> expected(
        all.begin(), all.begin() + static_cast<std::ptrdiff_t>(std::min(k, all.size())));
    EXPECT_EQ(ClosestPairs(report, k), expected) << k;
  }
}

TEST(ClosestPairs, NoPairs) {
  const Report report = Read(MakeReportText({"only.bin"}, MixedValue));
  EXPECT_TRUE(ClosestPairs(report, 5).empty());
  EXPECT_EQ(ClosePairLines(report, {}), "");
}

TEST(ClosePairLines, OverallIntraInterThenBothFiles) {
  const std::vector<std::string> names = {"a.bin", "b c.bin", "d\te.bin"};
  const auto values = [](Table table, std::size_t row, std::size_t column) {
    return static_cast<std::uint32_t>(100000 - static_cast<std::size_t>(table) * 10 - row * 1000 -
                                      column);
  };
  for (const char* line_end : {"\r\n", "\n"}) {
    const Report report = Read(MakeReportText(names, values, line_end));
    const std::string e = line_end;
    EXPECT_EQ(ClosePairLines(report, ClosestPairs(report, 2)),
              "0.99979\t0.99999\t0.99989\t[  1]\ta.bin\t[  2]\tb c.bin" + e +
                  "0.99978\t0.99998\t0.99988\t[  1]\ta.bin\t[  3]\td\te.bin" + e);
  }
}

}  // namespace

#include "map/list/groups.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "map/read/report_reader.h"
#include "report/table_layout.h"
#include "testing/memory_input.h"
#include "testing/report_text.h"

namespace {

std::vector<std::size_t> Groups(std::size_t count, const std::vector<std::uint32_t>& values,
                                const char* min_overall) {
  return GroupsOf(count, ClusterMerges(count, ShownValues::Of(values)),
                  *ExactDecimal::Parse(min_overall));
}

TEST(GroupsOf, FindsObviousFamilies) {
  // Families interleaved in the file order: A (4 files), B (3), C (3, its first file after B's),
  // and a loner; alike within a family (0.95 to 0.99), far apart across (0.10 to 0.30).
  const std::vector<char> family = {'C', 'A', 'B', 'A', 'x', 'B', 'A', 'C', 'B', 'A', 'C'};
  const std::size_t count = family.size();
  std::mt19937 random(7);
  const auto values = TableValues(count, [&](std::size_t a, std::size_t b) {
    const bool alike = family[a] == family[b] && family[a] != 'x';
    return static_cast<std::uint32_t>((alike ? 95000 : 10000) + random() % 4000 +
                                      (alike ? 0 : random() % 16000));
  });
  // A is the largest; B and C are as large, and C's first file (0) comes before B's (2); the
  // loner last.
  const std::vector<std::size_t> expected = {2, 1, 3, 1, 4, 3, 1, 2, 3, 1, 2};
  for (const char* value : {"0.5", "0.9", "0.3000001", "0.95"}) {
    EXPECT_EQ(Groups(count, values, value), expected) << value;
  }
  EXPECT_EQ(Groups(count, values, "0"), std::vector<std::size_t>(count, 1));
  // Above every value each file is a group of its own, numbered in file order.
  std::vector<std::size_t> alone(count);
  for (std::size_t i = 0; i < count; ++i) alone[i] = i + 1;
  EXPECT_EQ(Groups(count, values, "0.99"), alone);
  EXPECT_EQ(Groups(count, values, "1"), alone);
}

TEST(GroupsOf, TheValueIsAnExactBound) {
  // Files 0 and 1 at 0.96000; file 2 at 0.95000 with 0 and 0.95001 with 1, so it joins them at
  // the average 0.950005; file 3 at 0.00100 with all.
  const std::vector<std::uint32_t> values = {96000, 95000, 100, 95001, 100, 100};
  const struct {
    const char* value;
    std::vector<std::size_t> groups;
  } cases[] = {
      {"0.96", {1, 1, 2, 3}},         {"0.960001", {1, 2, 3, 4}},
      {"0.950005", {1, 1, 1, 2}},     {"0.9500050000000000000001", {1, 1, 2, 3}},
      {"0.95", {1, 1, 1, 2}},         {"0.00100", {1, 1, 1, 1}},
      {"0.0010000001", {1, 1, 1, 2}},
  };
  for (const auto& c : cases) EXPECT_EQ(Groups(4, values, c.value), c.groups) << c.value;
}

TEST(GroupsOf, NoFilesAndOneFile) {
  EXPECT_TRUE(Groups(0, {}, "0.5").empty());
  EXPECT_EQ(Groups(1, {}, "0.5"), std::vector<std::size_t>{1});
}

// The groups by their definition: merge the two nearest clusters (average overall value of their
// pairs) while that average is at least the value, comparing sums by cross-multiplying.
std::vector<std::size_t> GroupsTheSlowWay(std::size_t count,
                                          const std::vector<std::uint32_t>& values,
                                          std::uint64_t numerator, std::uint64_t denominator) {
  std::vector<std::vector<std::size_t>> clusters;
  for (std::size_t i = 0; i < count; ++i) clusters.push_back({i});
  for (;;) {
    std::uint64_t best_sum = 0, best_pairs = 0;
    std::size_t best_a = 0, best_b = 0;
    for (std::size_t a = 0; a < clusters.size(); ++a) {
      for (std::size_t b = a + 1; b < clusters.size(); ++b) {
        std::uint64_t sum = 0;
        for (const std::size_t x : clusters[a]) {
          for (const std::size_t y : clusters[b]) {
            sum += values[PairIndex(count, std::min(x, y), std::max(x, y))];
          }
        }
        const std::uint64_t pairs = clusters[a].size() * clusters[b].size();
        if (best_pairs == 0 || sum * best_pairs > best_sum * pairs) {
          best_sum = sum, best_pairs = pairs, best_a = a, best_b = b;
        }
      }
    }
    // Stop below the value: best_sum / best_pairs < numerator / denominator (in shown units).
    if (best_pairs == 0 || best_sum * denominator < numerator * best_pairs) break;
    auto& kept = clusters[best_a];
    kept.insert(kept.end(), clusters[best_b].begin(), clusters[best_b].end());
    clusters.erase(clusters.begin() + static_cast<std::ptrdiff_t>(best_b));
  }
  // Numbered by size, then by lowest file.
  for (auto& cluster : clusters) std::sort(cluster.begin(), cluster.end());
  std::stable_sort(clusters.begin(), clusters.end(), [](const auto& a, const auto& b) {
    return a.size() != b.size() ? a.size() > b.size() : a[0] < b[0];
  });
  std::vector<std::size_t> groups(count);
  for (std::size_t g = 0; g < clusters.size(); ++g) {
    for (const std::size_t file : clusters[g]) groups[file] = g + 1;
  }
  return groups;
}

TEST(GroupsOf, CutAtEachMergeAgreesWithTheSlowWay) {
  // Families with noise that makes ties of averages unlikely; the cut tried at each merge's own
  // average, written exactly (with 24 decimals, cut off: just below or at it) and just above it.
  std::mt19937 random(11);
  for (const std::size_t count : {2, 3, 8, 25}) {
    std::vector<std::size_t> family(count);
    for (auto& f : family) f = random() % 3;
    const auto values = TableValues(count, [&](std::size_t a, std::size_t b) {
      return static_cast<std::uint32_t>((family[a] == family[b] ? 80000 : 20000) +
                                        random() % 19997);
    });
    for (const Merge& merge : ClusterMerges(count, ShownValues::Of(values))) {
      const std::uint64_t sum = merge.pair_count * 100000 - merge.distance_sum;
      const AverageDecimals around = DecimalsOfAverage(sum, merge.pair_count, 24);
      const std::string& at = around.below;
      const std::string& above = around.above;
      EXPECT_EQ(Groups(count, values, at.c_str()),
                GroupsTheSlowWay(count, values, sum, merge.pair_count))
          << count << " files, " << at;
      if (!around.exact) {
        // Just above the average: that merge no longer holds. The slow way stops at the same
        // place as with a bound one unit of 10^-24 higher, which no average of so few pairs
        // lies between.
        EXPECT_EQ(
            Groups(count, values, above.c_str()),
            GroupsTheSlowWay(count, values, sum * 1'000'000 + 1, merge.pair_count * 1'000'000))
            << count << " files, " << above;
      }
    }
  }
}

TEST(WriteGroupLines, HeaderThenFilesByGroup) {
  const std::string report_text =
      MakeReportText({"a.bin", "b\tc.bin", "d.bin", "e.bin"}, MixedValue);
  MemoryInput source(report_text);
  const Report report = ReadReport(source);
  for (const char* line_end : {"\n", "\r\n"}) {
    std::string text;
    WriteGroupLines(report, std::vector<std::size_t>{2, 1, 3, 1}, line_end,
                    [&text](std::string_view piece) { text += piece; });
    const std::string e = line_end;
    EXPECT_EQ(text, "group\ttag\tname" + e + "1\t[  2]\tb\tc.bin" + e + "1\t[  4]\te.bin" + e +
                        "2\t[  1]\ta.bin" + e + "3\t[  3]\td.bin" + e);
  }
}

}  // namespace

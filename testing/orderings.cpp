/*
 * Checks helpers for three-way name comparisons, plus repeatable random names to run them on.
 */
#include "testing/orderings.h"

#include <algorithm>
#include <random>

#include <gtest/gtest.h>

void ExpectStrictWeakOrdering(std::vector<std::string> names, const NameComparison& compare,
                              std::string_view what) {
  for (const std::string& a : names) {
    EXPECT_EQ(compare(a, a), 0) << what;
    for (const std::string& b : names) {
      // Signs are compared rather than values, because a comparison may return any negative or
      // positive number; ASSERT leaves the helper at the first failure.
      ASSERT_EQ(Sign(compare(a, b)), -Sign(compare(b, a))) << what;
    }
  }
  std::sort(names.begin(), names.end(),
            [&](const std::string& a, const std::string& b) { return compare(a, b) < 0; });
  // Once the names are sorted by the comparison, a later name comparing below an earlier one shows
  // that the ordering is not transitive.
  for (std::size_t i = 0; i + 1 < names.size(); ++i) {
    for (std::size_t j = i + 1; j < names.size(); ++j) {
      ASSERT_LE(compare(names[i], names[j]), 0) << what << ": " << i << " " << j;
    }
  }
}

void ExpectNameOrders(const std::vector<NameOrder>& cases, const NameComparison& compare) {
  for (const auto& [a, b, order] : cases) {
    EXPECT_EQ(Sign(compare(a, b)), order) << a << " / " << b;
    EXPECT_EQ(Sign(compare(b, a)), -order) << b << " / " << a;
  }
}

std::vector<std::string> RandomNames(std::size_t count, std::string_view alphabet) {
  // A fixed seed gives the same names on every run; lengths run from 0 to 5, so empty and repeated
  // names can occur.
  std::mt19937 random(7);
  std::vector<std::string> names(count);
  for (std::string& name : names) {
    const std::size_t size = random() % 6;
    for (std::size_t i = 0; i < size; ++i) name.push_back(alphabet[random() % alphabet.size()]);
  }
  return names;
}

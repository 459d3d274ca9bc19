#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/collate.h"
#include "testing/orderings.h"

TEST(CompareNamesWin32, IgnoresCaseUnderTheUsersLocale) {
  const struct {
    const char* a;
    const char* b;
    int order;
  } cases[] = {
      {"a.bin", "A.BIN", 0},
      {"a.bin", "B.bin", -1},
      {"Zeta", "alpha", 1},
      {"ab", "abc", -1},
      {"", "a", -1},
      {"\xc3\xbc.bin", "\xc3\x9c.BIN", 0},  // ü, Ü: the names are UTF-8
      {"z.bin", "\xc3\xbc.bin", 1},         // the locale puts ü beside u
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Sign(CompareNames(c.a, c.b)), c.order) << c.a << " / " << c.b;
    EXPECT_EQ(Sign(CompareNames(c.b, c.a)), -c.order) << c.b << " / " << c.a;
  }
}

TEST(CompareNamesWin32, IsAStrictWeakOrdering) {
  ExpectStrictWeakOrdering(RandomNames(200, "aAbB_-.0\xc3\xbc"), CompareNames, "user's locale");
}

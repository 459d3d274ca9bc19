/*
 * Checks the Windows CompareNames on fixed name pairs under the user's locale, then as a strict
 * weak ordering over random names.
 */
#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/collate.h"
#include "testing/orderings.h"

TEST(CompareNamesWin32, IgnoresCaseUnderTheUsersLocale) {
  ExpectNameOrders(
      {
          {"a.bin", "A.BIN", 0},
          {"a.bin", "B.bin", -1},
          {"Zeta", "alpha", 1},
          {"ab", "abc", -1},
          {"", "a", -1},
          {"\xc3\xbc.bin", "\xc3\x9c.BIN", 0},  // ü, Ü: the names are UTF-8
          {"z.bin", "\xc3\xbc.bin", 1},         // the locale puts ü beside u
      },
      CompareNames);
}

TEST(CompareNamesWin32, IsAStrictWeakOrdering) {
  // The alphabet mixes case pairs with a two-byte UTF-8 letter, so both case folding and multibyte
  // decoding enter the comparisons.
  ExpectStrictWeakOrdering(RandomNames(200, "aAbB_-.0\xc3\xbc"), CompareNames, "user's locale");
}

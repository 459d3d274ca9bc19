#include "platform/collate.h"

#include <algorithm>
#include <clocale>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "testing/orderings.h"

namespace {

class CompareNamesInLocale : public testing::Test {
 protected:
  void TearDown() override { std::setlocale(LC_ALL, "C"); }
  static bool UseLocale(const char* name) { return std::setlocale(LC_ALL, name) != nullptr; }
};

}  // namespace

TEST_F(CompareNamesInLocale, CLocaleFoldsAsciiThenOrdersByByte) {
  ASSERT_TRUE(UseLocale("C"));
  ExpectNameOrders(
      {
          {"a.bin", "A.BIN", 0},
          {"a.bin", "B.bin", -1},
          {"Zeta", "alpha", 1},
          {"a_b", "ab", -1},  // '_' sorts before letters, as they fold to lower case
          {"ab", "abc", -1},
          {"", "a", -1},
          {"\xc3\xbc", "\xc3\x9c", 1},  // no folding beyond ASCII: bytes decide
          {"\xff", "z", 1},
      },
      CompareNames);
}

TEST_F(CompareNamesInLocale, Utf8LocaleFoldsNonAsciiLetters) {
  ASSERT_TRUE(UseLocale("C.UTF-8"));
  EXPECT_EQ(CompareNames("\xc3\xbc.bin", "\xc3\x9c.BIN"), 0);            // ü, Ü
  EXPECT_EQ(CompareNames("\xc3\x89t\xc3\xa9", "\xc3\xa9T\xc3\x89"), 0);  // Été, éTÉ
  EXPECT_LT(CompareNames("z.bin", "\xc3\xbc.bin"), 0);
  // A stray byte is not a character; it sorts after all of them.
  EXPECT_GT(CompareNames("\xc3", "\xf4\x8f\xbf\xbf"), 0);
  EXPECT_NE(CompareNames("\xc3", "\xc4"), 0);
}

TEST_F(CompareNamesInLocale, IsAStrictWeakOrderingOnArbitraryBytes) {
  const std::vector<std::string> names = RandomNames(300, "aAbB_.\xc3\xbc\x9c\xa4\x84\xff\x80\xe2");
  for (const char* locale : {"C", "C.UTF-8"}) {
    ASSERT_TRUE(UseLocale(locale));
    ExpectStrictWeakOrdering(names, CompareNames, locale);
  }
}

TEST_F(CompareNamesInLocale, SortKeysOrderAsTheNamesCompare) {
  // Characters that fold and ones that do not, of one to four bytes, and bytes that are no
  // character: a lone continuation byte, a lead byte without its sequence, one cut short.
  const std::vector<std::string> pieces = {"a",
                                           "A",
                                           "b",
                                           "_",
                                           ".",
                                           "0",
                                           "9",
                                           "\xc3\xbc",
                                           "\xc3\x9c",
                                           "\xce\xa3",
                                           "\xcf\x83",
                                           "\xff",
                                           "\xe2\x82\xac",
                                           "\x80",
                                           "\xc3",
                                           "\xe2\x82",
                                           "\xf0\x9f\x98\x80"};
  for (const char* locale : {"C", "C.UTF-8"}) {
    ASSERT_TRUE(UseLocale(locale));
    std::mt19937 random(11);
    std::vector<std::string> names(400);
    for (std::string& name : names) {
      for (std::size_t size = random() % 5; size > 0; --size)
        name += pieces[random() % pieces.size()];
    }
    std::vector<std::string> keys;
    for (const std::string& name : names) keys.push_back(NameSortKey(name));
    for (std::size_t i = 0; i < names.size(); ++i) {
      for (std::size_t j = 0; j < names.size(); ++j) {
        ASSERT_EQ(Sign(CompareNameKeys(keys[i], keys[j])), Sign(CompareNames(names[i], names[j])))
            << locale << ": \"" << names[i] << "\" / \"" << names[j] << '"';
      }
    }
  }
}

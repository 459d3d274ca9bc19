#include "platform/wildcard.h"

#include <clocale>
#include <string>

#include <gtest/gtest.h>

namespace {

// Cases under a UTF-8 locale, which the Windows runtime does not offer; there
// the system's own search matches masks and this matcher serves tests only.
class MatchesWildcardInLocale : public testing::Test {
 protected:
  void SetUp() override {
#ifdef _WIN32
    GTEST_SKIP() << "no C.UTF-8 locale";
#endif
  }
  void TearDown() override { std::setlocale(LC_ALL, "C"); }
};

}  // namespace

TEST(MatchesWildcard, Cases) {
  const struct {
    const char* pattern;
    const char* name;
    bool match;
  } cases[] = {
      {"*.bin", "a.bin", true},
      {"*.bin", ".h.bin", true},  // a leading dot is an ordinary character
      {"*.bin", "a.BIN", false},  // case-sensitive
      {"*.bin", "a.bin.bak", false},
      {"*.bin", ".bin", true},
      {"?.bin", "a.bin", true},
      {"?.bin", "ab.bin", false},
      {"?.bin", ".bin", false},
      {"a?c", "abc", true},
      {"a*", "a", true},
      {"*", "anything", true},
      {"**", "x", true},
      {"", "", true},
      {"", "a", false},
      {"a*b*c", "aXbYc", true},
      {"a*b*c", "aXbYcZ", false},
      {"*ab", "aab", true},
      {"*.*", "noext", false},
      {"[ab].bin", "[ab].bin", true},  // brackets are not special
      {"[ab].bin", "a.bin", false},
      {"exact.bin", "exact.bin", true},
      {"exact.bin", "exact.bi", false},
      {"\xc3\xbc*", "\xc3\xbc.bin", true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(MatchesWildcard(c.pattern, c.name), c.match) << c.pattern << " / " << c.name;
}

TEST(MatchesWildcard, ManyStarsStayFast) {
  // A naive backtracking matcher takes exponential time here.
  const std::string name(20000, 'a');
  EXPECT_FALSE(MatchesWildcard("*a*a*a*a*a*a*a*a*a*a*b", name));
  EXPECT_TRUE(MatchesWildcard("*a*a*a*a*a*a*a*a*a*a*", name));
}

// ? is one character of the locale: in C.UTF-8 a two- or three-byte sequence,
// in C a byte. A byte that does not decode is one character in both, and *
// takes whole characters, so no character is matched in part.
TEST_F(MatchesWildcardInLocale, QuestionMarkIsOneCharacter) {
  const struct {
    const char* pattern;
    const char* name;
    bool in_utf8;
    bool in_c;
  } cases[] = {
      {"?.bin", "\xc3\xbc.bin", true, false},  // ü
      {"??.bin", "\xc3\xbc.bin", false, true},
      {"?.bin", "\xe2\x82\xac.bin", true, false},  // €
      {"???.bin", "\xe2\x82\xac.bin", false, true},
      {"?.bin", "\xff.bin", true, true},  // no character: one byte
      {"??.bin", "\xff.bin", false, false},
      {"??.bin", "\xe2\x82.bin", true, true},  // a sequence cut short: two bytes
      {"?\xc3\xbc?", "a\xc3\xbc\xe2\x82\xac", true, false},
      {"*??", "\xe2\x82\xac", false, true},                // * does not end inside €
      {"*\x82\xac.bin", "\xe2\x82\xac.bin", false, true},  // nor does a literal begin there
      {"*\xac.bin", "\xac.bin", true, true},
  };
  for (const auto& [locale, utf8] : {std::pair{"C.UTF-8", true}, std::pair{"C", false}}) {
    ASSERT_NE(std::setlocale(LC_ALL, locale), nullptr) << locale;
    for (const auto& c : cases) {
      EXPECT_EQ(MatchesWildcard(c.pattern, c.name), utf8 ? c.in_utf8 : c.in_c)
          << locale << ": " << c.pattern << " / " << c.name;
    }
  }
}

TEST_F(MatchesWildcardInLocale, ManyStarsStayFastOnMultibyteCharacters) {
  ASSERT_NE(std::setlocale(LC_ALL, "C.UTF-8"), nullptr);
  std::string name;
  for (int i = 0; i < 10000; ++i) name += "\xc3\xbc";
  std::string pattern;
  for (int i = 0; i < 10; ++i) pattern += "*\xc3\xbc";
  EXPECT_FALSE(MatchesWildcard(pattern + "*b", name));
  EXPECT_TRUE(MatchesWildcard(pattern + "*", name));
}

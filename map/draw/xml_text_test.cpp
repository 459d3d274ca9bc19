/*
 * Checks XmlText on markup, controls, valid multibyte text and each kind of sequence Decode
 * refuses, then checks ShownLength counts and ShortenedText cuts.
 */
#include "map/draw/xml_text.h"

#include <gtest/gtest.h>

namespace {

TEST(XmlText, ShowsEveryByteAsValidXml) {
  const struct {
    std::string bytes;
    std::string text;
  } cases[] = {
      {"plain.bin", "plain.bin"},
      {"a&b<c>\"d'", "a&amp;b&lt;c&gt;&quot;d&apos;"},
      {"tab\tcr\rlf\n", "tab\u2409cr\u240dlf\u240a"},
      {std::string("nul\0del\x7f", 8), "nul\u2400del\u2421"},
      {"\xc3\xa9t\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80",
       "\xc3\xa9t\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80"},
      {"\xff", "\ufffd"},
      {"\xc3", "\ufffd"},                                // cut short
      {"\xc0\xaf", "\ufffd\ufffd"},                      // overlong
      {"\xed\xa0\x80", "\ufffd\ufffd\ufffd"},            // a surrogate
      {"\xef\xbf\xbe", "\ufffd\ufffd\ufffd"},            // U+FFFE
      {"\xc2\x85", "\ufffd\ufffd"},                      // a C1 control
      {"\xf4\x90\x80\x80", "\ufffd\ufffd\ufffd\ufffd"},  // past U+10FFFF
      {"a\xe2\x82z", "a\ufffd\ufffdz"},
  };
  // The raw bytes are streamed on failure to name the case.
  for (const auto& c : cases) EXPECT_EQ(XmlText(c.bytes), c.text) << c.bytes;
}

TEST(XmlText, LengthsAndShortening) {
  EXPECT_EQ(ShownLength("abc"), 3u);
  // A bad byte counts as one character, just as it shows as one replacement.
  EXPECT_EQ(ShownLength("\xc3\xa9\xff"), 2u);
  EXPECT_EQ(ShortenedText("abcdef", 6), "abcdef");
  EXPECT_EQ(ShortenedText("abcdefg", 6), "abcde\u2026");
  // The limit counts characters, not bytes: three two-byte characters plus the ellipsis make 4.
  EXPECT_EQ(ShortenedText("\xc3\xa9\xc3\xa9\xc3\xa9<<", 4), "\xc3\xa9\xc3\xa9\xc3\xa9\u2026");
  // Each &lt; counts as one character even though it is written as four bytes.
  EXPECT_EQ(ShortenedText("<<<<<<", 3), "&lt;&lt;\u2026");
}

}  // namespace

/*
 * Checks the report's text byte for byte: file tags and their widening past 999, the field of
 * every shown value from 0 to kShownOne against printf, parsing of well-formed and malformed text,
 * heading lines and row starts with their sizes, and the fixed titles, count line and finish line.
 */
#include "report/report_format.h"

#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

TEST(FileTag, IsFiveCharactersUpTo999AndWidensPastIt) {
  const struct {
    std::size_t number;
    const char* tag;
  } cases[] = {{1, "[  1]"},   {42, "[ 42]"},    {256, "[256]"},
               {999, "[999]"}, {1000, "[1000]"}, {12345, "[12345]"}};
  // Each tag is checked three ways: appended after existing text, built alone, and by its
  // predicted length.
  for (const auto& c : cases) {
    std::string text = "x";
    AppendFileTag(text, c.number);
    EXPECT_EQ(text, std::string("x") + c.tag);
    EXPECT_EQ(FileTag(c.number), c.tag);
    EXPECT_EQ(FileTagSize(c.number), std::string(c.tag).size()) << c.number;
  }
}

TEST(ShownText, IsFiveDecimalsForEveryShownValueAndReadsBack) {
  std::vector<std::uint32_t> every(kShownOne + 1);
  for (std::uint32_t k = 0; k <= kShownOne; ++k) every[k] = k;
  // All 100001 fields go into one buffer, and the returned pointer must land exactly at its end.
  std::string text(every.size() * kShownFieldSize, '\0');
  ASSERT_EQ(WriteShownValues(text.data(), every), text.data() + text.size());
  for (std::uint32_t k = 0; k <= kShownOne; ++k) {
    char expected[16];
    // printf gives the reference: for example, 32813 becomes "0.32813\t" and 100000 becomes
    // "1.00000\t".
    std::snprintf(expected, sizeof expected, "%u.%05u\t", k / kShownOne, k % kShownOne);
    ASSERT_EQ(text.substr(k * kShownFieldSize, kShownFieldSize), expected) << k;
    ASSERT_EQ(ShownText(k), std::string(expected, kShownTextSize)) << k;
    ASSERT_EQ(ParseShownText(expected), static_cast<std::int32_t>(k)) << k;
  }
}

TEST(ParseShownText, TakesOnlyTheFormDotFiveDigits) {
  const struct {
    const char* text;
    std::int32_t value;
  } cases[] = {{"1.00001", 100001}, {"9.99999", 999999}, {"0,12345", -1}, {" .12345", -1},
               {"0.1234 ", -1},     {"-.12345", -1},     {"0.12a45", -1}, {"012345x", -1}};
  // Values above kShownOne still parse. A comma, a leading space or sign, a trailing space and any
  // non-digit give -1.
  for (const auto& c : cases) EXPECT_EQ(ParseShownText(c.text), c.value) << c.text;
}

TEST(TableLines, HeadingAndRowStartPutEachValueInItsFilesColumn) {
  std::string heading;
  AppendHeadingLine(heading, 4);
  EXPECT_EQ(heading, "\t[  2]\t[  3]\t[  4]\t");
  // With 0 or 1 files there is no file 2, so only the leading TAB remains.
  for (const std::size_t count : {0, 1}) {
    std::string empty;
    AppendHeadingLine(empty, count);
    EXPECT_EQ(empty, "\t") << count;
  }
  std::string row;
  AppendRowStart(row, 2);
  EXPECT_EQ(row, "[  3]\t\t\t");
  EXPECT_EQ(RowStartSize(2), row.size());
  // Row 2 of four files holds one value field, plus the two-character CR LF line end.
  EXPECT_EQ(RowLineSize(4, 2), row.size() + kShownFieldSize + 2);
  std::string wide;
  AppendRowStart(wide, 999);
  // File 1000's tag widens to six characters, and the TABs still number row + 1.
  EXPECT_EQ(wide, "[1000]" + std::string(1000, '\t'));
  EXPECT_EQ(RowStartSize(999), wide.size());
}

TEST(ReportLines, TitlesCountAndFinishLines) {
  EXPECT_EQ(TableTitle(Table::kIntra), "Intra matrix similarities:");
  EXPECT_EQ(TableTitle(Table::kInter), "Inter matrix similarities:");
  EXPECT_EQ(TableTitle(Table::kOverall), "Overall similarities:");
  EXPECT_EQ(CountLine(1), "1 files to cross-compare:");
  EXPECT_EQ(kFinishLine, "\rCross compare finished.");
  std::string line;
  // The name is copied unchanged, even with spaces and a TAB in it.
  AppendFileListLine(line, 7, "a b\tc.bin");
  EXPECT_EQ(line, "[  7]\ta b\tc.bin");
}

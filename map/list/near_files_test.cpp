/*
 * Tests the near-files listing on reports read from generated text. FilesNamed must return every
 * file whose name matches byte for byte. FileNamed must return exactly one file or throw NameError
 * with the name escaped. ForEachNearFile must agree with a stable sort of all other files by
 * overall value, for each min and limit. WriteNearFiles must print a header and one TAB-separated
 * line per near file.
 */
#include "map/list/near_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

#include "map/read/report_reader.h"
#include "testing/memory_input.h"
#include "testing/report_text.h"

namespace {

// Builds a Report through ReadReport from text held in memory.
Report Read(const std::string& text) {
  MemoryInput source(text);
  return ReadReport(source);
}

TEST(FilesNamed, ByteForByte) {
  const Report report = Read(MakeReportText({"a.bin", "A.bin", "a.bin ", "a.bin"}, MixedValue));
  // Duplicate names come back in file order; a case change or a trailing space makes a different
  // name.
  EXPECT_EQ(FilesNamed(report, "a.bin"), (std::vector<std::size_t>{0, 3}));
  EXPECT_EQ(FilesNamed(report, "A.bin"), std::vector<std::size_t>{1});
  EXPECT_EQ(FilesNamed(report, "a.bin "), std::vector<std::size_t>{2});
  // Neither a prefix nor the empty name matches anything.
  EXPECT_TRUE(FilesNamed(report, "a.bi").empty());
  EXPECT_TRUE(FilesNamed(report, "").empty());
}

TEST(FileNamed, OneFileOrANameError) {
  const Report report =
      Read(MakeReportText({"a.bin", "b\tc\x01.bin", "d.bin", "d.bin", "x\\y"}, MixedValue));
  EXPECT_EQ(FileNamed(report, "a.bin"), 0u);
  EXPECT_EQ(FileNamed(report, "b\tc\x01.bin"), 1u);
  EXPECT_EQ(FileNamed(report, "x\\y"), 4u);
  const struct {
    std::string name;
    std::string message;
  } cases[] = {
      {"A.bin", "holds no file named \"A.bin\""},
      {"b\tc\x01.bin\r\n", "holds no file named \"b\\tc\\x01.bin\\r\\n\""},
      {"\x7f\xc3\xa9", "holds no file named \"\\x7f\xc3\xa9\""},  // UTF-8 as it is
      {"d.bin", "lists \"d.bin\" more than once ([  3] and [  4]), so --near cannot tell which"},
  };
  // Messages escape control bytes and DEL (\t, \r, \n, \xNN) but keep bytes from 0x80 up as they
  // are. A duplicate names both tags, counted from 1: positions 2 and 3 give [  3] and [  4].
  for (const auto& c : cases) {
    try {
      FileNamed(report, c.name);
      ADD_FAILURE() << c.message;
    } catch (const NameError& error) {
      EXPECT_EQ(error.what(), c.message);
    }
  }
}

TEST(ForEachNearFile, AgreesWithSortingEveryOtherFile) {
  // Few distinct values, so that most files tie with others.
  const std::size_t count = 23;
  // The expression mod 5, times 25000, gives only 0, 25000, 50000, 75000 or 100000, so ties are
  // common.
  const Report report = Read(MakeReportText(NumberedNames(count), [](Table table, auto a, auto b) {
    return static_cast<std::uint32_t>((a * 7 + b * 3 + static_cast<std::size_t>(table)) % 5 *
                                      25000);
  }));
  for (std::size_t file = 0; file < count; ++file) {
    // Every other file in file order, sorted by value with a stable sort: the list by its
    // definition.
    std::vector<std::pair<std::size_t, std::uint32_t>> all;
    for (std::size_t other = 0; other < count; ++other) {
      if (other != file) all.emplace_back(other, report.Value(Table::kOverall, file, other));
    }
    // The sort is stable, so equal values keep file order; this is the tie rule ForEachNearFile
    // must match.
    std::stable_sort(all.begin(), all.end(),
                     [](const auto& x, const auto& y) { return x.second > y.second; });
    // 50001 lies between two values, so it keeps the same files as 75000 would.
    for (const std::uint32_t min : {0u, 25000u, 50001u, 100000u}) {
      for (const std::size_t limit : {std::size_t{1}, std::size_t{4}, std::size_t{22},
                                      std::numeric_limits<std::size_t>::max()}) {
        std::vector<std::pair<std::size_t, std::uint32_t>> expected;
        for (const auto& near : all) {
          if (near.second >= min && expected.size() < limit) expected.push_back(near);
        }
        std::vector<std::pair<std::size_t, std::uint32_t>> seen;
        ForEachNearFile(report, file, {min, limit},
                        [&seen](std::size_t other, std::uint32_t overall) {
                          seen.emplace_back(other, overall);
                        });
        EXPECT_EQ(seen, expected) << "file " << file << ", min " << min << ", limit " << limit;
      }
    }
  }
}

TEST(WriteNearFiles, HeaderThenValuesAndTheOtherFile) {
  // The digits encode table, row and column. For files 1 and 2, the overall table gives
  // 90000+2000+100+20 = 92120, shown as 0.92120.
  const auto values = [](Table table, std::size_t row, std::size_t column) {
    return static_cast<std::uint32_t>(90000 + static_cast<std::size_t>(table) * 1000 + row * 100 +
                                      column * 10);
  };
  const Report report = Read(MakeReportText({"a.bin", "b c.bin", "d\te.bin"}, values));
  for (const char* line_end : {"\n", "\r\n"}) {
    std::string text;
    // With an empty selection, every other file is listed, highest overall first: file 2 (0.92120)
    // before file 0 (0.92010).
    WriteNearFiles(report, 1, {}, line_end, [&text](std::string_view piece) { text += piece; });
    const std::string e = line_end;
    EXPECT_EQ(text, "overall\tintra\tinter\ttag\tname" + e +
                        "0.92120\t0.90120\t0.91120\t[  3]\td\te.bin" + e +
                        "0.92010\t0.90010\t0.91010\t[  1]\ta.bin" + e);
  }
  std::string only_header;
  // File 0's values, 0.92010 and 0.92020, both fall below the 0.95000 minimum, so only the header
  // is written.
  WriteNearFiles(report, 0, {95000}, "\n", [&](std::string_view piece) { only_header += piece; });
  EXPECT_EQ(only_header, "overall\tintra\tinter\ttag\tname\n");
}

}  // namespace

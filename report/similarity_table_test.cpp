#include "report/similarity_table.h"

#include <atomic>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "report/report_format.h"
#include "testing/string_output.h"

namespace {

// A shown value that tells which pair it stands for, for files numbered from 0: column * 100 +
// row, so that "0.00201" is column 2 with row 1 (as long as there are fewer than 100 files).
std::uint32_t PairCode(std::size_t column, std::size_t row) {
  return static_cast<std::uint32_t>((column * 100 + row) % (kShownOne + 1));
}

// The PairCode of every pair, made in memory of each worker's own (for up to 16 workers).
TableRows PairCodes(std::size_t count, std::atomic<bool>* misaligned = nullptr) {
  auto scratch = std::make_shared<std::vector<std::vector<std::uint32_t>>>(16);
  return [count, misaligned, scratch](std::size_t begin, std::size_t end, unsigned worker) {
    if (misaligned != nullptr && begin % kTableChunkRows != 0) *misaligned = true;
    std::vector<std::uint32_t>& shown = scratch->at(worker);
    shown.clear();
    for (std::size_t row = begin; row < end; ++row) {
      for (std::size_t column = row + 1; column < count; ++column) {
        shown.push_back(PairCode(column, row));
      }
    }
    return std::span<const std::uint32_t>(shown);
  };
}

// The table as its definition reads, one value at a time.
std::string ExpectedTable(const std::string& title, std::size_t count) {
  std::string text = title + "\r\n\t";
  for (std::size_t column = 1; column < count; ++column) {
    AppendFileTag(text, column + 1);
    text += "\t";
  }
  text += "\r\n";
  for (std::size_t row = 0; row + 1 < count; ++row) {
    AppendFileTag(text, row + 1);
    text += std::string(row + 1, '\t');
    for (std::size_t column = row + 1; column < count; ++column) {
      const std::uint32_t code = PairCode(column, row);
      char value[16];
      std::snprintf(value, sizeof value, "%u.%05u\t", code / kShownOne, code % kShownOne);
      text += value;
    }
    text += "\r\n";
  }
  return text;
}

}  // namespace

TEST(WriteSimilarityTable, IsTheUpperTriangleWithTheRowAsB) {
  StringOutput out;
  OrderedWriter writer(out, 1);
  WriteSimilarityTable("Title:", 4, PairCodes(4), writer, out);
  EXPECT_EQ(out.text,
            "Title:\r\n"
            "\t[  2]\t[  3]\t[  4]\t\r\n"
            "[  1]\t0.00100\t0.00200\t0.00300\t\r\n"
            "[  2]\t\t0.00201\t0.00301\t\r\n"
            "[  3]\t\t\t0.00302\t\r\n");
}

TEST(WriteSimilarityTable, WithoutPairsIsTitleAndOneTab) {
  for (std::size_t count : {0, 1}) {
    StringOutput out;
    OrderedWriter writer(out, 2);
    WriteSimilarityTable("T:", count, PairCodes(count), writer, out);
    EXPECT_EQ(out.text, "T:\r\n\t\r\n") << count;
  }
}

// Counts that give one chunk, several chunks and chunks of a single tile of rows, made on one
// thread and on several.
TEST(WriteSimilarityTable, ChunksOnAnyNumberOfThreadsGiveTheSameTable) {
  for (unsigned threads : {1U, 3U}) {
    StringOutput out;
    OrderedWriter writer(out, threads);
    for (std::size_t count : {2, 3, 5, 9, 60, 999}) {
      out.text.clear();
      std::atomic<bool> misaligned{false};
      WriteSimilarityTable("T:", count, PairCodes(count, &misaligned), writer, out);
      // Not ASSERT_EQ: a report of 999 files is too long to print.
      ASSERT_TRUE(out.text == ExpectedTable("T:", count)) << count << " files, " << threads;
      EXPECT_FALSE(misaligned) << "a chunk started inside a tile of rows";
    }
  }
}

#include "matrix/file_list.h"

#include <algorithm>
#include <chrono>
#include <clocale>

#include <gtest/gtest.h>

#include "platform/collate.h"

namespace {

TCustomMatrix Marked(std::uint8_t mark) {
  TCustomMatrix matrix;
  matrix.IntraMatrix[0] = mark;
  return matrix;
}

std::vector<std::string> Names(const FileList& list) {
  std::vector<std::string> names;
  for (std::size_t i = 0; i < list.Count(); ++i) names.push_back(list[i].name);
  return names;
}

// Seconds to add `names` in their order and read the list once; checks that all are held.
double SecondsToCollect(const std::vector<std::string>& names) {
  const auto start = std::chrono::steady_clock::now();
  FileList list;
  for (const std::string& name : names) list.Add(name, TCustomMatrix{});
  EXPECT_EQ(list.Count(), names.size());
  EXPECT_EQ(list[0].name, std::string(15, 'a') + ".bin");
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

class FileListInCLocale : public testing::Test {
 protected:
  void SetUp() override { std::setlocale(LC_ALL, "C"); }
};

}  // namespace

TEST_F(FileListInCLocale, KeepsNamesSortedIgnoringCase) {
  FileList list;
  for (const char* name : {"b.bin", "C.bin", "a_b.bin", "A.bin", "ab.bin", "10.bin", "9.bin"})
    EXPECT_TRUE(list.Add(name, TCustomMatrix{}));
  EXPECT_EQ(Names(list), (std::vector<std::string>{"10.bin", "9.bin", "A.bin", "a_b.bin", "ab.bin",
                                                   "b.bin", "C.bin"}));
}

TEST_F(FileListInCLocale, FirstOfEqualNamesIsKeptWithItsContents) {
  FileList list;
  EXPECT_TRUE(list.Add("a.bin", Marked(1)));
  EXPECT_TRUE(list.Add("b.bin", Marked(2)));
  EXPECT_FALSE(list.Add("A.BIN", Marked(3)));
  EXPECT_FALSE(list.Add("a.bin", Marked(4)));
  ASSERT_EQ(Names(list), (std::vector<std::string>{"a.bin", "b.bin"}));
  EXPECT_EQ(list[0].matrix.IntraMatrix[0], 1);
  EXPECT_EQ(list[1].matrix.IntraMatrix[0], 2);
}

TEST_F(FileListInCLocale, HoldsAnyNumberOfFiles) {
  FileList list;
  for (int i = 999; i >= 0; --i) list.Add("f" + std::to_string(1000 + i), Marked(0));
  ASSERT_EQ(list.Count(), 1000u);
  EXPECT_EQ(list[0].name, "f1000");
  EXPECT_EQ(list[999].name, "f1999");
}

TEST_F(FileListInCLocale, ReadsBetweenAddsSeeEveryFileInOrder) {
  FileList list;
  EXPECT_TRUE(list.Add("m.bin", Marked(1)));
  EXPECT_EQ(Names(list), (std::vector<std::string>{"m.bin"}));
  EXPECT_TRUE(list.Add("b.bin", Marked(2)));
  EXPECT_FALSE(list.Add("M.BIN", Marked(3)));
  EXPECT_TRUE(list.Add("z.bin", Marked(4)));
  EXPECT_EQ(Names(list), (std::vector<std::string>{"b.bin", "m.bin", "z.bin"}));
  EXPECT_EQ(list[1].matrix.IntraMatrix[0], 1);
  EXPECT_TRUE(list.Add("a.bin", Marked(5)));
  EXPECT_EQ(Names(list), (std::vector<std::string>{"a.bin", "b.bin", "m.bin", "z.bin"}));
}

TEST_F(FileListInCLocale, AnyOrderOfNamesIsCollectedInNearLinearTime) {
  // Names whose byte order (the order a directory search gives) is the reverse of their folded
  // order: the bits of a number, 0 as 'a' and 1 as 'B'. Each comes before every name so far, the
  // worst case for inserting into a sorted array: that took 3 s here, against 0.08 s for the
  // same names in folded order.
  constexpr int kBits = 15;
  std::vector<std::string> adversarial;
  std::vector<std::string> ordinary;
  for (int number = 0; number < (1 << kBits); ++number) {
    std::string name;
    for (int bit = kBits - 1; bit >= 0; --bit) name.push_back((number >> bit) & 1 ? 'B' : 'a');
    adversarial.push_back(name + ".bin");
    ordinary.push_back(name + ".bin");
  }
  std::sort(adversarial.begin(), adversarial.end());
  std::sort(ordinary.begin(), ordinary.end(),
            [](const std::string& a, const std::string& b) { return CompareNames(a, b) < 0; });
  const double ordinary_seconds = SecondsToCollect(ordinary);
  const double adversarial_seconds = SecondsToCollect(adversarial);
  EXPECT_LT(adversarial_seconds, 5 * ordinary_seconds + 0.5)
      << ordinary_seconds << " s for ordinary names";
}

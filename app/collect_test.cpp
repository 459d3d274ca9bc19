/*
 * Exercises CollectFiles on an in-memory FakeFileSystem. Each test adds files, and sometimes
 * directories, to the fixture's fs, collects through a list of masks, then checks three things:
 * the bare names kept, which copy's bytes won, and the order of opens that fs records. SetUp pins
 * the C locale so that name order does not depend on the host. The expectations show that names
 * compare without regard to letter case. They also show that every matched file is loaded, even
 * when its name is already listed, and that the first bad file ends the collection with
 * EMatrixFileError.
 */
#include "app/collect.h"

#include <clocale>

#include <gtest/gtest.h>

#include "testing/fake_file_system.h"

namespace {

// Every one of the 128 bytes equals fill, so matrix.IntraMatrix[0] tells which file a list entry
// was loaded from.
std::string MatrixBytes(char fill) { return std::string(128, fill); }

class CollectFilesFromFakeDisk : public testing::Test {
 protected:
  void SetUp() override { std::setlocale(LC_ALL, "C"); }

  // The braced list of masks becomes this vector, which CollectFiles receives as a span.
  FileList Collect(std::vector<std::string> masks) { return CollectFiles(masks, fs); }

  static std::vector<std::string> Names(const FileList& list) {
    std::vector<std::string> names;
    for (std::size_t i = 0; i < list.Count(); ++i) names.push_back(list[i].name);
    return names;
  }

  FakeFileSystem fs;
};

}  // namespace

TEST_F(CollectFilesFromFakeDisk, ListsBareNamesInSortedOrderWhateverTheArgumentOrder) {
  fs.Add("x/B.bin", MatrixBytes(1));
  fs.Add("y/a.bin", MatrixBytes(2));
  const FileList list = Collect({"x/*.bin", "y/*.bin"});
  EXPECT_EQ(Names(list), (std::vector<std::string>{"a.bin", "B.bin"}));
  EXPECT_EQ(list[0].matrix.IntraMatrix[0], 2);
  // Each load opens its file twice, in mask order: x/B.bin before y/a.bin, even though a.bin is
  // listed first.
  EXPECT_EQ(fs.opened, (std::vector<std::string>{"x/B.bin", "x/B.bin", "y/a.bin", "y/a.bin"}));
}

TEST_F(CollectFilesFromFakeDisk, FirstCollectedOfEqualNamesWins) {
  fs.Add("one/a.bin", MatrixBytes(1));
  fs.Add("two/A.BIN", MatrixBytes(2));
  fs.Add("two/c.bin", MatrixBytes(3));
  // The same files under both mask orders: the copy kept, and the letter case of its name, follow
  // whichever mask came first.
  for (const auto& [masks, kept] : std::vector<std::pair<std::vector<std::string>, int>>{
           {{"one/*", "two/*"}, 1}, {{"two/*", "one/*"}, 2}}) {
    const FileList list = Collect(masks);
    ASSERT_EQ(list.Count(), 2u);
    EXPECT_EQ(list[0].matrix.IntraMatrix[0], kept) << masks[0];
    EXPECT_EQ(list[0].name, kept == 1 ? "a.bin" : "A.BIN");
  }
}

TEST_F(CollectFilesFromFakeDisk, OneFileThroughTwoMasksIsLoadedTwiceAndListedOnce) {
  fs.Add("m.bin", MatrixBytes(1));
  const FileList list = Collect({"*.bin", "m.bin"});
  EXPECT_EQ(Names(list), std::vector<std::string>{"m.bin"});
  // The file is loaded through each of the two masks, at two opens per load, which makes 4.
  EXPECT_EQ(fs.opened.size(), 4u);
}

TEST_F(CollectFilesFromFakeDisk, MasksThatMatchNothingAndDirectoriesAreSkipped) {
  fs.Add("d/a.bin", MatrixBytes(1));
  fs.AddDirectory("d/sub.bin");
  fs.Add("d/sub.bin/inner.bin", MatrixBytes(2));
  // d/sub.bin matches the mask but is a directory, so it and the file inside it are skipped.
  // "nothing*", "d/" and "" match no file and raise no error.
  EXPECT_EQ(Names(Collect({"d/*.bin", "nothing*", "d/", ""})), std::vector<std::string>{"a.bin"});
}

TEST_F(CollectFilesFromFakeDisk, FirstBadFileInCollectionOrderEndsTheRun) {
  fs.Add("a/1.bin", MatrixBytes(1));
  fs.Add("a/2.bin", std::string(5, 'x'));
  fs.Add("b/0.bin", std::string(7, 'x'));
  try {
    Collect({"a/*", "b/*"});
    FAIL() << "collected";
  } catch (const EMatrixFileError& error) {
    // Status 3 marks a file of the wrong length; the message names a/2.bin, the first bad file in
    // mask order, not b/0.bin.
    EXPECT_EQ(error.status(), 3);
    EXPECT_NE(error.lines()[0].find("\"a/2.bin\""), std::string::npos) << error.lines()[0];
  }
}

TEST_F(CollectFilesFromFakeDisk, DuplicateNameIsStillValidated) {
  fs.Add("a/m.bin", MatrixBytes(1));
  // By name M.BIN duplicates m.bin, yet it is still loaded, so its 3 bytes fail the run.
  fs.Add("b/M.BIN", std::string(3, 'x'));
  EXPECT_THROW(Collect({"a/*", "b/*"}), EMatrixFileError);
}

TEST_F(CollectFilesFromFakeDisk, ThreeHundredMasksAndFilesAreAllKept) {
  std::vector<std::string> masks;
  for (int i = 0; i < 300; ++i) {
    const std::string name = "f" + std::to_string(1000 + i) + ".bin";
    fs.Add(name, MatrixBytes(static_cast<char>(i)));
    masks.push_back(name);
  }
  const FileList list = Collect(masks);
  ASSERT_EQ(list.Count(), 300u);
  EXPECT_EQ(list[299].name, "f1299.bin");
  // The fill is cast to char, so file i holds i mod 256: for file 299 that is 43.
  EXPECT_EQ(list[299].matrix.IntraMatrix[0], 299 % 256);
}

// Runs the real binary on files made in a temporary directory and compares
// standard output, standard error and the exit status byte for byte: the cases
// of every host (e2e-posix_test.cpp and e2e-win32_test.cpp have those of one).
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <regex>

#include <gtest/gtest.h>

#include "testing/end_to_end.h"
#include "testing/test_data.h"
#include "testing/three_files.h"

// Builds the tool description once, on first call, from the binary path and the wrapper words, and
// hands the same object to every later call. The wrapper is the list of words given in front of
// the binary when it runs.
const ToolUnderTest& TheToolUnderTest() {
  static const ToolUnderTest tool = [] {
    ToolUnderTest under_test{PELLANDO_BINARY, {}};
    // The wrapper comes as one string, its words separated by '|'.
    const std::string_view list = PELLANDO_WRAPPER;
    // Splits at each '|'. For "a|b": end is 1, so "a" is taken and start becomes 2. Then find
    // gives npos, clamped to 3, so "b" is taken and start becomes 4, which ends the loop. An empty
    // list gives no words. A trailing '|' adds no empty word, but a leading or doubled '|' does.
    for (std::size_t start = 0; start < list.size();) {
      const std::size_t end = std::min(list.find('|', start), list.size());
      under_test.wrapper.emplace_back(list.substr(start, end - start));
      start = end + 1;
    }
    return under_test;
  }();
  return tool;
}

namespace {

// The module name in the top-level report: the binary's file name.
const std::string kModule = std::filesystem::path(PELLANDO_BINARY).filename().string();

// With no masks the run fails with status 1, prints nothing on standard output and writes only the
// syntax line to standard error.
TEST_F(EndToEnd, NoArgumentsShowsTheSyntaxLine) { ExpectRun({}, 1, "", kSyntaxLine); }

// A mask in a directory that is not there counts as matching nothing, not as an error. The report
// is then an empty file list, its closing blank line and the tables with no rows, and the count is
// 0.
TEST_F(EndToEnd, MaskThatMatchesNothingGivesTheEmptyReport) {
  ExpectRun({"*.bin", "missing-dir/*"}, 0, std::string("\r\n") + kEmptyTables,
            ErrCountLine(0) + kErrFinishLine);
}

// A single file is listed but forms no pair, so each table has its title and heading but no rows.
TEST_F(EndToEnd, OneFileGivesTablesWithoutRows) {
  dir.Write("m.bin", FilledMatrixFile());
  ExpectRun({"m.bin"}, 0, std::string("[  1]\tm.bin\r\n\r\n") + kEmptyTables,
            ErrCountLine(1) + kErrFinishLine);
}

// The files are created out of name order and with mixed case, so the order of the expected report
// comes from the tool's listing and not from creation order.
TEST_F(EndToEnd, ThreeFileReport) {
  dir.Write("c.bin", ThreeFilesMatrix('\xff'));
  dir.Write("a.bin", ThreeFilesMatrix(0));
  dir.Write("B.bin", ThreeFilesMatrix(1));
  ExpectRun({"*.bin"}, 0, kThreeFilesReport, ErrCountLine(3) + kErrFinishLine);
}

// Two files with equal contents give one row with one column in each of the three tables, and
// every value is 1.00000. The mask "*" picks up both names.
TEST_F(EndToEnd, IdenticalFilesAreOneEverywhere) {
  dir.Write("x.bin", FilledMatrixFile(7, 9));
  dir.Write("y.bin", FilledMatrixFile(7, 9));
  const std::string table = ":\r\n\t[  2]\t\r\n[  1]\t1.00000\t\r\n";
  ExpectRun({"*"}, 0,
            "[  1]\tx.bin\r\n[  2]\ty.bin\r\n\r\nIntra matrix similarities" + table +
                "\r\nInter matrix similarities" + table + "\r\nOverall similarities" + table,
            ErrCountLine(2) + kErrFinishLine);
}

// Pairs whose value lies so near a boundary between two texts that the exact arithmetic
// decides it (found by search, see the data file): each shows the definition's text.
TEST_F(EndToEnd, ValuesNearABoundaryShowTheExactText) {
  // Each row holds two hex-encoded files, a table word and the exact shown text. Field 1 becomes
  // 1.bin, listed first as the row. Field 0 becomes 2.bin, the column. These are the roles the two
  // files had in the search that wrote the rows.
  for (const TsvRow& row : ReadTsv("report/testdata/pairs_near_boundaries.tsv")) {
    ASSERT_EQ(row.fields.size(), 4U);
    // Each pair gets a folder of its own, so the mask sees exactly those two files.
    const std::string folder = "line" + std::to_string(row.line);
    dir.Write(folder + "/1.bin", MatrixFileBytes(MatrixFileFromHex(row.fields[1])));
    dir.Write(folder + "/2.bin", MatrixFileBytes(MatrixFileFromHex(row.fields[0])));
    const RunResult result = Run({folder + "/*.bin"});
    ASSERT_EQ(result.status, 0) << result.err;
    // Any word other than "intra" or "inter" selects the overall table.
    const Table table = row.fields[2] == "intra"   ? Table::kIntra
                        : row.fields[2] == "inter" ? Table::kInter
                                                   : Table::kOverall;
    EXPECT_NE(result.out.find(std::string(TableTitle(table)) + "\r\n\t[  2]\t\r\n[  1]\t" +
                              row.fields[3] + "\t\r\n"),
              std::string::npos)
        << "line " << row.line << ": " << result.out;
  }
}

// a.bin and A.BIN differ only in case, so only the one collected first stays. Their contents tell
// which one it was. The all-zero file matches z.bin (1.00000) and the all-0xff file does not
// (0.00000). Either way two files are counted.
TEST_F(EndToEnd, FirstCollectedOfEqualNamesIsKeptWithItsContents) {
  dir.Write("one/a.bin", FilledMatrixFile(0, 0));
  dir.Write("two/A.BIN", FilledMatrixFile('\xff', '\xff'));
  dir.Write("ref/z.bin", FilledMatrixFile(0, 0));
  const struct {
    std::vector<std::string> masks;
    const char* first_line;
    const char* value;
  } cases[] = {
      {{"one/*", "two/*", "ref/*"}, "[  1]\ta.bin\r\n", "1.00000"},
      {{"two/*", "one/*", "ref/*"}, "[  1]\tA.BIN\r\n", "0.00000"},
  };
  for (const auto& c : cases) {
    const RunResult result = Run(c.masks);
    EXPECT_EQ(result.status, 0);
    EXPECT_TRUE(result.out.starts_with(std::string(c.first_line) + "[  2]\tz.bin\r\n\r\n"))
        << result.out;
    EXPECT_NE(result.out.find(std::string("[  1]\t") + c.value + "\t\r\n"), std::string::npos)
        << result.out;
    EXPECT_EQ(result.err, ErrCountLine(2) + kErrFinishLine);
  }
}

// The cases cover several rules. Hidden files match "*". "?" stands for exactly one character.
// Names are listed without case distinction (a, ab, B). A relative mask and an absolute one merge
// into a single name-ordered list. A file named twice is listed once. A directory, with or without
// a trailing slash, matches nothing.
TEST_F(EndToEnd, MasksSelectFilesByDirectoryAndWildcard) {
  for (const char* name :
       {"a.bin", "B.bin", "ab.bin", ".h.bin", "c.txt", "sub/s1.bin", "sub/s2.bin", "other/o.bin"})
    dir.Write(name, FilledMatrixFile());
  std::filesystem::create_directory(dir / "d.bin");  // a directory is never listed
  const struct {
    std::vector<std::string> masks;
    const char* listed;
  } cases[] = {
      {{"*.bin"}, "[  1]\t.h.bin\r\n[  2]\ta.bin\r\n[  3]\tab.bin\r\n[  4]\tB.bin\r\n"},
      {{"?.bin"}, "[  1]\ta.bin\r\n[  2]\tB.bin\r\n"},
      {{"a*"}, "[  1]\ta.bin\r\n[  2]\tab.bin\r\n"},
      {{"sub/*.bin", dir / "other/*"}, "[  1]\to.bin\r\n[  2]\ts1.bin\r\n[  3]\ts2.bin\r\n"},
      {{"./sub/s?.bin", "sub/s1.bin"}, "[  1]\ts1.bin\r\n[  2]\ts2.bin\r\n"},
      {{"c.txt", "d.bin", "sub/", "sub"}, "[  1]\tc.txt\r\n"},
  };
  for (const auto& c : cases) {
    const RunResult result = Run(c.masks);
    EXPECT_EQ(result.status, 0) << c.masks[0];
    // Only the file list and its closing blank line are compared, not the tables.
    EXPECT_TRUE(result.out.starts_with(std::string(c.listed) + "\r\n")) << result.out;
  }
}

// A name without wildcards is looked up rather than searched for; the run must not tell the
// difference: the names given one per argument give the report that one mask gives, whatever
// else is named (a directory, a name that differs only in case, one that is not there).
TEST_F(EndToEnd, NamesGivenOneByOneFindWhatTheMaskFinds) {
  const char* const files[] = {"a.bin", "B.bin", "[x].bin", "a b.bin", ".h.bin", "c"};
  std::vector<std::string> names;
  for (std::size_t i = 0; i < std::size(files); ++i) {
    dir.Write(std::string("in/") + files[i], FilledMatrixFile(static_cast<char>(3 * i), 'i'));
    names.push_back(std::string("in/") + files[i]);
  }
  std::filesystem::create_directory(dir / "in/d.bin");
  // None of these extra arguments names a matrix file: a directory, a case variant, a missing
  // name, a prefix, and the directory itself. They must add nothing to the run.
  for (const char* other : {"in/d.bin", "in/A.BIN", "in/missing.bin", "in/[x]", "in/a", "in/."})
    names.push_back(other);
  const RunResult mask = Run({"in/*"});
  ASSERT_EQ(mask.status, 0) << mask.err;
  // Six files were written, so a count of 6 shows that the mask found each of them and nothing
  // else.
  EXPECT_EQ(mask.err, ErrCountLine(6) + kErrFinishLine);
  ExpectSameRun(mask, Run(names));
  // Reversing the argument order must not change the report.
  std::reverse(names.begin(), names.end());
  ExpectSameRun(mask, Run(names));

  // A bad file among them ends both runs alike.
  dir.Write("in/short.bin", "x");
  names.push_back("in/short.bin");
  const RunResult bad = Run({"in/*"});
  EXPECT_EQ(bad.status, 3);
  ExpectSameRun(bad, Run(names));
}

TEST_F(EndToEnd, WrongLengthEndsTheRunWithStatus3) {
  // The lengths 0, 127 and 129 lie on and around the required 128. Standard output stays empty, so
  // the error ends the run before any report is written.
  for (std::size_t size : {0, 127, 129}) {
    dir.Write("a.bin", FilledMatrixFile());
    dir.Write("m.bin", std::string(size, 'x'));
    ExpectRun({"*.bin"}, 3, "",
              "ERROR: File \"m.bin\" is not a matrix file (must be 128 bytes=!\r\n");
  }
}

// The path in the message keeps the mask's directory part, including its space and the UTF-8 bytes
// of the name, exactly as they were collected.
TEST_F(EndToEnd, MessageNamesThePathAsCollected) {
  dir.Write("sub dir/\xc3\xbc.bin", "short");
  ExpectRun({"sub dir/*"}, 3, "",
            "ERROR: File \"sub dir/\xc3\xbc.bin\" is not a matrix file (must be 128 bytes=!\r\n");
}

TEST_F(EndToEnd, ThreeHundredArgumentsAndFiles) {
  std::vector<std::string> masks;
  for (int i = 1; i <= 300; ++i) {
    char name[16];
    // Zero-padding the numbers makes name order equal to number order, so file 42 gets tag [ 42].
    std::snprintf(name, sizeof name, "f%03d.bin", i);
    dir.Write(name, FilledMatrixFile(static_cast<char>(i)));
    masks.push_back(name);
  }
  const RunResult result = Run(masks);
  ASSERT_EQ(result.status, 0);
  EXPECT_EQ(result.err, ErrCountLine(300) + kErrFinishLine);
  EXPECT_NE(result.out.find("\r\n[ 42]\tf042.bin\r\n"), std::string::npos);
  EXPECT_NE(result.out.find("\r\n[300]\tf300.bin\r\n\r\n"), std::string::npos);
  // The last row of the first table: file 299's tag, 299 TABs and one value.
  const std::string last_row = "\r\n[299]" + std::string(299, '\t');
  const std::size_t at = result.out.find(last_row);
  ASSERT_NE(at, std::string::npos);
  // The 20 bytes after the last row are a seven-character value, a TAB, two line ends and the
  // first 8 characters of the next title: 7+1+4+8 = 20.
  const std::string rest = result.out.substr(at + last_row.size(), 20);
  EXPECT_TRUE(std::regex_match(rest, std::regex("[01]\\.[0-9]{5}\t\r\n\r\nInter ma"))) << rest;
}

// Writing to /dev/full fails for lack of space, and the run ends with status 1. The count line
// still comes first on standard error, followed by the top-level exception text with its address
// masked.
TEST_F(EndToEnd, FullDiskEndsWithTheTopLevelReport) {
  dir.Write("a.bin", FilledMatrixFile());
  dir.Write("b.bin", FilledMatrixFile());
  RunOptions full;
  full.stdout_path = "/dev/full";
  const RunResult result = Run({"*.bin"}, full);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(MaskAddress(result.err), ErrCountLine(2) + "Exception EInOutError in Modul " + kModule +
                                         " bei XXXXXXXX.\r\nZu wenig Speicherplatz.\r\n\r\n");
}

// A pipe whose reader has gone and a closed standard output each fail the run with status 1. Each
// case must end with its own error message.
TEST_F(EndToEnd, BrokenOrClosedOutputIsAFailure) {
  dir.Write("a.bin", FilledMatrixFile());
  RunOptions broken;
  broken.broken_pipe = true;
  RunOptions closed;
  closed.close_stdout = true;
  for (const auto& [options, message] :
       {std::pair{broken, "E/A-Fehler 109."}, std::pair{closed, "E/A-Fehler 6."}}) {
    const RunResult result = Run({"a.bin"}, options);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(MaskAddress(result.err), ErrCountLine(1) + "Exception EInOutError in Modul " +
                                           kModule + " bei XXXXXXXX.\r\n" + message + "\r\n\r\n");
  }
}

}  // namespace

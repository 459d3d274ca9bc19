// End-to-end cases that only a POSIX host has: FIFOs, symbolic links,
// permission bits, the locale from LC_ALL, a terminal.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "testing/end_to_end.h"

namespace {

// Derives from the shared EndToEnd fixture only to give these cases their own suite name.
class EndToEndPosix : public EndToEnd {};

TEST_F(EndToEndPosix, FifoIsRejectedWithoutWaiting) {
  // Opening a FIFO for reading blocks until a writer appears, yet the run must end with status 3
  // and the size message.
  ASSERT_EQ(::mkfifo((dir / "pipe.bin").c_str(), 0644), 0);
  ExpectRun({"pipe.bin"}, 3, "",
            "ERROR: File \"pipe.bin\" is not a matrix file (must be 128 bytes=!\r\n");
}

TEST_F(EndToEndPosix, DanglingLinkIsNotFound) {
  ASSERT_EQ(::symlink("gone", (dir / "link.bin").c_str()), 0);
  // The link matches the mask by name, but opening it fails as not found, giving status 4.
  ExpectRun({"*.bin"}, 4, "",
            "ERROR: Could not read file \"link.bin\"!\r\nDatei nicht gefunden\r\n");
}

TEST_F(EndToEndPosix, PermissionsHoldForAnUnprivilegedUser) {
  ::chmod(dir.Write("ro.bin", FilledMatrixFile()).c_str(), 0444);
  // Modes only bind a reader who is not root, so both runs go through RunAsNobody.
  const RunResult readable = RunAsNobody({"ro.bin"});
  EXPECT_EQ(readable.status, 0) << readable.err;
  EXPECT_TRUE(readable.out.starts_with("[  1]\tro.bin\r\n")) << readable.out;

  ::chmod(dir.Write("secret.bin", FilledMatrixFile()).c_str(), 0);
  // With the mode-0 file among the matches, the whole run fails with status 4 and no standard
  // output, even though ro.bin is readable.
  const RunResult denied = RunAsNobody({"*.bin"});
  EXPECT_EQ(denied.status, 4);
  EXPECT_EQ(denied.out, "");
  EXPECT_EQ(denied.err,
            "ERROR: Could not read file \"secret.bin\"!\r\nDateizugriff verweigert\r\n");
}

TEST_F(EndToEndPosix, NamedFilesAreFoundInADirectoryThatCannotBeListed) {
  // The unprivileged user may pass through "locked" but not list it.
  dir.Write("locked/a.bin", FilledMatrixFile());
  dir.Write("locked/short.bin", "x");
  ::chmod(dir.Write("locked/secret.bin", FilledMatrixFile()).c_str(), 0600);
  std::filesystem::create_directory(dir / "locked/sub.bin");
  ASSERT_EQ(::symlink("gone", (dir / "locked/link.bin").c_str()), 0);
  ::chmod((dir / "locked").c_str(), 0711);
  // The report when nothing matched: a blank line, then kEmptyTables.
  const std::string empty = std::string("\r\n") + kEmptyTables;
  const struct {
    std::vector<std::string> masks;
    int status;
    std::string out;
    std::string err;
  } cases[] = {
      {{"locked/a.bin"},
       0,
       "[  1]\ta.bin\r\n\r\n" + std::string(kEmptyTables),
       ErrCountLine(1) + kErrFinishLine},
      // Wildcards need a listing; a directory, a name that is not there or no
      // name at all match nothing.
      {{"locked/*.bin", "locked/?.bin", "locked/*", "locked/sub.bin", "locked/missing.bin",
        "locked/A.BIN", "locked/"},
       0,
       empty,
       ErrCountLine(0) + kErrFinishLine},
      {{"locked/short.bin"},
       3,
       "",
       "ERROR: File \"locked/short.bin\" is not a matrix file (must be 128 bytes=!\r\n"},
      {{"locked/secret.bin"},
       4,
       "",
       "ERROR: Could not read file \"locked/secret.bin\"!\r\nDateizugriff verweigert\r\n"},
      {{"locked/link.bin"},
       4,
       "",
       "ERROR: Could not read file \"locked/link.bin\"!\r\nDatei nicht gefunden\r\n"},
  };
  // Mode 0711 lets the unprivileged user open named entries but not list them, so each named file
  // meets its own fate while every wildcard matches nothing and the run succeeds.
  for (const auto& c : cases) {
    const RunResult result = RunAsNobody(c.masks);
    EXPECT_EQ(result.status, c.status) << c.masks[0];
    EXPECT_EQ(result.out, c.out) << c.masks[0];
    EXPECT_EQ(result.err, c.err) << c.masks[0];
  }
}

// Names given one per argument against the mask that finds the same entries, among links and
// in a directory that an unprivileged user may list but not pass through.
TEST_F(EndToEndPosix, NamesGivenOneByOneFindWhatTheMaskFindsAmongLinks) {
  dir.Write("links/a.bin", FilledMatrixFile(1, 2));
  dir.Write("links/sub/s.bin", FilledMatrixFile(3, 4));
  // A link to a file and a link to a directory must come out the same whether they are found by
  // the mask or given by name.
  ASSERT_EQ(::symlink("a.bin", (dir / "links/to-file.bin").c_str()), 0);
  ASSERT_EQ(::symlink("sub", (dir / "links/to-dir.bin").c_str()), 0);
  dir.Write("loop/a.bin", FilledMatrixFile());
  // A link to itself cannot be resolved, so opening it fails and both runs end with status 4.
  ASSERT_EQ(::symlink("to-self.bin", (dir / "loop/to-self.bin").c_str()), 0);
  dir.Write("dangling/a.bin", FilledMatrixFile());
  ASSERT_EQ(::symlink("gone", (dir / "dangling/link.bin").c_str()), 0);
  // Listed but not passed through: the name is found, the file cannot be opened.
  dir.Write("unsearchable/a.bin", FilledMatrixFile());
  ::chmod((dir / "unsearchable").c_str(), 0744);
  const struct {
    std::string mask;
    std::vector<std::string> names;
    int status;
  } cases[] = {
      {"links/*", {"links/a.bin", "links/to-file.bin", "links/to-dir.bin", "links/sub"}, 0},
      {"loop/*", {"loop/a.bin", "loop/to-self.bin"}, 4},
      {"dangling/*", {"dangling/a.bin", "dangling/link.bin"}, 4},
      {"unsearchable/*", {"unsearchable/a.bin", "unsearchable/b.bin"}, 4},
  };
  // Each case checks the mask run's status, then ExpectSameRun compares that run with a run over
  // the names listed for the case.
  for (const auto& c : cases) {
    const RunResult mask = RunAsNobody({c.mask});
    EXPECT_EQ(mask.status, c.status) << c.mask << "\n" << mask.err;
    ExpectSameRun(mask, RunAsNobody(c.names));
  }
}

TEST_F(EndToEndPosix, NamesAreFoldedUnderTheUsersLocale) {
  dir.Write("x/\xc3\xbc.bin", FilledMatrixFile());  // ü
  dir.Write("y/\xc3\x9c.bin", FilledMatrixFile());  // Ü
  RunOptions utf8;
  utf8.locale = "C.UTF-8";
  // Under C.UTF-8 the two names fold to one, so only the name from x/ is listed. Under C they stay
  // distinct and are listed in byte order, the upper-case one first.
  EXPECT_TRUE(Run({"x/*", "y/*"}, utf8).out.starts_with("[  1]\t\xc3\xbc.bin\r\n\r\n"));
  EXPECT_TRUE(
      Run({"x/*", "y/*"}).out.starts_with("[  1]\t\xc3\x9c.bin\r\n[  2]\t\xc3\xbc.bin\r\n"));
}

TEST_F(EndToEndPosix, QuestionMarkMatchesOneCharacterOfTheLocale) {
  // ü has two bytes in UTF-8, € three; \xff is no UTF-8 and counts as one.
  for (const char* name : {"a.bin", "ab.bin", "\xc3\xbc.bin", "\xe2\x82\xac.bin", "\xff.bin"})
    dir.Write(name, FilledMatrixFile());
  const struct {
    const char* locale;
    const char* mask;
    const char* listed;
  } cases[] = {
      {"C.UTF-8", "?.bin",
       "[  1]\ta.bin\r\n[  2]\t\xc3\xbc.bin\r\n[  3]\t\xe2\x82\xac.bin\r\n[  4]\t\xff.bin\r\n"},
      {"C.UTF-8", "??.bin", "[  1]\tab.bin\r\n"},
      {"C.UTF-8", "???.bin", ""},
      {"C", "?.bin", "[  1]\ta.bin\r\n[  2]\t\xff.bin\r\n"},
      {"C", "??.bin", "[  1]\tab.bin\r\n[  2]\t\xc3\xbc.bin\r\n"},
      {"C", "???.bin", "[  1]\t\xe2\x82\xac.bin\r\n"},
  };
  for (const auto& c : cases) {
    RunOptions options;
    options.locale = c.locale;
    const RunResult result = Run({c.mask}, options);
    EXPECT_EQ(result.status, 0) << c.locale << " " << c.mask;
    // The extra "\r\n" after the list pins its end, so no further name may follow.
    EXPECT_TRUE(result.out.starts_with(std::string(c.listed) + "\r\n"))
        << c.locale << " " << c.mask << "\n"
        << result.out;
  }
}

TEST_F(EndToEndPosix, OnATerminalTheCountLineComesBeforeTheFirstTable) {
  dir.Write("a.bin", FilledMatrixFile());
  RunOptions terminal;
  terminal.terminal = true;
  // Both streams share one terminal, so the expected `out` interleaves ErrCountLine and
  // kErrFinishLine with the report, and `err` stays empty.
  ExpectRun({"a.bin"}, 0, "[  1]\ta.bin\r\n\r\n" + ErrCountLine(1) + kEmptyTables + kErrFinishLine,
            "", terminal);
}

}  // namespace

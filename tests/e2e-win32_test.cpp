// End-to-end cases of the Windows build, run under wine: the host's own
// wildcard matching, its path forms and its file sharing.
#include <sys/stat.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "testing/end_to_end.h"

namespace {

class EndToEndWindows : public EndToEnd {};

TEST_F(EndToEndWindows, MasksMatchIgnoringCase) {
  for (const char* name : {"a.bin", "B.BIN", "c.Bin", "d.txt"}) dir.Write(name, FilledMatrixFile());
  ::chmod(dir.Write("ro.bin", FilledMatrixFile()).c_str(), 0444);  // read-only files are listed too
  const struct {
    std::vector<std::string> masks;
    const char* listed;
  } cases[] = {
      {{"*.BIN"}, "[  1]\ta.bin\r\n[  2]\tB.BIN\r\n[  3]\tc.Bin\r\n[  4]\tro.bin\r\n"},
      {{"A.BIN", "D.*"}, "[  1]\ta.bin\r\n[  2]\td.txt\r\n"},
      {{"?.b?N"}, "[  1]\ta.bin\r\n[  2]\tB.BIN\r\n[  3]\tc.Bin\r\n"},
  };
  // "?.b?N" leaves out ro.bin because '?' is a single character, and "D.*" reaches d.txt, which no
  // .bin mask lists.
  for (const auto& c : cases) {
    const RunResult result = Run(c.masks);
    EXPECT_EQ(result.status, 0) << c.masks[0];
    EXPECT_TRUE(result.out.starts_with(std::string(c.listed) + "\r\n")) << result.out;
  }
}

TEST_F(EndToEndWindows, DirectoryPartEndsInABackslashOrADriveColon) {
  dir.Write("sub/s1.bin", FilledMatrixFile());
  dir.Write("sub/s2.bin", FilledMatrixFile());
  dir.Write("m.bin", FilledMatrixFile());
  // A drive-letter form of the directory, with every separator turned into a backslash by the next
  // line.
  std::string absolute = "Z:" + dir / "sub\\*";
  std::replace(absolute.begin(), absolute.end(), '/', '\\');
  const struct {
    std::vector<std::string> masks;
    const char* listed;
  } cases[] = {
      {{"sub\\*.bin"}, "[  1]\ts1.bin\r\n[  2]\ts2.bin\r\n"},
      {{".\\sub/s1.bin", "z:*.bin"}, "[  1]\tm.bin\r\n[  2]\ts1.bin\r\n"},
      {{absolute}, "[  1]\ts1.bin\r\n[  2]\ts2.bin\r\n"},
  };
  // In ".\\sub/s1.bin" both separators are accepted, and "z:*.bin" matches in the current
  // directory because its directory part is only the drive.
  for (const auto& c : cases) {
    const RunResult result = Run(c.masks);
    EXPECT_EQ(result.status, 0) << c.masks[0];
    EXPECT_TRUE(result.out.starts_with(std::string(c.listed) + "\r\n")) << result.out;
  }
  // The path in a message is the directory part as given, then the name.
  dir.Write("sub/short.bin", "x");
  // "sh*" matches only short.bin, whose single byte makes the run fail with status 3.
  ExpectRun({"sub\\sh*"}, 3, "",
            "ERROR: File \"sub\\short.bin\" is not a matrix file (must be 128 bytes=!\r\n");
  // A drive-only mask that matches nothing still succeeds and prints the empty report.
  ExpectRun({"Z:nothing*"}, 0, std::string("\r\n") + kEmptyTables,
            ErrCountLine(0) + kErrFinishLine);
}

TEST_F(EndToEndWindows, FileHeldOpenWithoutSharingIsError32) {
  dir.Write("a.bin", FilledMatrixFile());
  const std::string held = dir.Write("b.bin", FilledMatrixFile());
  // The holder runs under the tool's own wrapper, and the test waits for its "held" line, so the
  // tool starts only after the file is open.
  std::vector<std::string> command = TheToolUnderTest().wrapper;
  command.push_back(PELLANDO_HOLDER);
  command.push_back(held);
  BackgroundRun holder(command);
  ASSERT_EQ(holder.ReadLine(60), "held");
  // `holder` lives to the end of the test, so b.bin stays held while the tool runs.
  ExpectRun({"*.bin"}, 4, "", "ERROR: Could not read file \"b.bin\"!\r\nE/A-Fehler 32\r\n");
}

}  // namespace

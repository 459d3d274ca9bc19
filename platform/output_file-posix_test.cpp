/*
 * Checks OutputFile on POSIX. A write through a symbolic link replaces the file the link names and
 * leaves the link, its 0640 mode and no temporary file behind. Device files are written as they
 * are, so a device that refuses bytes fails at Commit.
 */
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "platform/output_file.h"
#include "testing/temp_dir.h"

namespace fs = std::filesystem;

namespace {

TEST(OutputFile, KeepsPermissionsAndLinks) {
  const TempDir folder;
  folder.Write("real.svg", "old");
  ::chmod((folder / "real.svg").c_str(), 0640);
  fs::create_symlink("real.svg", folder / "link.svg");
  OutputFile out(folder / "link.svg");
  out.Write("new");
  out.Commit();
  EXPECT_TRUE(fs::is_symlink(folder / "link.svg"));
  EXPECT_EQ(folder.Read("real.svg"), "new");
  struct stat status;
  ASSERT_EQ(::stat((folder / "real.svg").c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0640u);
  EXPECT_EQ(folder.Names(), (std::vector<std::string>{"link.svg", "real.svg"}));
}

TEST(OutputFile, DevicesAreWrittenAsTheyAre) {
  OutputFile null("/dev/null");
  null.Write("bytes");
  null.Commit();
  OutputFile full("/dev/full");
  full.Write("bytes");
  // The five bytes only sit in the buffer until Commit flushes them, and writes to /dev/full fail.
  EXPECT_THROW(full.Commit(), OutputError);
}

}  // namespace

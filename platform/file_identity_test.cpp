/*
 * Checks that IdentityOfPath gives one identity to every name that reaches a file, such as a hard
 * link or a path through a subdirectory and back, and that SameFile rejects other files,
 * directories and missing names.
 */
#include "platform/file_identity.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "testing/temp_dir.h"

namespace fs = std::filesystem;

TEST(FileIdentity, NamesOfOneFileAreOneFileAndNothingElseIs) {
  const TempDir dir;
  dir.Write("a.txt", "a");
  dir.Write("b.txt", "a");
  // A second name for a.txt's own file, not a copy, so its identity must match.
  fs::create_hard_link(dir / "a.txt", dir / "hard.txt");
  fs::create_directory(dir / "sub");
  const FileIdentity a = IdentityOfPath(dir / "a.txt");
  EXPECT_TRUE(a.SameFile(IdentityOfPath(dir / "a.txt")));
  EXPECT_TRUE(a.SameFile(IdentityOfPath(dir / "hard.txt")));
  EXPECT_TRUE(a.SameFile(IdentityOfPath(dir / "sub/../a.txt")));
  EXPECT_FALSE(a.SameFile(IdentityOfPath(dir / "b.txt")));
  // What is no regular file is never the same file, not even as itself.
  for (const char* name : {"sub", "missing.txt"}) {
    const FileIdentity other = IdentityOfPath(dir / name);
    EXPECT_FALSE(other.SameFile(other)) << name;
    EXPECT_FALSE(a.SameFile(other)) << name;
  }
}

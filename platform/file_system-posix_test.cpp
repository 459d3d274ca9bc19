/*
 * Tests the POSIX FileSystem: how MaskDirectory splits a mask, which entries FindFiles reports for
 * wildcard and plain names, whether a plain-name lookup agrees with a full listing, and which
 * error codes OpenRead, Read and FindFiles carry, including when no descriptor is free.
 */
#include "platform/file_system.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include <gtest/gtest.h>

#include "platform/io_error.h"
#include "testing/io_errors.h"
#include "testing/temp_dir.h"

TEST(MaskDirectory, IsEverythingUpToTheLastSlash) {
  const struct {
    const char* mask;
    const char* directory;
  } cases[] = {
      {"*.bin", ""}, {"d/*.bin", "d/"}, {"/abs/x/y?", "/abs/x/"}, {"a/b/", "a/b/"},
      {"", ""},      {"..", ""},        {"c:\\x.bin", ""},  // backslash and colon are ordinary on
                                                            // POSIX
  };
  for (const auto& c : cases) EXPECT_EQ(MaskDirectory(c.mask), c.directory) << c.mask;
}

TEST(HostFileSystem, FindsMatchingEntriesButNoDirectories) {
  TempDir dir;
  for (const char* name : {"b.bin", "a.bin", ".h.bin", "B.bin", "c.txt", "x.bin.bak"})
    dir.Write(name, "data");
  dir.Write("sub.bin/inner.bin", "data");
  ASSERT_EQ(::symlink("sub.bin", (dir / "link-to-dir.bin").c_str()), 0);
  ASSERT_EQ(::symlink("missing", (dir / "dangling.bin").c_str()), 0);
  ASSERT_EQ(::mkfifo((dir / "fifo.bin").c_str(), 0644), 0);

  // Byte order puts '.' and uppercase before lowercase. The dotfile, the dangling link and the
  // FIFO are listed; sub.bin, link-to-dir.bin, c.txt and x.bin.bak are not.
  EXPECT_EQ(
      HostFileSystem().FindFiles(dir / "*.bin"),
      (std::vector<std::string>{".h.bin", "B.bin", "a.bin", "b.bin", "dangling.bin", "fifo.bin"}));
  // ? takes exactly one character, so .h.bin and the longer names drop out.
  EXPECT_EQ(HostFileSystem().FindFiles(dir / "?.bin"),
            (std::vector<std::string>{"B.bin", "a.bin", "b.bin"}));
  // A plain name that names a directory is looked up and dropped, so nothing is found.
  EXPECT_EQ(HostFileSystem().FindFiles(dir / "sub.bin"), std::vector<std::string>{});
  EXPECT_EQ(HostFileSystem().FindFiles(dir / "no-such-dir/*"), std::vector<std::string>{});
  // An empty last component is not a plain name, so the directory is listed and matched against
  // it, and the test expects no match.
  EXPECT_EQ(HostFileSystem().FindFiles(dir / ""), std::vector<std::string>{});
}

// A name without wildcards is looked up, not listed: it must find what listing and matching
// find, entry by entry.
TEST(HostFileSystem, NameWithoutWildcardsFindsWhatTheListingFinds) {
  TempDir dir;
  for (const char* name : {"a.bin", "B.bin", ".h", "[x] y.bin", "\xff.bin"})
    dir.Write(name, "data");
  dir.Write("sub.bin/inner.bin", "data");
  ASSERT_EQ(::symlink("a.bin", (dir / "to-file.bin").c_str()), 0);
  ASSERT_EQ(::symlink("sub.bin", (dir / "to-dir.bin").c_str()), 0);
  ASSERT_EQ(::symlink("missing", (dir / "dangling.bin").c_str()), 0);
  ASSERT_EQ(::symlink("loop.bin", (dir / "loop.bin").c_str()), 0);
  ASSERT_EQ(::mkfifo((dir / "fifo.bin").c_str(), 0644), 0);
  const std::vector<std::string> listed = HostFileSystem().FindFiles(dir / "*");
  // Nine: the five files, to-file.bin, dangling.bin, loop.bin and fifo.bin. sub.bin and to-dir.bin
  // lead to a directory and are left out.
  ASSERT_EQ(listed.size(), 9U);
  // The names cover listed entries, entries that lead to directories, case and trailing-space
  // variants, absent names, the dot entries and an overlong name. Each plain lookup must agree
  // with the listing.
  std::vector<std::string> names = {
      "a.bin",        "B.bin",    ".h",       "[x] y.bin", "\xff.bin",   "to-file.bin",
      "dangling.bin", "loop.bin", "fifo.bin", "sub.bin",   "to-dir.bin", "A.BIN",
      "b.bin",        "a.bin ",   "missing",  ".",         ".."};
  names.push_back(std::string(300, 'n'));  // longer than a name may be
  for (const std::string& name : names) {
    const std::vector<std::string> expected =
        std::find(listed.begin(), listed.end(), name) != listed.end()
            ? std::vector<std::string>{name}
            : std::vector<std::string>{};
    EXPECT_EQ(HostFileSystem().FindFiles(dir / name), expected) << name;
  }
  // A directory part that is not there or is a file holds nothing.
  EXPECT_EQ(HostFileSystem().FindFiles(dir / "none/a.bin"), std::vector<std::string>{});
  // Here the directory part is a regular file, so opening it as a directory fails and nothing
  // matches.
  EXPECT_EQ(HostFileSystem().FindFiles(dir / "a.bin/a.bin"), std::vector<std::string>{});
}

TEST(HostFileSystem, OpenFailuresCarryTheirCodes) {
  TempDir dir;
  const std::string file = dir.Write("f", "x");
  ASSERT_EQ(::symlink("missing", (dir / "dangling").c_str()), 0);
  EXPECT_EQ(ErrorCodeOf([&] { HostFileSystem().OpenRead(dir / "none"); }), kFileNotFound);
  // open follows the link, so a link to nothing reports its missing target.
  EXPECT_EQ(ErrorCodeOf([&] { HostFileSystem().OpenRead(dir / "dangling"); }), kFileNotFound);
  // A regular file used as a directory is expected as kPathNotFound, as is the 5000-character name
  // below.
  EXPECT_EQ(ErrorCodeOf([&] { HostFileSystem().OpenRead(file + "/x"); }), kPathNotFound);
  EXPECT_EQ(ErrorCodeOf([&] { HostFileSystem().OpenRead(dir / std::string(5000, 'n')); }),
            kPathNotFound);
  uint8_t byte;
  EXPECT_EQ(ErrorCodeOf([&] {
              // A directory opens for reading on POSIX. Only the read fails, with EISDIR, and that
              // is expected as kAccessDenied.
              HostFileSystem().OpenRead(dir.path())->Read({&byte, 1});
            }),
            kAccessDenied);
}

TEST(HostFileSystem, FifoOpensWithoutWaiting) {
  TempDir dir;
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0644), 0);
  auto file = HostFileSystem().OpenRead(dir / "fifo");  // would block without a writer
  // A FIFO's fstat size is 0, as PosixFile::Size notes.
  EXPECT_EQ(file->Size(), 0u);
  file->Close();
}

TEST(HostFileSystem, WithoutAFreeDescriptorSearchAndOpenFail) {
  TempDir dir;
  const std::string file = dir.Write("m.bin", "data");
  rlimit saved;
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
  // dup returns the lowest free descriptor. Closing it again and setting the limit to that number
  // leaves no descriptor to be had.
  const int lowest_free = ::dup(0);
  ASSERT_GE(lowest_free, 0);
  ::close(lowest_free);
  rlimit none = saved;
  none.rlim_cur = static_cast<rlim_t>(lowest_free);  // no further descriptor can be had
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &none), 0);
  // Not an empty directory: the search did not happen.
  const int search = ErrorCodeOf([&] { HostFileSystem().FindFiles(dir / "*.bin"); });
  // The plain-name path also needs a descriptor for the directory, so it fails at that open,
  // before any lookup.
  const int lookup = ErrorCodeOf([&] { HostFileSystem().FindFiles(dir / "m.bin"); });
  const int open = ErrorCodeOf([&] { HostFileSystem().OpenRead(file); });
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &saved), 0);
  EXPECT_EQ(search, kTooManyOpenFiles);
  EXPECT_EQ(lookup, kTooManyOpenFiles);  // as a listing would have
  EXPECT_EQ(open, kTooManyOpenFiles);
  // With the limit restored, the same search succeeds, so the earlier failures came from the
  // limit.
  EXPECT_EQ(HostFileSystem().FindFiles(dir / "*.bin"), std::vector<std::string>{"m.bin"});
}

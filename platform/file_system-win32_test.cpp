/*
 * Tests the Windows FileSystem: where MaskDirectory ends at separators and drive colons, which
 * entries FindFiles reports by attribute and case, and whether OpenRead passes system error codes
 * through and opens files that others hold open with shared access.
 */
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include <gtest/gtest.h>

#include "platform/file_system.h"
#include "platform/io_error.h"
#include "testing/io_errors.h"
#include "testing/temp_dir.h"

namespace {

// Writes `bytes` to `name` in `dir` and gives it `attributes`; returns its path.
std::string WriteWithAttributes(const TempDir& dir, const std::string& name,
                                const std::string& bytes, DWORD attributes) {
  const std::string path = dir.Write(name, bytes);
  ::SetFileAttributesA(path.c_str(), attributes);
  return path;
}

}  // namespace

TEST(MaskDirectoryWin32, EndsAtTheLastSeparatorOrADriveColon) {
  const struct {
    const char* mask;
    const char* directory;
  } cases[] = {
      {"*.bin", ""},
      {"d\\*.bin", "d\\"},
      {"d/*.bin", "d/"},
      {"a\\b/c?", "a\\b/"},
      {"c:*.bin", "c:"},
      {"Z:\\x\\y.bin", "Z:\\x\\"},
      {"\\\\srv\\s\\*", "\\\\srv\\s\\"},
      {"", ""},
      {"1:x", ""},
  };
  // "1:x" yields no directory part, because a digit is no drive letter, while "c:" alone counts as
  // one; forward and back slashes both end one.
  for (const auto& c : cases) EXPECT_EQ(MaskDirectory(c.mask), c.directory) << c.mask;
}

TEST(HostFileSystemWin32, ReportsHiddenAndReadOnlyFilesButNoSystemFilesOrDirectories) {
  TempDir dir;
  dir.Write("a.bin", "x");
  dir.Write("B.BIN", "x");
  WriteWithAttributes(dir, "hidden.bin", "x", FILE_ATTRIBUTE_HIDDEN);
  WriteWithAttributes(dir, "ro.bin", "x", FILE_ATTRIBUTE_READONLY);
  WriteWithAttributes(dir, "sys.bin", "x", FILE_ATTRIBUTE_SYSTEM);
  dir.Write("c.txt", "x");
  ASSERT_TRUE(::CreateDirectoryA((dir / "d.bin").c_str(), nullptr));
  // The system file and the directory d.bin are left out, while the hidden and read-only files
  // stay; uppercase B.BIN sorts first in byte order.
  const std::vector<std::string> expected = {"B.BIN", "a.bin", "hidden.bin", "ro.bin"};
  EXPECT_EQ(HostFileSystem().FindFiles(dir / "*.bin"), expected);
  // Matching is case-insensitive here, so *.BIN finds the same names.
  EXPECT_EQ(HostFileSystem().FindFiles(dir / "*.BIN"), expected);
  // A forward slash joins the directory here, and ? takes one character, which keeps only B.BIN
  // and a.bin.
  EXPECT_EQ(HostFileSystem().FindFiles(dir.path() + "/?.bin"),
            (std::vector<std::string>{"B.BIN", "a.bin"}));
  EXPECT_EQ(HostFileSystem().FindFiles(dir / "d.bin"), std::vector<std::string>{});
  EXPECT_EQ(HostFileSystem().FindFiles(dir / "none\\*"), std::vector<std::string>{});
  EXPECT_EQ(HostFileSystem().FindFiles(dir / ""), std::vector<std::string>{});
}

TEST(HostFileSystemWin32, SystemErrorCodesPassUnchanged) {
  TempDir dir;
  const std::string path = dir.Write("f.bin", "x");
  EXPECT_EQ(ErrorCodeOf([&] { HostFileSystem().OpenRead(dir / "none"); }), kFileNotFound);
  EXPECT_EQ(ErrorCodeOf([&] { HostFileSystem().OpenRead(dir / "none\\f.bin"); }), kPathNotFound);
  // Opening a directory itself is refused with access denied.
  EXPECT_EQ(ErrorCodeOf([&] { HostFileSystem().OpenRead(dir.path()); }), kAccessDenied);

  const HANDLE unshared =
      ::CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(unshared, INVALID_HANDLE_VALUE);
  // A handle opened with no sharing makes OpenRead fail with a sharing violation.
  EXPECT_EQ(ErrorCodeOf([&] { HostFileSystem().OpenRead(path); }), kSharingViolation);
  ::CloseHandle(unshared);

  // Others may read and write the file while it is open.
  const HANDLE writer =
      ::CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                    OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(writer, INVALID_HANDLE_VALUE);
  // An error code of 0 means nothing was thrown: OpenRead shares writing, so an open writer does
  // not stop it.
  EXPECT_EQ(ErrorCodeOf([&] { HostFileSystem().OpenRead(path)->Close(); }), 0);
  ::CloseHandle(writer);
}

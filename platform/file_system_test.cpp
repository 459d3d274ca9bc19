/*
 * Checks, on every host, that OpenRead works on a read-only file, reports its size, fills a
 * buffer, and turns a read past the end into kReadBeyondEnd.
 */
#include "platform/file_system.h"

#include <cstdint>
#include <filesystem>

#include <gtest/gtest.h>

#include "platform/io_error.h"
#include "testing/io_errors.h"
#include "testing/temp_dir.h"

TEST(HostFileSystem, ReadsSizesAndShortReadsOfAReadOnlyFile) {
  TempDir dir;
  const std::string path = dir.Write("m.bin", "0123456789");
  std::filesystem::permissions(path, std::filesystem::perms::owner_read |
                                         std::filesystem::perms::group_read |
                                         std::filesystem::perms::others_read);
  auto file = HostFileSystem().OpenRead(path);
  EXPECT_EQ(file->Size(), 10u);
  std::uint8_t buffer[6];
  file->Read(buffer);
  EXPECT_EQ(buffer[5], '5');
  // Only four of the ten bytes remain for the six-byte buffer, so the read fails.
  EXPECT_EQ(ErrorCodeOf([&] { file->Read(buffer); }), kReadBeyondEnd);
  file->Close();
}

/*
 * Tests LoadMatrix against a FakeFileSystem. The bytes must land unchanged in the two matrices,
 * and a wrong length must be status 3 after a single open. A failing open, size, read or close, or
 * a missing file, must be status 4, with the error's text as the second line.
 */
#include "matrix/matrix.h"

#include <gtest/gtest.h>

#include "platform/io_error.h"
#include "testing/fake_file_system.h"

namespace {

// Byte i is i*7+3 mod 256. Because 7 is odd, any 256 neighbouring bytes differ, so a byte copied
// to the wrong cell shows; for example, byte 64 is 451 mod 256 = 195.
std::string Counting(std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 7 + 3);
  return bytes;
}

// Runs LoadMatrix and returns the failure it ends with.
EMatrixFileError LoadFailure(FakeFileSystem& fs, const std::string& name) {
  try {
    LoadMatrix(fs, name);
  } catch (const EMatrixFileError& error) {
    return error;
  }
  // Reached only when LoadMatrix returned normally. The placeholder's status 0 also fails the
  // caller's checks for 3 or 4.
  ADD_FAILURE() << name << " loaded";
  return EMatrixFileError(0, {""});
}

}  // namespace

TEST(LoadMatrix, BytesLandUnchanged) {
  FakeFileSystem fs;
  const std::string bytes = Counting(128);
  fs.Add("dir/m.bin", bytes);
  const TCustomMatrix matrix = LoadMatrix(fs, "dir/m.bin");
  for (std::size_t k = 0; k < 64; ++k) {
    EXPECT_EQ(matrix.IntraMatrix[k], static_cast<std::uint8_t>(bytes[k])) << k;
    EXPECT_EQ(matrix.InterMatrix[k], static_cast<std::uint8_t>(bytes[64 + k])) << k;
  }
}

TEST(LoadMatrix, EveryByteValueIsValid) {
  for (char fill : {'\0', '\xff'}) {
    FakeFileSystem fs;
    fs.Add("m", std::string(128, fill));
    const TCustomMatrix matrix = LoadMatrix(fs, "m");
    EXPECT_EQ(matrix.IntraMatrix[0], static_cast<std::uint8_t>(fill));
    EXPECT_EQ(matrix.InterMatrix[63], static_cast<std::uint8_t>(fill));
  }
}

TEST(LoadMatrix, WrongLengthIsStatus3BeforeAnyRead) {
  // Lengths on both sides of 128, from an empty file up.
  for (std::size_t size : {0, 1, 64, 127, 129, 256, 4096}) {
    FakeFileSystem fs;
    fs.Add("sub/x y.bin", Counting(size));
    const EMatrixFileError error = LoadFailure(fs, "sub/x y.bin");
    EXPECT_EQ(error.status(), 3) << size;
    EXPECT_EQ(
        error.lines(),
        std::vector<std::string>{"ERROR: File \"sub/x y.bin\" is not a matrix file (must be 128 "
                                 "bytes=!"})
        << size;
    // The length test must reject the file before the second OpenRead, so exactly one open is
    // recorded.
    EXPECT_EQ(fs.opened.size(), 1u) << "reopened for reading at size " << size;
  }
}

TEST(LoadMatrix, FailedOperationIsStatus4WithTheErrorText) {
  const struct {
    const char* what;
    int FakeFileSystem::Entry::*error;
    int code;
    const char* message;
  } cases[] = {
      {"open", &FakeFileSystem::Entry::open_error, 5, "Dateizugriff verweigert"},
      {"open", &FakeFileSystem::Entry::open_error, 32, "E/A-Fehler 32"},
      {"open", &FakeFileSystem::Entry::open_error, 4, "Zu viele geöffnete Dateien"},
      {"size", &FakeFileSystem::Entry::size_error, 1117, "E/A-Fehler 1117"},
      {"read", &FakeFileSystem::Entry::read_error, 5, "Dateizugriff verweigert"},
      {"close", &FakeFileSystem::Entry::close_error, 101, "Zu wenig Speicherplatz"},
  };
  for (const auto& c : cases) {
    FakeFileSystem fs;
    // The member pointer chooses which operation of the fake fails, and with which code; c.message
    // is the text expected for that code.
    fs.Add("m.bin", Counting(128)).*c.error = c.code;
    const EMatrixFileError error = LoadFailure(fs, "m.bin");
    EXPECT_EQ(error.status(), 4) << c.what;
    EXPECT_EQ(error.lines(),
              (std::vector<std::string>{"ERROR: Could not read file \"m.bin\"!", c.message}))
        << c.what;
  }
}

TEST(LoadMatrix, MissingFileIsNotFound) {
  FakeFileSystem fs;
  const EMatrixFileError error = LoadFailure(fs, "gone.bin");
  EXPECT_EQ(error.status(), 4);
  EXPECT_EQ(error.lines(), (std::vector<std::string>{"ERROR: Could not read file \"gone.bin\"!",
                                                     "Datei nicht gefunden"}));
}

TEST(LoadMatrix, FileThatShrinksAfterTheLengthTestIsAReadBeyondTheEnd) {
  FakeFileSystem fs;
  fs.Add("m.bin", Counting(128));
  // Runs before each open. Before the second open, after the length test, it replaces the file
  // with 100 bytes, so the 128-byte read runs past the end.
  fs.before_open = [&](const std::string& path) {
    if (fs.opened.size() == 1) fs.Add(path, Counting(100));
  };
  const EMatrixFileError error = LoadFailure(fs, "m.bin");
  EXPECT_EQ(error.status(), 4);
  EXPECT_EQ(error.lines()[1], "Versuch hinter dem Dateiende zu lesen");
}

/*
 * Runs RunPellando against a FakeFileSystem, capturing both streams as strings, and checks the
 * exit status and the exact text. Without masks it expects status 1 and a syntax line. For a bad
 * file it expects status 3 or 4 and only the error lines. On success it expects status 0, the
 * numbered file list on output and progress lines on error.
 */
#include "app/run.h"

#include <clocale>

#include <gtest/gtest.h>

#include "testing/fake_file_system.h"
#include "testing/string_output.h"

namespace {

struct Outcome {
  int status;
  std::string out;
  std::string err;
};

Outcome RunWith(FakeFileSystem& fs, std::vector<std::string> masks) {
  // The C locale keeps the order of names independent of the host's settings.
  std::setlocale(LC_ALL, "C");
  StringOutput out;
  StringOutput err;
  const int status = RunPellando(masks, fs, out, err);
  return {status, out.text, err.text};
}

}  // namespace

TEST(RunPellando, WithoutMasksShowsTheSyntax) {
  FakeFileSystem fs;
  const Outcome outcome = RunWith(fs, {});
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.out, "");
  EXPECT_EQ(outcome.err, "Syntax: Pellando <filemask> [...]\r\n");
}

TEST(RunPellando, BadFileWritesOnlyTheErrorLines) {
  const struct {
    std::size_t size;
    int open_error;
    int status;
    const char* err;
  } cases[] = {
      {127, 0, 3, "ERROR: File \"d/b.bin\" is not a matrix file (must be 128 bytes=!\r\n"},
      {128, 5, 4, "ERROR: Could not read file \"d/b.bin\"!\r\nDateizugriff verweigert\r\n"},
  };
  // The first case has the wrong length, which gives status 3. The second has the right length but
  // fails to open with code 5, which gives status 4 and that code's message as a second line.
  for (const auto& c : cases) {
    FakeFileSystem fs;
    fs.Add("d/a.bin", std::string(128, 'a'));
    fs.Add("d/b.bin", std::string(c.size, 'b')).open_error = c.open_error;
    const Outcome outcome = RunWith(fs, {"d/*.bin"});
    EXPECT_EQ(outcome.status, c.status);
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(outcome.err, c.err);
  }
}

TEST(RunPellando, SuccessWritesTheReport) {
  FakeFileSystem fs;
  fs.Add("b.bin", std::string(128, 'x'));
  fs.Add("A.bin", std::string(128, 'x'));
  const Outcome outcome = RunWith(fs, {"*.bin"});
  EXPECT_EQ(outcome.status, 0);
  // A.bin is listed before b.bin although it was added after. The 28 characters cover the two
  // tagged lines of 13 characters each and the blank line.
  EXPECT_EQ(outcome.out.substr(0, 28), "[  1]\tA.bin\r\n[  2]\tb.bin\r\n\r\n");
  EXPECT_EQ(outcome.err, "2 files to cross-compare:\r\n\rCross compare finished.\r\n");
}

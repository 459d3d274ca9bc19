#pragma once
// What the end-to-end tests share: the tool's fixed texts, and a fixture that runs the tool in a
// temporary directory.

#include <cstddef>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "report/report_format.h"
#include "testing/run_tool.h"
#include "testing/temp_dir.h"

// The syntax line, the finish line and the empty tables (a report of no file or of one file).
inline constexpr char kSyntaxLine[] = "Syntax: Pellando <filemask> [...]\r\n";
inline const std::string kErrFinishLine = std::string(kFinishLine) + std::string(kLineEnd);
inline constexpr char kEmptyTables[] =
    "Intra matrix similarities:\r\n\t\r\n\r\n"
    "Inter matrix similarities:\r\n\t\r\n\r\n"
    "Overall similarities:\r\n\t\r\n";

// A matrix file: the intra matrix filled with `intra`, the inter one with `inter`.
inline std::string FilledMatrixFile(char intra = 0, char inter = 0) {
  return std::string(64, intra) + std::string(64, inter);
}

// The count line for `files` files, with its line end.
inline std::string ErrCountLine(std::size_t files) {
  return CountLine(files) + std::string(kLineEnd);
}

// The top-level report with its code address replaced by XXXXXXXX, or the text unchanged when
// the address is not 8 hexadecimal digits.
std::string MaskAddress(const std::string& text);

// Expects two runs to have ended alike: the same status, standard output and standard error.
void ExpectSameRun(const RunResult& expected, const RunResult& actual);

// The tool a test program runs, and the command it runs under (wine, qemu) or none.
struct ToolUnderTest {
  std::string binary;
  std::vector<std::string> wrapper;
};

// This test program's tool: each end-to-end test program defines it.
const ToolUnderTest& TheToolUnderTest();

// A test with a temporary directory of its own, in which it runs the tool.
class EndToEnd : public testing::Test {
 protected:
  // Runs `program` (the tool under test by default) in the directory; fails the test when the
  // run hangs or crashes.
  RunResult Run(const std::vector<std::string>& args, RunOptions options = {},
                const std::string& program = TheToolUnderTest().binary);

  // Runs a copy of the tool as the unprivileged user 65534, so that file permissions hold even
  // when the tests run as root. The copy sits in the directory, which that user can reach.
  RunResult RunAsNobody(const std::vector<std::string>& args);

  // Runs the tool and expects its status, standard output and standard error.
  void ExpectRun(const std::vector<std::string>& args, int status, const std::string& out,
                 const std::string& err, RunOptions options = {});

  TempDir dir;
};

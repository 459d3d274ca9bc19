/*
 * Helpers for the end-to-end tests: masking the report's changing address, comparing two runs, and
 * the EndToEnd fixture's runs. Every fixture run goes through Run, so the temporary directory, the
 * wrapper and the checks for hangs and crashes apply to each of them.
 */
#include "testing/end_to_end.h"

#include <regex>

// Only exactly eight uppercase hexadecimal digits between " bei " and a period are replaced, at
// every place they occur.
std::string MaskAddress(const std::string& text) {
  return std::regex_replace(text, std::regex(" bei [0-9A-F]{8}\\."), " bei XXXXXXXX.");
}

RunResult EndToEnd::Run(const std::vector<std::string>& args, RunOptions options,
                        const std::string& program) {
  if (options.cwd.empty()) options.cwd = dir.path();
  // The tool's own wrapper words go after any the caller gave, so RunAsNobody's setpriv words come
  // first and the emulator runs as that user.
  for (const std::string& word : TheToolUnderTest().wrapper) options.wrapper.push_back(word);
  RunResult result = RunTool(program, args, options);
  // EXPECT rather than ASSERT, so the result still comes back for the caller's own checks.
  EXPECT_FALSE(result.timed_out) << "the run hung";
  EXPECT_EQ(result.signal, 0) << "the run crashed";
  return result;
}

void ExpectSameRun(const RunResult& expected, const RunResult& actual) {
  EXPECT_EQ(actual.status, expected.status);
  EXPECT_EQ(actual.out, expected.out);
  EXPECT_EQ(actual.err, expected.err);
}

RunResult EndToEnd::RunAsNobody(const std::vector<std::string>& args) {
  const std::string copy = CopyForEveryUser(TheToolUnderTest().binary, dir.path());
  RunOptions options;
  options.wrapper = AsUnprivilegedUser();
  return Run(args, options, copy);
}

void EndToEnd::ExpectRun(const std::vector<std::string>& args, int status, const std::string& out,
                         const std::string& err, RunOptions options) {
  const RunResult result = Run(args, options);
  EXPECT_EQ(result.status, status);
  EXPECT_EQ(result.out, out);
  EXPECT_EQ(result.err, err);
}

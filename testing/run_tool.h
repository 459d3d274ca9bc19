#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// How to start the tool for one end-to-end case.
struct RunOptions {
  std::string cwd;                   // working directory; empty: the current one
  std::string locale = "C";          // LC_ALL of the child
  std::string stdout_path;           // a file for standard output instead of a pipe
  bool close_stdout = false;         // start with standard output closed
  bool close_stderr = false;         // start with standard error closed
  bool broken_pipe = false;          // standard output a pipe nobody reads
  bool terminal = false;             // both streams on one raw terminal, read into `out`
  std::vector<std::string> wrapper;  // a command the tool runs under (setpriv ...)
  int timeout_seconds = 20;          // a run that takes longer is killed
  int max_open_files = 0;            // a lower RLIMIT_NOFILE for the child, or 0
  // Further variables of the child, "NAME=value"; one replaces an inherited one of its name.
  std::vector<std::string> environment;
  // Further resource limits for the child: {RLIMIT_..., value}, soft and hard alike.
  std::vector<std::pair<int, std::uint64_t>> limits;
  // Standard output a pipe of one page with O_NONBLOCK set, as some parents leave it.
  bool nonblocking_stdout = false;
  // Takes standard output as it comes instead of `out`, for reports too big
  // to keep; returning false closes the pipe, as a reader that goes away.
  std::function<bool(std::string_view chunk)> out_sink;
};

// What one run of the tool did.
struct RunResult {
  int status = -1;         // exit status; -1 when killed by a signal
  int signal = 0;          // the signal that ended it, or 0
  bool timed_out = false;  // killed after timeout_seconds
  std::string out;         // standard output (empty when redirected)
  std::string err;         // standard error
};

// Runs `program` with `args`, an empty environment but LC_ALL, PATH, any
// sanitizer settings and `environment`, and no standard input, and collects
// its output.
RunResult RunTool(const std::string& program, const std::vector<std::string>& args,
                  const RunOptions& options = {});

// The command words that run a program as the unprivileged user and group
// `id` when the tests run as root, so that permissions and per-user limits
// hold; none when they do not run as root.
std::vector<std::string> AsUnprivilegedUser(int id = 65534);

// Copies `program` into `directory` where every user may run it (the build
// tree may be out of an unprivileged user's reach); returns the copy's path.
std::string CopyForEveryUser(const std::string& program, const std::string& directory);

// A program left running beside a test: its standard input is a pipe that is
// closed when the object goes (the program is killed if it has not ended
// 10 seconds later), and its standard output is read by ReadLine.
class BackgroundRun {
 public:
  explicit BackgroundRun(const std::vector<std::string>& command);
  ~BackgroundRun();
  BackgroundRun(const BackgroundRun&) = delete;
  BackgroundRun& operator=(const BackgroundRun&) = delete;

  // The next line of its standard output without the line end, or what came
  // before the output ended or `timeout_seconds` passed.
  std::string ReadLine(int timeout_seconds);

 private:
  int pid_;
  int input_;
  int output_;
};

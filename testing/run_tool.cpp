/*
 * Runs a program in a forked child whose standard streams, directory, resource limits and
 * environment come from RunOptions, and collects its output and how it ended. StartChild does all
 * the setup in the child and then execs. It exits with 126, 125 or 127 when changing directory,
 * setting a limit or the exec fails. RunTool reads both output streams until they close or the
 * deadline passes, then reaps the child. BackgroundRun keeps a child running behind pipes on its
 * stdin and stdout, for line-by-line exchanges.
 */
#include "testing/run_tool.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <tuple>
#include <utility>

namespace {

void Check(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(what);
}

[[noreturn]] void StartChild(const std::string& program, const std::vector<std::string>& args,
                             const RunOptions& options, int out_pipe, int err_pipe) {
  // The tool reads end of file at once from /dev/null instead of the runner's input; dup2 gives
  // descriptor 0 without the close-on-exec flag.
  const int null = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  ::dup2(null, 0);
  if (options.close_stdout) {
    ::close(1);
  } else if (options.broken_pipe) {
    // The read end is closed at once, so the tool's first write to standard output meets a broken
    // pipe.
    int unread[2];
    Check(::pipe(unread) == 0, "pipe");
    ::close(unread[0]);
    ::dup2(unread[1], 1);
  } else if (!options.stdout_path.empty()) {
    const int out = ::open(options.stdout_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(out, 1);
  } else {
    ::dup2(out_pipe, 1);
    if (options.nonblocking_stdout) {
      ::fcntl(1, F_SETPIPE_SZ, 4096);  // full after every page
      Check(::fcntl(1, F_SETFL, ::fcntl(1, F_GETFL) | O_NONBLOCK) == 0, "O_NONBLOCK");
    }
  }
  if (options.close_stderr) {
    ::close(2);
  } else {
    ::dup2(err_pipe, 2);
  }
  // The tool starts with its three standard streams only, whatever the test
  // runner left open, so that descriptor limits mean the same everywhere.
  ::close_range(3, ~0U, 0);
  if (!options.cwd.empty() && ::chdir(options.cwd.c_str()) != 0) ::_exit(126);
  if (options.max_open_files > 0) {
    // Soft and hard limits are set alike, so the tool cannot raise its own.
    const rlimit limit = {static_cast<rlim_t>(options.max_open_files),
                          static_cast<rlim_t>(options.max_open_files)};
    if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) ::_exit(125);
  }
  for (const auto& [resource, value] : options.limits) {
    const rlimit limit = {static_cast<rlim_t>(value), static_cast<rlim_t>(value)};
    if (::setrlimit(resource, &limit) != 0) ::_exit(125);
  }

  // argv holds the wrapper words, then the program, then its arguments. execve does no PATH
  // search, so the first word must be a path.
  std::vector<std::string> words = options.wrapper;
  words.push_back(program);
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  // The environment is built afresh rather than inherited, so only these variables and the ones
  // options add reach the tool.
  std::vector<std::string> variables = {"LC_ALL=" + options.locale,
                                        "PATH=/usr/sbin:/usr/bin:/sbin:/bin"};
  // A sanitized build's settings pass through, so that its failures keep
  // their own exit status instead of looking like the tool's status 1.
  for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS"}) {
    if (const char* value = std::getenv(name)) variables.push_back(std::string(name) + "=" + value);
  }
  for (const std::string& variable : options.environment) {
    // A variable from options replaces earlier ones of the same name. The name keeps its '=', so
    // giving PATH= does not remove PATHX=.
    const std::size_t equals = variable.find('=');
    const std::string_view name = std::string_view(variable).substr(0, equals + 1);
    if (equals != std::string::npos)
      std::erase_if(variables, [&](const std::string& old) { return old.starts_with(name); });
    variables.push_back(variable);
  }
  std::vector<char*> env;
  for (std::string& variable : variables) env.push_back(variable.data());
  // An ignored SIGPIPE would stay ignored across execve, so it is reset to the default just before
  // the exec.
  env.push_back(nullptr);
  ::signal(SIGPIPE, SIG_DFL);
  ::execve(argv[0], argv.data(), env.data());
  ::_exit(127);
}

}  // namespace

// A terminal in raw mode, so that line ends pass unchanged: {master, slave}.
std::pair<int, int> OpenRawTerminal() {
  // Both ends are close-on-exec, so only the copies dup2 makes survive the exec. Raw mode stops
  // the terminal from turning "\n" into "\r\n".
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  Check(master >= 0 && ::grantpt(master) == 0 && ::unlockpt(master) == 0, "posix_openpt");
  const int slave = ::open(::ptsname(master), O_RDWR | O_NOCTTY | O_CLOEXEC);
  Check(slave >= 0, "open pts");
  termios mode;
  ::tcgetattr(slave, &mode);
  ::cfmakeraw(&mode);
  ::tcsetattr(slave, TCSANOW, &mode);
  return {master, slave};
}

RunResult RunTool(const std::string& program, const std::vector<std::string>& args,
                  const RunOptions& options) {
  int out[2];
  int err[2];
  // In terminal mode the child's stdout and stderr both go to the terminal, so result.err stays
  // empty.
  if (options.terminal) {
    std::tie(out[0], out[1]) = OpenRawTerminal();
    Check(::pipe2(err, O_CLOEXEC) == 0, "pipe");
  } else {
    Check(::pipe2(out, O_CLOEXEC) == 0 && ::pipe2(err, O_CLOEXEC) == 0, "pipe");
  }
  const pid_t child = ::fork();
  Check(child >= 0, "fork");
  if (child == 0) {
    // StartChild never returns. The parent then closes its write ends, so each read side ends once
    // the child's copies are gone.
    StartChild(program, args, options, out[1], options.terminal ? out[1] : err[1]);
  }
  ::close(out[1]);
  ::close(err[1]);

  RunResult result;
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::seconds(options.timeout_seconds);
  pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  std::string* sinks[2] = {&result.out, &result.err};
  int open_pipes = 2;
  while (open_pipes > 0) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    // On timeout the child is killed and reading stops. The open descriptors are closed below and
    // waitpid reaps the child, so signal reports SIGKILL.
    if (left.count() <= 0) {
      result.timed_out = true;
      ::kill(child, SIGKILL);
      break;
    }
    if (::poll(fds, 2, static_cast<int>(left.count())) < 0) continue;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buffer[65536];
      const ssize_t got = ::read(fds[i].fd, buffer, sizeof buffer);
      bool keep_open = got > 0;
      if (keep_open) {
        const std::string_view chunk(buffer, static_cast<std::size_t>(got));
        // out_sink can stop reading standard output early by returning false; the closed pipe then
        // makes the child's later writes fail.
        if (i == 0 && options.out_sink) {
          keep_open = options.out_sink(chunk);
        } else {
          sinks[i]->append(chunk);
        }
      }
      if (!keep_open) {
        ::close(fds[i].fd);
        fds[i].fd = -1;
        --open_pipes;
      }
    }
  }
  for (const pollfd& fd : fds)
    if (fd.fd >= 0) ::close(fd.fd);
  int wait_status = 0;
  ::waitpid(child, &wait_status, 0);
  if (WIFEXITED(wait_status)) result.status = WEXITSTATUS(wait_status);
  if (WIFSIGNALED(wait_status)) result.signal = WTERMSIG(wait_status);
  return result;
}

std::vector<std::string> AsUnprivilegedUser(int id) {
  // Only root can change its user, and a run that is not root is already unprivileged, so no
  // wrapper is needed.
  if (::geteuid() != 0) return {};
  return {"/usr/bin/setpriv", "--reuid=" + std::to_string(id), "--regid=" + std::to_string(id),
          "--clear-groups"};
}

std::string CopyForEveryUser(const std::string& program, const std::string& directory) {
  const std::filesystem::path bin = std::filesystem::path(directory) / "bin";
  // The copy goes to <directory>/bin under the program's own file name and replaces any earlier
  // copy. Both get mode 0755 so that another user can enter the directory and run the copy.
  const std::filesystem::path copy = bin / std::filesystem::path(program).filename();
  std::filesystem::create_directories(bin);
  std::filesystem::copy_file(program, copy, std::filesystem::copy_options::overwrite_existing);
  ::chmod(bin.c_str(), 0755);
  ::chmod(copy.c_str(), 0755);
  return copy.string();
}

BackgroundRun::BackgroundRun(const std::vector<std::string>& command) {
  int in[2];
  int out[2];
  Check(::pipe2(in, O_CLOEXEC) == 0 && ::pipe2(out, O_CLOEXEC) == 0, "pipe");
  pid_ = ::fork();
  Check(pid_ >= 0, "fork");
  // The child gets the pipes as its stdin and stdout and keeps the parent's stderr. command[0]
  // must be a path, and PATH is the only variable set.
  if (pid_ == 0) {
    ::dup2(in[0], 0);
    ::dup2(out[1], 1);
    std::vector<std::string> words = command;
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    std::string path = "PATH=/usr/sbin:/usr/bin:/sbin:/bin";
    char* env[] = {path.data(), nullptr};
    ::execve(argv[0], argv.data(), env);
    ::_exit(127);
  }
  ::close(in[0]);
  ::close(out[1]);
  input_ = in[1];
  output_ = out[0];
}

BackgroundRun::~BackgroundRun() {
  ::close(input_);
  int status = 0;
  // Closing the input gives the child end of file. It then has up to 100 checks, 100 ms apart, to
  // exit before it is killed.
  for (int tries = 0; tries < 100 && ::waitpid(pid_, &status, WNOHANG) == 0; ++tries)
    ::usleep(100 * 1000);
  if (::waitpid(pid_, &status, WNOHANG) == 0) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, &status, 0);
  }
  ::close(output_);
}

std::string BackgroundRun::ReadLine(int timeout_seconds) {
  std::string line;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeout_seconds);
  char byte = 0;
  // Reads one byte at a time, so nothing past the newline is taken from the pipe. Carriage returns
  // and the newline are dropped. On timeout or end of output, the partial line comes back,
  // possibly empty.
  while (byte != '\n') {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    pollfd fd = {output_, POLLIN, 0};
    if (left.count() <= 0 || ::poll(&fd, 1, static_cast<int>(left.count())) <= 0) break;
    if (::read(output_, &byte, 1) != 1) break;
    if (byte != '\n' && byte != '\r') line.push_back(byte);
  }
  return line;
}

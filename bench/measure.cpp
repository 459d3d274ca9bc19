// Runs a command with its standard output sent to a file and prints its wall time in seconds,
// its peak resident memory in KiB and its processor time (user and system, all threads) in
// seconds; fails if the command does. The peak is the command's own high-water mark, read just
// before it exits (it is traced for that one event), so the memory of the measuring process,
// which a forked child starts with, never counts.
//   measure <output file> <command> [argument...]

#include <fcntl.h>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

namespace {

// VmHWM of process `pid`, in KiB, or -1.
long PeakResidentKiB(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  }
  return -1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fputs("usage: measure <output file> <command> [argument...]\n", stderr);
    return 2;
  }
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = fork();
  if (child == 0) {
    const int out = open(argv[1], O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int null = open("/dev/null", O_WRONLY);
    if (out < 0 || null < 0 || dup2(out, 1) < 0 || dup2(null, 2) < 0) _exit(127);
    ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
    execvp(argv[2], argv + 2);
    _exit(127);
  }
  if (child < 0) return 1;
  int status = 0;
  rusage usage{};
  long peak_kib = -1;
  bool started = false;
  for (;;) {
    if (wait4(child, &status, 0, &usage) != child) return 1;
    if (!WIFSTOPPED(status)) break;
    int deliver = 0;
    if (!started && WSTOPSIG(status) == SIGTRAP) {
      // Stopped after exec: from here on, only its exit is of interest.
      started = true;
      // Later execs (a script that execs the program, wine's loader) stop it as events, which
      // are not signals to pass on.
      ptrace(PTRACE_SETOPTIONS, child, nullptr,
             PTRACE_O_TRACEEXIT | PTRACE_O_EXITKILL | PTRACE_O_TRACEEXEC);
    } else if (status >> 8 == (SIGTRAP | (PTRACE_EVENT_EXIT << 8))) {
      peak_kib = PeakResidentKiB(child);
    } else if (status >> 8 == (SIGTRAP | (PTRACE_EVENT_EXEC << 8))) {
    } else {
      deliver = WSTOPSIG(status);
    }
    ptrace(PTRACE_CONT, child, nullptr, reinterpret_cast<void*>(static_cast<long>(deliver)));
  }
  const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - start;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "measure: %s failed\n", argv[2]);
    return 1;
  }
  const auto seconds = [](const timeval& time) { return double(time.tv_sec) + time.tv_usec / 1e6; };
  std::printf("%.4f %ld %.4f\n", wall.count(), peak_kib,
              seconds(usage.ru_utime) + seconds(usage.ru_stime));
  return 0;
}

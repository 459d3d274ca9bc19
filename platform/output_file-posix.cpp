#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>

#include "platform/output_file.h"
#include "platform/system_error.h"

const std::string_view kHostLineEnd = "\n";

namespace {

// The most links followed from the output's name, as the system itself follows them.
constexpr int kMaxLinks = 40;

// The temporary file a signal handler removes: a fixed buffer, as the handler may use no
// allocation. Set while a temporary file exists.
char g_temporary[PATH_MAX + 64];
volatile std::sig_atomic_t g_has_temporary = 0;

// What each signal did before the handler below took it over.
struct sigaction g_old_actions[NSIG];

// The signals whose default action ends the process, and so would leave the temporary file
// behind. SIGKILL cannot be caught, and SIGPIPE and SIGXFSZ are ignored (failed writes instead).
sigset_t TerminatingSignals() {
  sigset_t signals;
  sigemptyset(&signals);
  for (const int signal_number : {
           SIGHUP,    SIGINT,  SIGQUIT, SIGILL,  SIGTRAP, SIGABRT,   SIGBUS,  SIGFPE, SIGUSR1,
           SIGSEGV,   SIGUSR2, SIGALRM, SIGTERM, SIGXCPU, SIGVTALRM, SIGPROF, SIGSYS,
#ifdef SIGSTKFLT
           SIGSTKFLT,
#endif
#ifdef SIGIO
           SIGIO,
#endif
#ifdef SIGPWR
           SIGPWR,
#endif
       }) {
    sigaddset(&signals, signal_number);
  }
#ifdef SIGRTMIN
  for (int signal_number = SIGRTMIN; signal_number <= SIGRTMAX; ++signal_number) {
    sigaddset(&signals, signal_number);
  }
#endif
  return signals;
}

// Removes the temporary file, then lets the signal do what it did before: it is raised again,
// and delivered when the handler returns.
extern "C" void RemoveTemporaryAndDie(int signal_number) {
  const int saved_errno = errno;
  if (g_has_temporary) ::unlink(g_temporary);
  ::sigaction(signal_number, &g_old_actions[signal_number], nullptr);
  ::raise(signal_number);
  errno = saved_errno;
}

// Installs the handler that removes the temporary file for every terminating signal the process
// does not ignore (a signal the caller ignores, as nohup does, stays ignored).
void WatchSignals(const sigset_t& signals) {
  static bool installed = false;
  if (installed) return;
  installed = true;
  for (int signal_number = 1; signal_number < NSIG; ++signal_number) {
    if (sigismember(&signals, signal_number) != 1) continue;
    struct sigaction& old = g_old_actions[signal_number];
    if (::sigaction(signal_number, nullptr, &old) != 0 || old.sa_handler == SIG_IGN) continue;
    struct sigaction action = {};
    action.sa_handler = RemoveTemporaryAndDie;
    sigfillset(&action.sa_mask);
    ::sigaction(signal_number, &action, nullptr);
  }
}

// Holds the terminating signals back while it lives, so that the temporary file and the name
// the handler removes come and go together: a signal that arrives meanwhile is handled at the
// end, when the name is set (or cleared) along with the file.
class HeldSignals {
 public:
  explicit HeldSignals(const sigset_t& signals) { ::pthread_sigmask(SIG_BLOCK, &signals, &old_); }
  ~HeldSignals() { ::pthread_sigmask(SIG_SETMASK, &old_, nullptr); }
  HeldSignals(const HeldSignals&) = delete;
  HeldSignals& operator=(const HeldSignals&) = delete;

 private:
  sigset_t old_;
};

[[noreturn]] void Fail(const std::string& what, int error) {
  throw OutputError(what + ": " + SystemErrorText(static_cast<unsigned long>(error)));
}

// The file `path` names, symbolic links followed, as a shell's `>` would write it: `path` itself
// when it is no link, the last link's target when that does not exist yet. A loop of links is an
// error.
std::string FollowLinks(const std::string& path) {
  std::string target = path;
  for (int hops = 0; hops <= kMaxLinks; ++hops) {
    struct stat status;
    if (::lstat(target.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return target;
    std::error_code error;
    const std::filesystem::path link = std::filesystem::read_symlink(target, error);
    if (error) Fail("cannot write " + path, error.value());
    target = link.is_absolute() ? link.string()
                                : (std::filesystem::path(target).parent_path() / link).string();
  }
  Fail("cannot write " + path, ELOOP);
}

// A short hidden name in `folder` (empty: the working folder), whatever the length of the final
// name, so that any name the system takes has room for its temporary file beside it.
std::string TemporaryName(const std::string& folder, std::random_device& random) {
  char name[32];
  std::snprintf(name, sizeof name, ".pellando-map-%08x.tmp", static_cast<unsigned>(random()));
  return folder.empty() ? name : folder + "/" + name;
}

}  // namespace

bool IsDeviceOutput(const std::string& path) {
  struct stat status;
  return path != "-" && ::stat(FollowLinks(path).c_str(), &status) == 0 &&
         !S_ISREG(status.st_mode) && !S_ISDIR(status.st_mode);
}

OutputFile::OutputFile(const std::string& path) : path_(path) {
  buffer_.reserve(kBufferBytes);
  if (path == "-") {
    standard_output_ = true;
    handle_ = STDOUT_FILENO;
    return;
  }
  target_ = FollowLinks(path);
  struct stat status;
  const bool exists = ::stat(target_.c_str(), &status) == 0;
  if (exists && S_ISDIR(status.st_mode)) Fail("cannot write " + path, EISDIR);
  if (exists && !S_ISREG(status.st_mode)) {
    const int fd = ::open(target_.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) Fail("cannot open " + path, errno);
    handle_ = fd;
    return;
  }
  const std::string folder = std::filesystem::path(target_).parent_path().string();
  const sigset_t signals = TerminatingSignals();
  WatchSignals(signals);
  std::random_device random;
  for (int attempt = 0;; ++attempt) {
    temporary_ = TemporaryName(folder, random);
    if (temporary_.size() >= sizeof g_temporary) {
      temporary_.clear();
      Fail("cannot create a file beside " + path, ENAMETOOLONG);
    }
    const HeldSignals held(signals);
    const int fd = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      std::memcpy(g_temporary, temporary_.c_str(), temporary_.size() + 1);
      g_has_temporary = 1;
      handle_ = fd;
      break;
    }
    if (errno != EEXIST || attempt == 100) {
      const int error = errno;
      temporary_.clear();
      Fail("cannot create a file beside " + path, error);
    }
  }
  if (exists) ::fchmod(static_cast<int>(handle_), status.st_mode & 07777);
}

OutputFile::~OutputFile() { Discard(); }

void OutputFile::WriteAll(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(static_cast<int>(handle_), bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      const int error = written < 0 ? errno : EIO;
      Discard();
      Fail("cannot write " + (standard_output_ ? std::string("standard output") : path_), error);
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

void OutputFile::Commit() {
  Flush();
  if (standard_output_) return;
  const int fd = static_cast<int>(handle_);
  handle_ = -1;
  if (!temporary_.empty() && ::fsync(fd) != 0) {
    const int error = errno;
    ::close(fd);
    Discard();
    Fail("cannot write " + path_, error);
  }
  if (::close(fd) != 0 && errno != EINTR) {
    const int error = errno;
    Discard();
    Fail("cannot write " + path_, error);
  }
  if (!temporary_.empty()) {
    const HeldSignals held(TerminatingSignals());
    if (::rename(temporary_.c_str(), target_.c_str()) != 0) {
      const int error = errno;
      Discard();
      Fail("cannot rename the new file onto " + path_, error);
    }
    g_has_temporary = 0;
    temporary_.clear();
  }
}

void OutputFile::Discard() noexcept {
  if (handle_ >= 0 && !standard_output_) ::close(static_cast<int>(handle_));
  if (!standard_output_) handle_ = -1;
  if (!temporary_.empty()) {
    const HeldSignals held(TerminatingSignals());
    g_has_temporary = 0;
    ::unlink(temporary_.c_str());
    temporary_.clear();
  }
}

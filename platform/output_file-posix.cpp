#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>

#include "platform/output_file.h"
#include "platform/system_error.h"

const std::string_view kHostLineEnd = "\n";

namespace {

// The temporary file a signal handler removes: a fixed buffer, as the handler may use no
// allocation. Set while a temporary file exists.
char g_temporary[PATH_MAX + 64];
std::atomic<bool> g_has_temporary{false};

extern "C" void RemoveTemporaryAndDie(int signal_number) {
  if (g_has_temporary.load()) ::unlink(g_temporary);
  ::signal(signal_number, SIG_DFL);
  ::raise(signal_number);
}

void WatchSignals() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  for (const int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
    struct sigaction action = {};
    action.sa_handler = RemoveTemporaryAndDie;
    sigemptyset(&action.sa_mask);
    struct sigaction old = {};
    // A signal the caller ignores stays ignored.
    if (::sigaction(signal_number, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
    ::sigaction(signal_number, &action, nullptr);
  }
}

[[noreturn]] void Fail(const std::string& what, int error) {
  throw OutputError(what + ": " + SystemErrorText(static_cast<unsigned long>(error)));
}

// The file `path` names, symbolic links followed; `path` itself when it names nothing.
std::string FollowLinks(const std::string& path) {
  std::string target = path;
  for (int hops = 0; hops < 40; ++hops) {
    struct stat status;
    if (::lstat(target.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return target;
    std::error_code error;
    const std::filesystem::path link = std::filesystem::read_symlink(target, error);
    if (error) return target;
    target = link.is_absolute() ? link.string()
                                : (std::filesystem::path(target).parent_path() / link).string();
  }
  return target;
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
  const std::filesystem::path final_path(target_);
  const std::string folder = final_path.parent_path().string();
  std::random_device random;
  for (int attempt = 0;; ++attempt) {
    const std::string name = "." + final_path.filename().string() + "." +
                             std::to_string(random() % 1000000000u) + ".tmp";
    temporary_ = folder.empty() ? name : folder + "/" + name;
    if (temporary_.size() >= sizeof g_temporary) Fail("cannot write " + path, ENAMETOOLONG);
    const int fd = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      handle_ = fd;
      break;
    }
    if (errno != EEXIST || attempt == 100) {
      const int error = errno;
      temporary_.clear();
      Fail("cannot create a file beside " + path, error);
    }
  }
  std::memcpy(g_temporary, temporary_.c_str(), temporary_.size() + 1);
  g_has_temporary.store(true);
  WatchSignals();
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
    if (::rename(temporary_.c_str(), target_.c_str()) != 0) {
      const int error = errno;
      Discard();
      Fail("cannot rename the new file onto " + path_, error);
    }
    g_has_temporary.store(false);
    temporary_.clear();
  }
}

void OutputFile::Discard() noexcept {
  if (handle_ >= 0 && !standard_output_) ::close(static_cast<int>(handle_));
  if (!standard_output_) handle_ = -1;
  if (!temporary_.empty()) {
    g_has_temporary.store(false);
    ::unlink(temporary_.c_str());
    temporary_.clear();
  }
}

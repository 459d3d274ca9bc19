#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "platform/buffered_stream.h"
#include "platform/errno_codes.h"
#include "platform/io_error.h"

namespace {

// A file descriptor; buffered unless it is a terminal, where each write shows at once.
class DescriptorStream : public BufferedStream {
 public:
  DescriptorStream(int fd, bool may_buffer)
      : BufferedStream(may_buffer && !::isatty(fd)), fd_(fd) {}

 private:
  void WriteThrough(std::string_view bytes) override {
    while (!bytes.empty()) {
      const ssize_t put = ::write(fd_, bytes.data(), bytes.size());
      if (put < 0 && errno == EINTR) continue;
      if (put < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        WaitUntilWritable();
        continue;
      }
      if (put < 0) throw EInOutError(IoErrorCodeFromErrno(errno));
      bytes.remove_prefix(static_cast<std::size_t>(put));
    }
  }

  // A stream left non-blocking by the parent (O_NONBLOCK) is full for now: its reader is slow,
  // not gone. Returns when a write may go on; one to a reader that has gone then fails.
  void WaitUntilWritable() {
    pollfd ready = {fd_, POLLOUT, 0};
    while (::poll(&ready, 1, -1) < 0) {
      if (errno != EINTR) throw EInOutError(IoErrorCodeFromErrno(errno));
    }
  }

  int fd_;
};

}  // namespace

OutputStream& StandardOutput() {
  static DescriptorStream stream(STDOUT_FILENO, true);
  return stream;
}

OutputStream& StandardError() {
  static DescriptorStream stream(STDERR_FILENO, false);
  return stream;
}

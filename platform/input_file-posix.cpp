/*
 * Opens the input that a path names, or takes standard input for "-", and reads it with POSIX
 * calls. Reads interrupted by a signal are retried, and any other failure becomes an InputError
 * carrying the system's text.
 */
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/input_file.h"
#include "platform/system_error.h"

InputFile::InputFile(const std::string& path) : path_(path) {
  if (path == "-") {
    standard_input_ = true;
    handle_ = STDIN_FILENO;
    return;
  }
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw InputError("cannot open " + path + ": " + SystemErrorText(errno));
  handle_ = fd;
}

InputFile::~InputFile() {
  // Standard input is left open, since this object did not open it.
  if (!standard_input_) ::close(static_cast<int>(handle_));
}

std::size_t InputFile::Read(char* buffer, std::size_t size) {
  for (;;) {
    const ssize_t got = ::read(static_cast<int>(handle_), buffer, size);
    // A return of 0 is the end of the input and is passed on unchanged.
    if (got >= 0) return static_cast<std::size_t>(got);
    if (errno != EINTR) {
      throw InputError("cannot read " + InputName(path_) + ": " + SystemErrorText(errno));
    }
  }
}

/*
 * Feeds report bytes through one Read call. The bytes come from memory in slices of at most the
 * piece size, or from a stdio stream read in binary mode, with stdin for the path "-". Open and
 * read failures become InputError messages naming the input.
 */
#include "map/input_source.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

std::size_t MemorySource::Read(char* buffer, std::size_t size) {
  // Gives 0 once the view is empty, which callers take as the end.
  const std::size_t count = std::min({size, piece_, bytes_.size()});
  std::memcpy(buffer, bytes_.data(), count);
  bytes_.remove_prefix(count);
  return count;
}

FileSource::FileSource(const std::string& path) : path_(path) {
  if (path == "-") {
#ifdef _WIN32
    // Line ends and a Ctrl-Z byte pass unchanged.
    _setmode(_fileno(stdin), _O_BINARY);
#endif
    file_ = stdin;
    return;
  }
  file_ = std::fopen(path.c_str(), "rb");
  if (file_ == nullptr) {
    throw InputError("cannot open " + path + ": " + std::strerror(errno));
  }
}

FileSource::~FileSource() {
  // Standard input was not opened here, so it is left open.
  if (file_ != stdin) std::fclose(file_);
}

std::size_t FileSource::Read(char* buffer, std::size_t size) {
  errno = 0;
  const std::size_t count = std::fread(buffer, 1, size, file_);
  if (count == 0 && std::ferror(file_)) {
    const int error = errno;
    throw InputError("cannot read " + InputName(path_) + ": " +
                     (error != 0 ? std::strerror(error) : "read error"));
  }
  return count;
}

std::string InputName(const std::string& path) { return path == "-" ? "<stdin>" : path; }

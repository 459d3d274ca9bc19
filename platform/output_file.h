#pragma once
// Where pellando-map writes: standard output, or a file that takes its name only when complete.

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

// The line end of the text pellando-map writes for scripts and spreadsheets: "\n" on POSIX
// hosts, "\r\n" on Windows, as each host's text tools expect. (A report's own line ends are
// the report's.)
extern const std::string_view kHostLineEnd;

// True when `path` names an existing file that an OutputFile writes as it is, not beside it: a
// device or a FIFO (on Windows a \\.\ device path).
bool IsDeviceOutput(const std::string& path);

// A failure to create, write or rename the output; the message names it and says why.
class OutputError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// An output opened for writing. For "-" it is standard output (binary on Windows). A path that
// exists and is no regular file (a device, a FIFO) is written as it is. Any other path is written
// as a shell's `>` would write it, symbolic links followed to the file they name (a loop of links
// is an error), but through a new temporary file beside that file (a short hidden name) that
// Commit renames onto it, so that the name only ever holds a complete file: an existing regular
// file keeps its permissions, a link keeps pointing where it did, and until Commit nothing under
// the name changes. The temporary file is removed when the object goes without a Commit, and when
// a signal whose default is to end the program ends it (on Windows: Ctrl-C, Ctrl-Break, closing
// the console); such signals are held back for the moments in which the file and the name that
// their handler removes come and go, so that none of them leaves the file behind.
class OutputFile {
 public:
  // Bytes collected before they are written.
  static constexpr std::size_t kBufferBytes = 1 << 16;

  // Opens the output; throws OutputError.
  explicit OutputFile(const std::string& path);
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Writes `bytes` (buffered); throws OutputError.
  void Write(std::string_view bytes);

  // Writes what is buffered, makes it durable and, for a temporary file, renames it onto the
  // final name; throws OutputError (and removes the temporary file).
  void Commit();

 private:
  // Writes what is buffered.
  void Flush();
  // Writes all of `bytes` to the host's file; throws OutputError.
  void WriteAll(std::string_view bytes);
  void Discard() noexcept;

  std::string path_;       // the name the output gets, for messages
  std::string target_;     // the file renamed onto, symbolic links followed
  std::string temporary_;  // the temporary file, or empty
  std::string buffer_;
  long long handle_ = -1;  // the host's descriptor or handle
  bool standard_output_ = false;
};

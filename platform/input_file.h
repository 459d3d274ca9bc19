#pragma once
// Reading a file, or standard input, as a stream of bytes.

#include <cstddef>
#include <stdexcept>
#include <string>

// A failure to open or read the input; the message names it and says why.
class InputError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A stream of bytes, read in blocks.
class InputSource {
 public:
  virtual ~InputSource() = default;
  // Reads up to `size` bytes into `buffer` and returns how many; 0 only at the end. Throws
  // InputError when reading fails.
  virtual std::size_t Read(char* buffer, std::size_t size) = 0;
};

// A file opened for reading, or standard input for the path "-", its bytes unchanged on every
// host.
class InputFile : public InputSource {
 public:
  // Opens `path`; throws InputError.
  explicit InputFile(const std::string& path);
  ~InputFile() override;
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;
  std::size_t Read(char* buffer, std::size_t size) override;

 private:
  std::string path_;
  long long handle_ = -1;  // the host's descriptor or handle
  bool standard_input_ = false;
};

// How messages name the input at `path`: the path itself, or "<stdin>" for "-".
std::string InputName(const std::string& path);

#pragma once
// Where a report's bytes come from: a file, standard input, or memory.

#include <cstddef>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <string_view>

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

// Bytes in memory, handed out at most `piece` bytes a read (small pieces exercise reads that
// split lines).
class MemorySource : public InputSource {
 public:
  explicit MemorySource(std::string_view bytes, std::size_t piece = 1 << 16)
      : bytes_(bytes), piece_(piece) {}
  std::size_t Read(char* buffer, std::size_t size) override;

 private:
  std::string_view bytes_;
  std::size_t piece_;
};

// A file opened for reading, or standard input for the path "-" (read in binary mode on
// Windows too). Throws InputError when the file cannot be opened.
class FileSource : public InputSource {
 public:
  explicit FileSource(const std::string& path);
  ~FileSource() override;
  FileSource(const FileSource&) = delete;
  FileSource& operator=(const FileSource&) = delete;
  std::size_t Read(char* buffer, std::size_t size) override;

 private:
  std::string path_;
  std::FILE* file_;
};

// How messages name the input at `path`: the path itself, or "<stdin>" for "-".
std::string InputName(const std::string& path);

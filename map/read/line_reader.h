#pragma once
// The lines of a report's tables, read from its input in large blocks.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/input_file.h"

// Bytes the report's readers ask of the input at a time.
inline constexpr std::size_t kReadBlock = 1 << 16;

// Reads lines from `input` through a buffer that holds at least one whole line of the longest
// length the caller allows.
class LineReader {
 public:
  enum Result { kLine, kEnd, kTooLong };

  // Lines from the bytes `start` (already read from `input`), then from `input`; the first line
  // is line `lines_before` + 1. Lines longer than `max_line` bytes are kTooLong.
  LineReader(InputSource& input, std::string_view start, std::uint64_t lines_before,
             std::size_t max_line);

  // The next line, without its LF and one CR before it; valid until the next call. kEnd at the
  // end of the input; a last line without a line end is a ReportError. A kTooLong line is
  // empty.
  Result Next(std::string_view& line);

  // The next `size` bytes (at most the longest line's and its line end), without taking them;
  // null when the input ends before. Valid until the next call.
  const char* Peek(std::size_t size);

  // Takes the next `size` bytes, which Peek has shown, as a whole line and its line end.
  void Skip(std::size_t size) {
    begin_ += size;
    ++line_number_;
  }

  // The number of the line Next returned or Skip took last.
  std::uint64_t line_number() const { return line_number_; }

 private:
  // Moves what is left to the front and reads more; false at the end of the input.
  bool Fill();

  InputSource& input_;
  std::vector<char> buffer_;
  std::size_t max_line_;
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
  std::uint64_t line_number_;
};

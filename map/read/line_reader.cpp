/*
 * Hands out a report's lines one at a time from a buffer that is refilled from an InputSource. The
 * buffer starts with the bytes already read beyond the file list. Next strips a CR before each LF
 * and reports lines longer than max_line as kTooLong. A line is a view into buffer_, so it holds
 * only until the next Next or Peek call, because Fill moves the unread bytes to the front.
 */
#include "map/read/line_reader.h"

#include <algorithm>
#include <cstring>

#include "map/read/report_error.h"

LineReader::LineReader(InputSource& input, std::string_view start, std::uint64_t lines_before,
                       std::size_t max_line)
    : input_(input),
      buffer_(std::max(kReadBlock, 2 * max_line + 2)),
      max_line_(max_line),
      line_number_(lines_before) {
  // The bytes read with the file list that follow it; at most one block beyond the list.
  if (start.size() > buffer_.size()) buffer_.resize(start.size());
  std::memcpy(buffer_.data(), start.data(), start.size());
  end_ = start.size();
}

LineReader::Result LineReader::Next(std::string_view& line) {
  std::size_t scanned = 0;  // bytes after begin_ that hold no LF
  for (;;) {
    const void* found =
        std::memchr(buffer_.data() + begin_ + scanned, '\n', end_ - begin_ - scanned);
    if (found != nullptr) {
      const std::size_t lf =
          static_cast<std::size_t>(static_cast<const char*>(found) - buffer_.data());
      std::size_t stop = lf;
      // The stop > begin_ test keeps a CR that is not part of this line from being dropped; a line
      // ending in LF alone keeps all of its bytes.
      if (stop > begin_ && buffer_[stop - 1] == '\r') --stop;
      line = std::string_view(buffer_.data() + begin_, stop - begin_);
      begin_ = lf + 1;
      ++line_number_;
      if (line.size() <= max_line_) return kLine;
      // begin_ is already past the LF, so the over-long line is skipped whole.
      line = {};
      return kTooLong;
    }
    scanned = end_ - begin_;
    // max_line + 1 leaves room for the line's CR; beyond that, no line end can make the line fit.
    if (scanned > max_line_ + 1) {
      ++line_number_;
      line = {};
      return kTooLong;
    }
    if (!Fill()) {
      if (scanned == 0) return kEnd;
      throw ReportError(line_number_ + 1, "the report is cut off: its last line has no line end");
    }
  }
}

const char* LineReader::Peek(std::size_t size) {
  while (end_ - begin_ < size) {
    // When the unread bytes already start at the buffer's front and `size` is more than the buffer
    // holds, no refill can ever provide them.
    if (begin_ + size > buffer_.size() && begin_ == 0) return nullptr;  // never in the buffer
    if (!Fill()) return nullptr;
  }
  return buffer_.data() + begin_;
}

bool LineReader::Fill() {
  if (begin_ > 0) {
    std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
  }
  const std::size_t got = input_.Read(buffer_.data() + end_, buffer_.size() - end_);
  end_ += got;
  return got > 0;
}
